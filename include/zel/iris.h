/* /dev/zelIris: the irises of a camera's lenses. */
#ifndef ZEL_IRIS_H
#define ZEL_IRIS_H

#include <vem_records.h>
#include <zel/types.h>

/* All but ZEL_IRIS_SELECT_DEVICE and ZEL_IRIS_GET_DEVICE_COUNT act on the selected device. */
#define ZEL_IRIS_GET_TYPE ZEL_IOCTL('I', 0)           /* uint32_t, out; of ZEL_IRIS_TYPE_CHECKED, its state instead */
#define ZEL_IRIS_ADJUST_DC ZEL_IOCTL_SIZED('I', 0, 1) /* int8_t, in */
#define ZEL_IRIS_GET_DEV_TYPE ZEL_IOCTL('I', 1)       /* uint32_t, out: the active driver */
#define ZEL_IRIS_SET_TYPE ZEL_IOCTL('I', 2)           /* IrisRequest with a state, in */
#define ZEL_IRIS_ADJUST_HALL ZEL_IOCTL('I', 3)        /* IrisRequest, in */
#define ZEL_IRIS_SELECT_DEVICE ZEL_IOCTL('I', 4)      /* an index, by value */
#define ZEL_IRIS_GET_DEVICE_COUNT ZEL_IOCTL('I', 5)   /* uint32_t, out */
#define ZEL_IRIS_GET_CFG ZEL_IOCTL('I', 6)            /* ZEL_IrisCfg, out */

typedef struct {
    int32_t value;
    uint32_t reserved[7];
} IrisRequest;
ASSERT_SIZE(IrisRequest, 32);

/* What kind of iris a device is. */
enum {
    ZEL_IRIS_TYPE_DC = 0,
    ZEL_IRIS_TYPE_HALL = 1,
    ZEL_IRIS_TYPE_P = 4,
    ZEL_IRIS_TYPE_CHECKED = 5,      /* a stepper or a DC iris: its driver finds out at load */
    ZEL_IRIS_TYPE_PROBED = 6,       /* becomes ZEL_IRIS_TYPE_P or ZEL_IRIS_TYPE_DC at load */
    ZEL_IRIS_TYPE_HALL_OR_DC = 512, /* waits for ZEL_irisHallDcInit() */
};

/* What drives it. Only the DAC, PWM and BD6735 types have a driver here. */
enum {
    ZEL_IRIS_DEV_DAC = 1,
    ZEL_IRIS_DEV_PWM = 2,
    ZEL_IRIS_DEV_LENS = 4, /* the lens-motor module moves it by itself */
    ZEL_IRIS_DEV_BD6735 = 5,
    ZEL_IRIS_DEV_PWM_OR_BD6735 = 6,
    ZEL_IRIS_DEV_LENS_HALL = 7,
    ZEL_IRIS_DEV_LENS_CHECKED = 8,
    ZEL_IRIS_DEV_AN41908 = 9,
    ZEL_IRIS_DEV_AN41908_SMOOTH = 10,
    ZEL_IRIS_DEV_TYPE_COUNT = 12,
};

/* The states: what a driver's check found. */
enum { ZEL_IRIS_STATE_P_IRIS = 256, ZEL_IRIS_DEVTYPE_BD6735, ZEL_IRIS_DEVTYPE_PWM, ZEL_IRIS_STATE_ZEL_LEN };

#define ZEL_IRIS_NO_PWM 0xFFFFFFFFu /* as the channel of a board without the DC drive */

/* The first words of a VEM_PwmParams. */
typedef struct {
    uint32_t channel;
    uint32_t mode;
    uint32_t activeLevel;
} ZEL_IrisPwmCfg;

typedef struct {
    uint16_t gpio;
    uint16_t shared; /* not 0: somebody else holds the pin, and only its direction is borrowed */
} ZEL_IrisSenseCfg;

typedef struct {
    uint32_t chip;
    uint16_t driveChannel;
    uint16_t referenceChannel;
    uint16_t probeChannelP; /* from here on, for the check */
    uint16_t probeChannelQ;
    uint16_t probeChannelR;
    ZEL_IrisSenseCfg sense[2];
    uint16_t sharedDirections[2]; /* what the sense pins go back to */
} ZEL_IrisDacCfg;

typedef struct {
    uint32_t timerId;
    uint32_t reserved0;
    uint16_t phaseGpios[4];
    uint16_t enableGpio;
    uint16_t reserved1;
    uint16_t pinsPerBank; /* 0 stands for 32 */
} ZEL_IrisStepperCfg;

/* ZEL_IRIS_TYPE_CHECKED is checked only when none of these is VEM_GPIO_NONE, whatever its driver keeps there. */
typedef struct {
    uint32_t reserved;
    uint16_t gpioCtl;
    uint16_t gpioSta;
    uint16_t gpioSta1;
    uint16_t gpioDC; /* these two route the connector to the DC drive or to the stepper driver */
    uint16_t gpioIris;
} ZEL_IrisCheckCfg;

