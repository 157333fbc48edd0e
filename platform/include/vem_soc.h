/* What a board's module tells vem.ko about its SoC: the operations for which Linux has no interface. */
#ifndef VEM_SOC_H
#define VEM_SOC_H

#include <vem.h>

C_DECLS_BEGIN

enum VEM_AttrKind { VEM_ATTR_CPU, VEM_ATTR_DDR, VEM_ATTR_FLASH, VEM_ATTR_MMC, VEM_ATTR_AUDIO, VEM_ATTR_NET };

/*
 * Each returns 0 or a negative errno, and any may be null. Pins are plain numbers. The bank update and the watchdog
 * operations must not sleep; the others may.
 */
typedef struct {
    int (*pinmuxSet)(uint32_t pin, uint32_t function, uint32_t attribute);
    int (*gpioSetDrive)(uint32_t pin, uint32_t drive);
    int (*gpioGetBank)(uint32_t pin, uintptr_t *dataRegister, uint32_t *bit);
    int (*gpioUpdateBank)(uintptr_t dataRegister, uint32_t setMask, uint32_t keepMask);

    int (*adcStart)(const VEM_AdcParams *adc, uint32_t setting);
    int (*adcRead)(const VEM_AdcParams *adc, uint32_t *value);
    int (*adcStop)(const VEM_AdcParams *adc);

    int (*watchdogSetTimeout)(uint32_t ms);
    int (*watchdogEnable)(bool on);
    int (*watchdogFeed)(void);
    int (*watchdogRemaining)(uint32_t *ms);

    /* Fills a zeroed VEM_DdrAttr for VEM_ATTR_DDR, else a zeroed VEM_Attr. */
    int (*getAttr)(enum VEM_AttrKind kind, void *attr, uint32_t size);
    int (*cpuRevision)(uint32_t *revision);
    int (*cpuId)(uint8_t id[VEM_CPU_ID_SIZE]);
} VEM_SocOps;

/* One table at a time; it is not copied. Unregistering waits for calls in progress. */
int VEM_socRegister(const VEM_SocOps *ops);
void VEM_socUnregister(const VEM_SocOps *ops);

C_DECLS_END

#endif
