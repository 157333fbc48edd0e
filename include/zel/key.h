/* The configuration of keys. Their commands and KeyEvent are in <zel/misc.h>. */
#ifndef ZEL_KEY_H
#define ZEL_KEY_H

#include <zel/misc.h>

enum {
    ZEL_KEY_GPIO = 0,      /* on a pin with an interrupt */
    ZEL_KEY_SCAN_GPIO = 1, /* on a pin that is polled */
    ZEL_KEY_TOUCH = 6,     /* has no driver */
    ZEL_KEY_TYPE_COUNT = 7,
    ZEL_KEY_END = ZEL_KEY_TYPE_COUNT,
};

/* The codes that mean something to the driver: those of a five-way keypad, and the reset button's. */
enum {
    ZEL_KEY_CODE_ENTER = 13,
    ZEL_KEY_CODE_LEFT = 37,
    ZEL_KEY_CODE_UP = 38,
    ZEL_KEY_CODE_RIGHT = 39,
    ZEL_KEY_CODE_DOWN = 40,
    ZEL_KEY_CODE_RESET = 233,
};

#define ZEL_KEY_LEVEL_ANY_EDGE 2u /* of ZEL_KEY_GPIO: each edge is a press and a release */

typedef struct ZEL_KeyItem {
    uint32_t code; /* of a touch key, its chip's number */
    uint32_t gpio;
    uint32_t activeLevel;
    uint32_t claim;      /* 1: the backend claims the pin; the driver sets it, whatever the record says */
    uint32_t reportMode; /* of ZEL_KEY_SCAN_GPIO; 1: it reports its first stable state too */
} ZEL_KeyItem;

/* An entry of ZEL_MODULE_KEY. */
typedef struct ZEL_KeyCfg {
    uint32_t type;
    uint32_t waitMs; /* the longest of these is how long a fetch waits */
    ZEL_KeyItem item;
    uint32_t valueCount; /* of a touch key */
    void *values;        /* 32-bit words; without any, whatever the file held */
    uint32_t reserved[325];
} ZEL_KeyCfg;
ASSERT_SIZE(ZEL_KeyCfg, 1336);
ASSERT_OFFSET(ZEL_KeyCfg, valueCount, 28);

#endif
