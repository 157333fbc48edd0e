/* What the switch module uses of the kernel's PHY layer and of the Ethernet driver's objects. */
#include "core/linux/ethernet.h"

#include <linux/mutex.h>
#include <linux/phy.h>

/* The module loader looks these up, and leaves a missing one null. JOQ_symbolGet() may see GPL-only exports alone. */
extern ZelMdioRead mdiobus_read __weak;
extern ZelMdioWrite mdiobus_write __weak;

ZelMdioRead *ZEL_findMdioRead(void) { return mdiobus_read; }

ZelMdioWrite *ZEL_findMdioWrite(void) { return mdiobus_write; }

ZelPhy ZEL_describePhy(const struct phy_device *device)
{
    return (ZelPhy){.bus = device->mdio.bus, .address = device->mdio.addr, .id = device->phy_id};
}

bool ZEL_tryLockKernelMutex(struct mutex *mutex) { return mutex_trylock(mutex); }

void ZEL_unlockKernelMutex(struct mutex *mutex) { mutex_unlock(mutex); }