typedef struct {
    int16_t steps;
    int16_t closedValue;
    int16_t openValue; /* 0: values are relative moves */
} ZEL_IrisTravelCfg;

typedef struct {
    ZEL_IrisCheckCfg check;
    uint32_t reserved0[4];
    ZEL_IrisStepperCfg stepper;
    ZEL_IrisPwmCfg pwm;
    uint32_t reserved1[13];
    ZEL_IrisTravelCfg travel;
} ZEL_IrisDualCfg;

/* These two are for the lens-motor module. */
typedef struct {
    uint32_t words[6];
} ZEL_PIrisCfg;

typedef struct {
    uint32_t words[2];
    uint8_t bytes[6];
} ZEL_HallIrisCfg;

enum { ZEL_IRIS_DC_BY_PWM, ZEL_IRIS_DC_BY_DAC };

typedef struct {
    uint32_t gpioA; /* A and B are driven, and C senses */
    uint32_t gpioB;
    uint32_t gpioC;
    uint32_t reserved;
    ZEL_PIrisCfg pIris;
    ZEL_IrisPwmCfg pwm;
    uint32_t dacChip;
    uint16_t dacDriveChannel;
    uint16_t dacReferenceChannel;
    uint16_t dcDrive; /* ZEL_IRIS_DC_BY_* */
} ZEL_IrisProbeCfg;

typedef struct {
    ZEL_HallIrisCfg hall;
    uint32_t reserved[6];
    ZEL_IrisPwmCfg pwm;
} ZEL_IrisHallOrDcCfg;

typedef struct {
    uint32_t other0[3];
    uint32_t direction;
    uint32_t other1[9];
    uint32_t ctlType;
} ZEL_IrisLensHallCfg;

/* An entry of the record of ZEL_MODULE_IRIS. The driver rewrites one whose type is found out at run time. */
typedef struct {
    uint32_t irisType;
    uint32_t devType;
    union {
        uint32_t words[38];
        ZEL_IrisDacCfg dac;           /* ZEL_IRIS_DEV_DAC */
        ZEL_IrisPwmCfg pwm;           /* ZEL_IRIS_DEV_PWM */
        ZEL_IrisStepperCfg stepper;   /* ZEL_IRIS_DEV_BD6735 */
        ZEL_IrisDualCfg dual;         /* ZEL_IRIS_DEV_PWM_OR_BD6735 */
        ZEL_IrisLensHallCfg lensHall; /* ZEL_IRIS_DEV_LENS_HALL */
        ZEL_HallIrisCfg hall;         /* ZEL_IRIS_TYPE_HALL */
        ZEL_PIrisCfg pIris;           /* ZEL_IRIS_TYPE_P */
        ZEL_IrisCheckCfg check;       /* ZEL_IRIS_TYPE_CHECKED */
        ZEL_IrisProbeCfg probe;       /* ZEL_IRIS_TYPE_PROBED */
        ZEL_IrisHallOrDcCfg hallOrDc; /* ZEL_IRIS_TYPE_HALL_OR_DC */
    };
} ZEL_IrisCfg;
ASSERT_SIZE(ZEL_IrisCfg, 160);
ASSERT_OFFSET(ZEL_IrisCfg, dac.sense, 22);
ASSERT_OFFSET(ZEL_IrisCfg, dac.sharedDirections, 30);
ASSERT_OFFSET(ZEL_IrisCfg, stepper.pinsPerBank, 28);
ASSERT_OFFSET(ZEL_IrisCfg, dual.stepper, 40);
ASSERT_OFFSET(ZEL_IrisCfg, dual.pwm, 64);
ASSERT_OFFSET(ZEL_IrisCfg, dual.travel, 128);
ASSERT_OFFSET(ZEL_IrisCfg, lensHall.direction, 20);
ASSERT_OFFSET(ZEL_IrisCfg, lensHall.ctlType, 60);
ASSERT_OFFSET(ZEL_IrisCfg, check.gpioIris, 20);
ASSERT_OFFSET(ZEL_IrisCfg, probe.pwm, 48);
ASSERT_OFFSET(ZEL_IrisCfg, probe.dcDrive, 68);
ASSERT_OFFSET(ZEL_IrisCfg, hallOrDc.pwm, 48);

C_DECLS_BEGIN

/*
 * Starts the class on a board whose entries all are ZEL_IRIS_TYPE_HALL_OR_DC, once another module knows which of
 * ZEL_IRIS_TYPE_HALL and ZEL_IRIS_TYPE_DC is fitted. 0 or -1. It sleeps.
 */
int ZEL_irisHallDcInit(uint32_t type);

C_DECLS_END

#endif
