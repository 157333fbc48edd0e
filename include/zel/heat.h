/* /dev/zelHeat: the heaters of the housing and of the disks. */
#ifndef ZEL_HEAT_H
#define ZEL_HEAT_H

#include <zel/types.h>

#define ZEL_HEAT_TRANSFORM ZEL_IOCTL('H', 0)  /* HeatTransformParam, in */
#define ZEL_HEAT_GETAUTOCAP ZEL_IOCTL('H', 1) /* HeatAutoCapParam, in and out */
#define ZEL_HEAT_SETCURTEMP ZEL_IOCTL('H', 2) /* HeatCurTempParam, in */
#define ZEL_HEAT_MANUSET ZEL_IOCTL('H', 3)    /* HeatManuSetParam, in */
#define ZEL_HEAT_SET ZEL_IOCTL('H', 4)        /* uint32_t, in: 0 is off; a percentage under power control */

#define ZEL_HEAT_MAX_HEATERS 8
#define ZEL_HEAT_CAP_DISK 16
#define ZEL_HEAT_NO_PORT 65535 /* the application supplies the temperature */

enum { ZEL_HEAT_GPIO = 2, ZEL_HEAT_MCU = 3, ZEL_HEAT_END = 5 /* this type, or any above, ends the list */ };
enum { ZEL_HEAT_MODE_THRESHOLDS, ZEL_HEAT_MODE_BY_HAND, ZEL_HEAT_MODE_DISK };

typedef struct {
    uint32_t mode;
    uint32_t capBits; /* selects the heaters that share a bit with it */
    int32_t upperTemp;
    int32_t floorTemp;
    uint32_t onOff; /* 1 is on; by hand under power control, a percentage */
    uint32_t reserved[3];
} HeatTransformParam;
ASSERT_SIZE(HeatTransformParam, 32);

typedef struct {
    uint32_t reserved;
    uint32_t manualCaps; /* out: the capability bits of the heaters that need ZEL_HEAT_SETCURTEMP */
} HeatAutoCapParam;

typedef struct {
    uint32_t capBits;
    int32_t degrees;
    int32_t fraction;
} HeatCurTempParam;

typedef struct {
    uint32_t DiskPower; /* 1 is on */
    uint32_t reserved[3];
} HeatManuSetParam;

typedef struct {
    uint16_t heatGpio;
    uint16_t heatLevel; /* the active one */
    uint32_t tempPort;
    uint16_t diskGpio; /* the disk's power */
    uint16_t diskLevel;
    uint32_t cycleMs; /* of the power control; below 100 the heater is just on or off */
} HeatGpioCfg;

/* An entry of the record of ZEL_MODULE_HEAT. */
typedef struct {
    uint32_t type;
    int32_t upperTemp; /* off at or above */
    int32_t floorTemp; /* on at or below */
    union {
        HeatGpioCfg gpio;
        uint32_t mcuChannel;
    };
    uint32_t reserved0[26];
    uint32_t disableSetStatus; /* bit 0 clear in any entry: the IR lamps suspend all heating */
    uint32_t capBits;
    uint32_t noThread; /* of the last entry: the heaters act on commands only */
    uint32_t reserved1[31];
} ZEL_HeatCfg;
ASSERT_SIZE(ZEL_HeatCfg, 268);
ASSERT_OFFSET(ZEL_HeatCfg, disableSetStatus, 132);

#endif
