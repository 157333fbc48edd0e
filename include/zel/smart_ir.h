/* /dev/zelSmartIR: a camera's infrared lamps. */
#ifndef ZEL_SMART_IR_H
#define ZEL_SMART_IR_H

#include <vem_records.h>
#include <zel/types.h>

#define ZEL_SMARTIR_SET_PWM ZEL_IOCTL('R', 0)      /* SmartIrParam, in */
#define ZEL_SMARTIR_GET_STATE ZEL_IOCTL('R', 1)    /* SmartIrStateInfo, out */
#define ZEL_SMARTIR_SET_LAMBENCY ZEL_IOCTL('R', 2) /* uint32_t, in: 1 for on */

#define ZEL_SMARTIR_MAX_LIGHTS 6
#define ZEL_SMARTIR_MAX_PWMS 8 /* of one light */
#define ZEL_SMARTIR_FULL_DUTY 10000u

typedef struct {
    uint32_t frequency;
    uint32_t duty; /* 0 is off */
    uint8_t light;
    uint8_t ledType;     /* lambency dims types 2, 7, 8 and 9 */
    uint16_t percentage; /* of the light's range, where its entry allows that */
    uint32_t reserved[3];
} SmartIrParam;
ASSERT_SIZE(SmartIrParam, 24);

typedef struct {
    uint32_t lightCount;
    uint32_t ledTypes[ZEL_SMARTIR_MAX_LIGHTS];
    uint32_t external;   /* of the last light */
    uint8_t feature;     /* of the last light */
    uint8_t flaggedMask; /* each light's `flagged`, shifted left by its index */
    uint8_t reserved[10];
} SmartIrStateInfo;
ASSERT_SIZE(SmartIrStateInfo, 44);

/* Any type but the first three ends the list. */
enum {
    ZEL_SMARTIR_SOC_PWM = 0,
    ZEL_SMARTIR_DAC = 1,
    ZEL_SMARTIR_OTHER = 4, /* listed, but without a driver */
    ZEL_SMARTIR_TYPE_COUNT,
    ZEL_SMARTIR_END = 255,
};

/* Who drives a light: this class, the LED module as a flash light, or both. */
enum { ZEL_SMARTIR_USE_SHARED, ZEL_SMARTIR_USE_FLASH_ONLY, ZEL_SMARTIR_USE_IR_ONLY };

/* When a light needs the power budget. An unlisted value means never. */
enum {
    ZEL_SMARTIR_BUDGET_WHEN_ON,
    ZEL_SMARTIR_BUDGET_NEVER,
    ZEL_SMARTIR_BUDGET_WHEN_BRIGHT, /* above duty 4000, and only on ZEL_PRDT_LINE_ELU */
};

typedef struct {
    uint32_t chip;
    uint8_t channel;
} ZEL_SmartIrDacCfg;

typedef struct {
    uint32_t present; /* 1 */
    uint32_t gpio;
    uint32_t level; /* that forces the lamps off */
} ZEL_SmartIrShutdownCfg;

/* An entry of the record of ZEL_MODULE_SMART_IR_LIGHTS. */
typedef struct {
    uint32_t type;
    union {
        VEM_PwmParams pwm;
        ZEL_SmartIrDacCfg dac;
    };
    uint8_t pwmIds[ZEL_SMARTIR_MAX_PWMS]; /* in place of pwm.channel, unless pwmCount is 0 */
    uint8_t pwmCount;
    uint8_t reserved0;
    uint16_t pwmDelayMs; /* after each of several PWMs */
    uint32_t reserved1[21];
    uint32_t dutyOffset; /* added to every request, 0 too */
    uint32_t ledType;
    uint32_t external; /* not 0: listed, but not driven */
    uint32_t minDuty;
    uint32_t maxDuty;
    ZEL_SmartIrShutdownCfg shutdown; /* the first light's holds for all */
    uint32_t reserved2[6];
    uint8_t flagged; /* these two are only reported */
    uint8_t feature;
    uint16_t reserved3;
    uint32_t fullIsTop; /* 1: a full duty gives the top of the range, and not 100 % */
    uint32_t use;
    uint8_t scalesByPercentage;
    uint8_t budgetRule;
    uint8_t reserved4[118];
} ZEL_SmartIrCfg;
ASSERT_SIZE(ZEL_SmartIrCfg, 320);
ASSERT_OFFSET(ZEL_SmartIrCfg, pwmDelayMs, 46);
ASSERT_OFFSET(ZEL_SmartIrCfg, dutyOffset, 132);
ASSERT_OFFSET(ZEL_SmartIrCfg, shutdown, 152);
ASSERT_OFFSET(ZEL_SmartIrCfg, flagged, 188);
ASSERT_OFFSET(ZEL_SmartIrCfg, budgetRule, 201);

#endif
