/* /dev/zelHwid: the product's identity and its video and sensor configuration. Every command returns 0 or -1. */
#ifndef ZEL_HWID_DEVICE_H
#define ZEL_HWID_DEVICE_H

#include <zel/hwid.h>
#include <zel/video.h>

#define ZEL_HWID_GET_IDENTITY ZEL_IOCTL('H', 0)      /* ZelIdentity, out */
#define ZEL_HWID_GET_VIN_CFG ZEL_IOCTL('H', 1)       /* ZelVinChnCfg of channel 0, in and out */
#define ZEL_HWID_GET_VOUT_CFG ZEL_IOCTL('H', 2)      /* ZelVoutCfg, in and out */
#define ZEL_HWID_GET_VIN_FLOAT_CFG ZEL_IOCTL('H', 3) /* always fails: no board has one */
#define ZEL_HWID_GET_VIN_CHN_CFG ZEL_IOCTL('H', 4)   /* ZelVinChnRequest, in and out */
#define ZEL_HWID_GET_FREE_SPLICE ZEL_IOCTL('H', 5)   /* ZelSpliceRequest, in */
#define ZEL_HWID_GET_SENSOR_CFG ZEL_IOCTL('H', 6)    /* ZelSensorRequest, in and out */

typedef struct {
    uint32_t channel;
    ZelUserAddress pVinCfg; /* ZelVinChnCfg */
} ZelVinChnRequest;
ASSERT_SIZE(ZelVinChnRequest, 8);

/* For each entry of the two format tables, room for its ZelVinSplice[spliceCount], or 0 to leave it out. */
typedef struct {
    uint32_t channel;
    ZelUserAddress spliceP[ZEL_VIN_MAX_FORMATS];
    ZelUserAddress spliceN[ZEL_VIN_MAX_FORMATS];
    uint8_t reserved[32];
} ZelSpliceRequest;
ASSERT_SIZE(ZelSpliceRequest, 292);

typedef struct {
    uint8_t head[8]; /* the first bytes of the sensor's entry, which start with its id */
    uint8_t untouched[56];
} ZelSensorSlot;
ASSERT_SIZE(ZelSensorSlot, 64);

typedef struct {
    uint32_t sensorCount; /* out */
    uint32_t untouched0;
    ZelUserAddress pSlots; /* a ZelSensorSlot for every sensor of the board, or 0 to learn the count first */
    uint8_t untouched1[52];
} ZelSensorRequest;
ASSERT_SIZE(ZelSensorRequest, 64);

#endif
