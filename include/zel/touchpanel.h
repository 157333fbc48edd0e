/* The touch panels. Applications read each as an input device; /dev/zelTouchpanel has no commands. */
#ifndef ZEL_TOUCHPANEL_H
#define ZEL_TOUCHPANEL_H

#include <zel/types.h>

/* Fault codes for the diagnostics service: a transfer to a touch controller failed. */
#define ZEL_TIB_TOUCH_READ 0x50300010u
#define ZEL_TIB_TOUCH_WRITE 0x50300011u

enum {
    ZEL_TOUCH_FT5X0X = 0,
    ZEL_TOUCH_FT5X0X_SECOND = 3,
    ZEL_TOUCH_CHIP_COUNT = 5,
    ZEL_TOUCH_CHIP_END = 0xFFFF,
};

enum {
    ZEL_TOUCH_REPORT_SINGLE = 0,
    ZEL_TOUCH_REPORT_MULTIPLE = 1, /* the points are read, and none is reported */
};

/* An entry of the record of ZEL_MODULE_TOUCHPANEL. The list ends at ZEL_TOUCH_CHIP_END. */
typedef struct {
    const char *name; /* of the input device; null when no chip is fitted */
    uint32_t chipId;
    uint32_t bus;
    uint16_t inputBusType;
    uint16_t reserved0;
    uint32_t address;
    uint32_t reserved1;
    uint32_t interruptGpio;
    uint32_t maxX;
    uint32_t maxY;
    uint32_t maxPressure;
    uint32_t reserved2;
    char phys[32];
    uint32_t eventBits; /* a bit for each EV_ type */
    uint32_t keyBits;   /* key codes 320 to 351; BTN_TOUCH is bit 10 */
    uint32_t reportMode;
    uint32_t resetGpio;
    uint8_t swapXY; /* counts only when it is 1, and comes before the inversions */
    uint8_t invertX;
    uint8_t invertY;
    uint8_t interruptMode;     /* 0: after the interrupt of a press, poll until the release */
    uint32_t minClickInterval; /* between two presses, in milliseconds */
    uint32_t reserved3[30];
} ZEL_TouchpanelCfg;
ASSERT_SIZE(ZEL_TouchpanelCfg, 220);
ASSERT_OFFSET(ZEL_TouchpanelCfg, interruptGpio, 24);
ASSERT_OFFSET(ZEL_TouchpanelCfg, phys, 44);
ASSERT_OFFSET(ZEL_TouchpanelCfg, reportMode, 84);
ASSERT_OFFSET(ZEL_TouchpanelCfg, minClickInterval, 96);

#endif
