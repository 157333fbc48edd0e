/* /dev/zelIRCut: the filters that change a camera between day, night and fog. */
#ifndef ZEL_IRCUT_H
#define ZEL_IRCUT_H

#include <vem_records.h>
#include <zel/types.h>

/* Filters that move together form an id. All but the last two commands act on the selected id. */
#define ZEL_IRCUT_RUN ZEL_IOCTL('R', 0)             /* a mode, by value */
#define ZEL_IRCUT_GET_CHIP_STATUS ZEL_IOCTL('R', 1) /* int32_t, out */
#define ZEL_IRCUT_SET_REVERSE ZEL_IOCTL('R', 2)     /* uint32_t, in; not 0 swaps day and night */
#define ZEL_IRCUT_GET_CHIP_TYPE ZEL_IOCTL('R', 3)   /* uint32_t, out */
#define ZEL_IRCUT_GET_ID_COUNT ZEL_IOCTL('R', 4)    /* uint32_t, out */
#define ZEL_IRCUT_SELECT_ID ZEL_IOCTL('R', 5)       /* an id, by value */

/* The modes. The first four are also the states of a lens-motor module. */
enum { ZEL_IRCUT_DAY, ZEL_IRCUT_NIGHT, ZEL_IRCUT_ZERO, ZEL_IRCUT_FOG, ZEL_IRCUT_CW, ZEL_IRCUT_CCW };

enum { ZEL_IRCUT_STATUS_NEVER_MOVED = -1, ZEL_IRCUT_STATUS_ARRIVED, ZEL_IRCUT_STATUS_UNDER_WAY };

enum {
    ZEL_IRCUT_BD6735 = 0,
    ZEL_IRCUT_BA6208 = 1,
    ZEL_IRCUT_BU24036 = 2,
    ZEL_IRCUT_DRV8835 = 4,
    ZEL_IRCUT_BA6208_FOG_D_LOW = 5, /* 5 to 8 have a defog filter on pins C and D */
    ZEL_IRCUT_BA6208_FOG_D_HIGH = 6,
    ZEL_IRCUT_BA6208_DCLEN3 = 7,
    ZEL_IRCUT_BA6208_FOG_BOTH_HIGH = 8,
    ZEL_IRCUT_MOTOR_STEP = 9,
    ZEL_IRCUT_BA6208_IR_CTL = 10,
    ZEL_IRCUT_TYPE_COUNT,
};

#define ZEL_IRCUT_OWN_ID 0 /* as a group: the filter's id is its index in the record */

/* An entry of the record of ZEL_MODULE_IRCUT. A pin that is not wired is VEM_GPIO_NONE. */
typedef struct {
    uint32_t type;
    uint32_t timerId;
    uint32_t daySteps; /* these three count from the detector's edge */
    uint32_t nightSteps;
    uint32_t fogSteps;
    uint32_t homingDirection; /* bit 0 */
    uint16_t bridgeGpios[4];  /* a BA6208's pins A to D */
    uint16_t enableGpio;      /* a BA6208's pin E */
    uint16_t controlGpio;
    uint16_t irCtlGpio;
    uint16_t detectorGpios[2]; /* IR_DET0 and IR_DET1 */
    uint16_t speedIndex;       /* 0 to 3: a step takes 1, 1.5, 2 or 3 ms */
    uint16_t pinsPerBank;      /* 0 stands for 32 */
    uint16_t motorParams[3];   /* for a motor-step module */
    uint8_t idCount;           /* of the first entry; 0 gives each filter an id */
    uint8_t group;             /* its id plus 1, or ZEL_IRCUT_OWN_ID */
    uint16_t settleMs;         /* after a move to day or night */
    uint16_t lensParam;        /* for a BU24036 module */
    uint16_t reversed;         /* 1: a DRV8835's night and fog positions change sides */
    uint32_t reserved[29];
} ZEL_IrcutCfg;
ASSERT_SIZE(ZEL_IrcutCfg, 176);
ASSERT_OFFSET(ZEL_IrcutCfg, bridgeGpios, 24);
ASSERT_OFFSET(ZEL_IrcutCfg, speedIndex, 42);
ASSERT_OFFSET(ZEL_IrcutCfg, idCount, 52);
ASSERT_OFFSET(ZEL_IrcutCfg, reversed, 58);

/* ---- For the lens-motor module that moves the filters of types ZEL_IRCUT_BU24036 and ZEL_IRCUT_MOTOR_STEP ---- */

typedef struct {
    uint32_t type;
    uint32_t reserved0;
    uint16_t params[6]; /* lensParam; or motorParams, then the day, night and fog steps */
    uint32_t reserved1[3];
} IrcutOpenParam;
ASSERT_SIZE(IrcutOpenParam, 32);

/* Each returns 0 on success, and may sleep. */
typedef struct {
    int (*OpOpen)(IrcutOpenParam *param, uint32_t *handle, uint32_t value); /* value: lensParam, or the fog steps */
    int (*OpClose)(uint32_t handle, uint32_t id);
    int (*OpSetStatus)(uint32_t handle, uint32_t state);
    int (*OpGetStatus)(uint32_t handle, uint32_t *state);
    uint32_t reserved[8];
} IrcutOps;
ASSERT_SIZE(IrcutOps, 48);

C_DECLS_BEGIN

/* Copies the table, for filters that are opened from now on. 0, or -1 for a type without a driver. It may sleep. */
int ZEL_ircutRegister(uint32_t type, const IrcutOps *ops);

C_DECLS_END

#endif
