/* /dev/zelLdr: the light-dependent resistors by which applications change between day and night. */
#ifndef ZEL_LDR_H
#define ZEL_LDR_H

#include <vem_records.h>
#include <zel/types.h>

#define ZEL_LDR_GET_STATE ZEL_IOCTL('L', 0) /* LdrParam */
#define ZEL_LDR_GET_VALUE ZEL_IOCTL('L', 1) /* LdrParam */
#define ZEL_LDR_GET_INFO ZEL_IOCTL('L', 2)  /* LdrInfo, out */

#define ZEL_LDR_MAX_SENSORS 8

enum { ZEL_LDR_STATE_LOW, ZEL_LDR_STATE_HIGH, ZEL_LDR_STATE_UNDECIDED };

/* A command changes only the field that it asks for. */
typedef struct {
    uint32_t index;
    uint32_t state;
    uint32_t value; /* 0 to 0xFFFFFFFF: zero to full scale */
    uint32_t reserved[29];
} LdrParam;
ASSERT_SIZE(LdrParam, 128);

typedef struct {
    uint8_t ldrDrvType;
    uint8_t thresholdSet;
    uint8_t reserved[30];
} LdrSensorInfo;

typedef struct {
    uint32_t count;
    LdrSensorInfo sensors[11];
    uint32_t reserved[7];
} LdrInfo;
ASSERT_SIZE(LdrInfo, 384);

enum { ZEL_LDR_ADC, ZEL_LDR_TYPE_COUNT = 4, ZEL_LDR_END = ZEL_LDR_TYPE_COUNT /* as does any higher type */ };

/* An entry of the record of ZEL_MODULE_LDR. */
typedef struct {
    uint32_t ldrDrvType;
    uint32_t thresholdSet; /* 1 or 2; with any other the state is the reading itself */
    VEM_AdcParams adc;
    uint32_t reserved0[6];
    uint32_t startSetting;
    uint32_t reserved1[51];
} ZEL_LdrCfg;
ASSERT_SIZE(ZEL_LdrCfg, 264);
ASSERT_OFFSET(ZEL_LdrCfg, startSetting, 56);

#endif
