/* The control pins of the VC718P video coprocessor. */
#ifndef ZEL_SVAC_H
#define ZEL_SVAC_H

#include <zel/types.h>

typedef struct {
    uint16_t gpio;
    uint16_t level; /* during a pulse */
    uint16_t delayMs;
} ZEL_SvacLine;

/* The record of ZEL_MODULE_SVAC. */
typedef struct {
    ZEL_SvacLine power;
    ZEL_SvacLine reset;
    ZEL_SvacLine wdgTimeout;
    uint16_t reserved[3];
} ZEL_SvacCfg;
ASSERT_SIZE(ZEL_SvacCfg, 24);

#endif
