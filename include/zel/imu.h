/* /dev/zelIMU: the board's gyroscope and accelerometer. A reply keeps the bytes that it does not set. */
#ifndef ZEL_IMU_H
#define ZEL_IMU_H

#include <zel/types.h>

#define ZEL_IMU_READ_RAW ZEL_IOCTL('I', 0)       /* ImuRawData, in and out */
#define ZEL_IMU_GET_INFO ZEL_IOCTL('I', 1)       /* ImuInfo, in and out */
#define ZEL_IMU_GET_IMPACT ZEL_IOCTL('I', 2)     /* ImuImpact, in and out */
#define ZEL_IMU_SET_IMPACT_SEN ZEL_IOCTL('I', 3) /* ImuImpact, in and out */

#define ZEL_IMU_KEPT_SAMPLES 5

/* The odd ids are for impact-sensing accelerometers. Id 1 has no driver. */
enum { ZEL_IMU_MPU6500, ZEL_IMU_OTHER_IMPACT, ZEL_IMU_BMI160, ZEL_IMU_BMA421, ZEL_IMU_ID_COUNT };

enum { ZEL_IMU_GYRO, ZEL_IMU_ACCEL };

/* In the chip's counts. */
typedef struct {
    int16_t x;
    int16_t y;
    int16_t z;
} ImuSample;

typedef struct {
    ImuSample samples[ZEL_IMU_KEPT_SAMPLES]; /* oldest first */
    uint8_t reserved[30];
} ImuSamples;

typedef struct {
    uint32_t portId;
    uint32_t sensor; /* ZEL_IMU_GYRO or ZEL_IMU_ACCEL */
    ImuSamples gyro;
    ImuSamples accel;
    uint16_t sampleCount;
    uint8_t reserved[126];
} ImuRawData;
ASSERT_SIZE(ImuRawData, 256);
ASSERT_OFFSET(ImuRawData, accel, 68);
ASSERT_OFFSET(ImuRawData, sampleCount, 128);

/* Words of ZEL_ImuPortCfg, in one of two arrangements. */
typedef struct {
    uint32_t portId;
    union {
        struct {
            uint32_t gyroRange;
            uint32_t accelRange;
            uint32_t rate;
        } motion;
        struct {
            uint32_t reserved0;
            uint32_t gyroRange;
            uint32_t reserved1;
            uint32_t accelRange;
            uint32_t gyroRate;
            uint32_t extra3;
            uint32_t extra1;
            uint32_t reserved2[2];
            uint32_t rate;
        } impact;
    };
    uint32_t imuId;
    uint32_t reserved[4];
} ImuInfo;
ASSERT_SIZE(ImuInfo, 64);
ASSERT_OFFSET(ImuInfo, imuId, 44);

/* What the words mean is the chip's affair. */
typedef struct {
    uint32_t event;
    uint32_t sensitivity;
    uint32_t details[8];
} ImuImpactInfo;

typedef struct {
    uint32_t portId;
    uint32_t option;
    ImuImpactInfo info;
} ImuImpact;
ASSERT_SIZE(ImuImpact, 48);

typedef struct {
    uint32_t instance; /* only names the chip in the log */
    uint32_t imuId;
    uint32_t bus;
    uint32_t address;
    uint32_t intGpio;    /* data ready */
    uint32_t gyroRange;  /* 0 (the finest) to 3 */
    uint32_t accelRange; /* the same */
    uint32_t rate;       /* MPU6500: in Hz. BMI160: the accelerometer's, as an index */
    uint32_t gyroRate;   /* BMI160: an index */
    uint32_t extra[33];  /* for applications */
} ZEL_ImuPortCfg;

/* The record of ZEL_MODULE_IMU. */
typedef struct {
    uint32_t fitted;
    ZEL_ImuPortCfg port;
    uint32_t reserved[32];
} ZEL_ImuCfg;
ASSERT_SIZE(ZEL_ImuCfg, 300);
ASSERT_OFFSET(ZEL_ImuCfg, port.extra, 40);

C_DECLS_BEGIN

/* Silences the chip's data interrupt and ends its sampling, ahead of a reset. It sleeps. 0 when there is no such chip.
 */
int IMU_disableInt(void);

C_DECLS_END

#endif
