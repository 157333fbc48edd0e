/* The audio power amplifier's enable pin. Its command is in <zel/misc.h>. */
#ifndef ZEL_AMPLIFIER_H
#define ZEL_AMPLIFIER_H

#include <zel/types.h>

enum { ZEL_PA_DELAY_MICROSECONDS, ZEL_PA_DELAY_LOOP };

/* The record of ZEL_MODULE_PA. The amplifier takes its mode from the pulses that come before the on level. */
typedef struct ZEL_PaCfg {
    uint32_t gpio;
    uint32_t pulseCount;
    uint32_t delay; /* of each half of a pulse */
    uint32_t delayMode;
    uint32_t pulseLevel; /* also the level from the load on */
    uint32_t onLevel;
    uint32_t reserved[6];
} ZEL_PaCfg;
ASSERT_SIZE(ZEL_PaCfg, 48);

#endif
