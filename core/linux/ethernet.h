/* What the switch module uses of the kernel's PHY layer and of the Ethernet driver's objects. */
#ifndef ZEL_LINUX_ETHERNET_H
#define ZEL_LINUX_ETHERNET_H

#include <platform_types.h>

C_DECLS_BEGIN

struct mii_bus;
struct mutex;
struct phy_device;

typedef struct {
    struct mii_bus *bus;
    uint32_t address;
    uint32_t id;
} ZelPhy;

ZelPhy ZEL_describePhy(const struct phy_device *device);

/* mdiobus_read() and mdiobus_write(); null when the kernel had no PHY layer as this driver loaded. */
typedef int ZelMdioRead(struct mii_bus *bus, int address, uint32_t reg);
typedef int ZelMdioWrite(struct mii_bus *bus, int address, uint32_t reg, uint16_t value);
ZelMdioRead *ZEL_findMdioRead(void);
ZelMdioWrite *ZEL_findMdioWrite(void);

bool ZEL_tryLockKernelMutex(struct mutex *mutex);
void ZEL_unlockKernelMutex(struct mutex *mutex);

C_DECLS_END

#endif
