/* The board's digital-to-analogue converters. They have no device: the driver's other modules set their outputs. */
#ifndef ZEL_DAC_H
#define ZEL_DAC_H

#include <vem_records.h>
#include <zel/types.h>

#define ZEL_DAC_MAX_CHIPS 4
#define ZEL_DAC_CHANNELS 8 /* numbered from 1 */

/* A chip of any higher type is not driven: its outputs are accepted and dropped. */
enum { ZEL_DAC_AA88347, ZEL_DAC_NONE };

typedef struct {
    uint32_t busId;
    uint32_t cs;
    uint32_t bitLen;
    uint32_t freq;
    uint32_t mode;
    VEM_PinCfg csPinCfg;
    uint8_t initialValues[ZEL_DAC_CHANNELS];
    uint32_t hasInitialValues;
} ZEL_Aa88347Cfg;

typedef struct {
    uint32_t type;
    ZEL_Aa88347Cfg aa88347;
    uint32_t reserved[53];
} ZEL_DacChipCfg;
ASSERT_SIZE(ZEL_DacChipCfg, 260);
ASSERT_OFFSET(ZEL_DacChipCfg, aa88347.initialValues, 36);

/* The record of ZEL_MODULE_DAC. */
typedef struct {
    ZEL_DacChipCfg chips[ZEL_DAC_MAX_CHIPS];
    uint32_t chipCount;
    uint32_t reserved[32];
} ZEL_DacCfg;
ASSERT_SIZE(ZEL_DacCfg, 1172);

#endif
