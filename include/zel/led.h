/* The configuration of indicator LEDs, flash lights and extended LEDs. Their commands are in <zel/misc.h>. */
#ifndef ZEL_LED_H
#define ZEL_LED_H

#include <vem_records.h>
#include <zel/misc.h>

/* What other type numbers mean is up to the applications. */
#define ZEL_LED_TYPE_FLASH_SET 45u    /* flash lights, switched by a mask */
#define ZEL_LED_TYPE_FLASH 512u       /* without pins: a dimmable flash light */
#define ZEL_LED_TYPE_FLASH_MULTI 525u /* the same, or switched by a mask when multiLight is 1 */
#define ZEL_LED_TYPE_FLICKER 0x210u   /* an extended LED whose pin sequence flickers on each pin for a second */
#define ZEL_LED_TYPE_END 0xFFFFu

enum { ZEL_LED_WAY_GPIO, ZEL_LED_WAY_MCU };

/* The states of an LED with two pins. One with a single pin is on in all but the first. */
enum { ZEL_LED_OFF, ZEL_LED_SECOND_COLOUR, ZEL_LED_BOTH_COLOURS, ZEL_LED_FIRST_COLOUR };

#define ZEL_FLASH_LIGHT_SLOTS 6u

/* An entry of ZEL_MODULE_LED. A flash light's slot is the place of its lamp in the smart IR record. */
typedef struct ZEL_LedCfg {
    uint16_t gpio; /* for ZEL_LED_WAY_MCU, the LED's number */
    uint16_t gpio2;
    uint16_t type;
    uint16_t level; /* 1: it shows at pin level 0 */
    uint16_t claim; /* not 0: the pins are claimed at load, and a single one is lit */
    uint16_t ledId; /* entries of different types with one identifier are one LED */
    uint32_t way;
    uint32_t startOff;
    uint16_t minDuty; /* in percent; these two count when the maximum is the larger */
    uint16_t maxDuty;
    uint16_t dimmableSlot;
    uint16_t reserved0;
    uint32_t frequency;  /* of a light that a mask switches; 0 is 10 kHz */
    uint16_t multiLight; /* a mask has a bit for each entry of the type, instead of one for each lamp */
    uint16_t multiLightSlot;
    uint8_t reserved1[116];
} ZEL_LedCfg;
ASSERT_SIZE(ZEL_LedCfg, 152);
ASSERT_OFFSET(ZEL_LedCfg, way, 12);
ASSERT_OFFSET(ZEL_LedCfg, frequency, 28);

/* ---- Extended LEDs ---- */

enum {
    ZEL_LED_SET_GPIO = 1,
    ZEL_LED_SET_PWM = 2,
    ZEL_LED_SET_GPIO_PWM = 3,
    ZEL_LED_SET_I2C = 5,    /* an ST5308 microcontroller */
    ZEL_LED_SET_I2C_EX = 6, /* an 18-channel driver */
    ZEL_LED_SET_COLORMIXTURE = 7,
};

#define ZEL_LED_KIND_ROTATING 3u /* pins can show the kinds below this one */

#define ZEL_LED_EX_MAX_PINS 18u

typedef struct ZEL_LedGpioCfg {
    uint16_t pinCount;
    uint16_t pins[ZEL_LED_EX_MAX_PINS];
    uint16_t reserved;
    uint32_t colours[ZEL_LED_EX_MAX_PINS]; /* a pin is lit by a colour that shares a bit with its own */
    uint16_t activeLevel;
    uint16_t frequency; /* of ZEL_LED_SET_GPIO_PWM */
    union {
        VEM_PwmParams pwm;      /* of ZEL_LED_SET_GPIO_PWM */
        uint32_t unclaimedPins; /* of ZEL_LED_SET_GPIO: bit i leaves pin i unclaimed */
    };
} ZEL_LedGpioCfg;

typedef struct ZEL_LedPwmCfg {
    uint16_t frequency;
    uint16_t reserved;
    VEM_PwmParams pwm;
    uint32_t blinkDuty; /* the times of its blinking are those of the initial state */
} ZEL_LedPwmCfg;

#define ZEL_LED_CHANNELS 18u

/* Besides a channel's number, place i of a map can hold these: channel i, lit by that component of the colour. */
#define ZEL_LED_MAP_RED 0xF1u
#define ZEL_LED_MAP_GREEN 0xF2u
#define ZEL_LED_MAP_BLUE 0xF3u
#define ZEL_LED_MAP_END 0xFFu

/* The 18-channel driver's brightness is the low byte of the initial state's periodMs. */
typedef struct ZEL_LedI2cCfg {
    uint16_t bus;
    uint16_t reserved0;
    uint32_t address;
    uint32_t rotateSteps; /* from here on, of ZEL_LED_SET_I2C_EX */
    uint8_t map[ZEL_LED_CHANNELS];
    uint16_t reserved1;
    uint8_t rotateGroup; /* how many channels a rotation lights at a time */
} ZEL_LedI2cCfg;

#define ZEL_LED_MIXTURE_MAX_PINS 3u

typedef struct ZEL_LedMixtureCfg {
    uint16_t timerId;
    uint16_t reserved;
    uint32_t periodUs; /* of one level */
    uint32_t levels;
    uint16_t pinCount;
    uint16_t pins[ZEL_LED_MIXTURE_MAX_PINS];
    uint32_t colours[ZEL_LED_MIXTURE_MAX_PINS]; /* 0xFF0000, 0xFF00 or 0xFF */
    uint16_t activeLevel;
} ZEL_LedMixtureCfg;

/* An entry of ZEL_MODULE_LED_EX. Requests name an LED by its place in the list. */
typedef struct ZEL_LedCfgEx {
    uint16_t number;
    uint16_t type;
    uint8_t settings[14]; /* for applications */
    uint16_t reserved0;
    uint32_t kind;
    uint32_t way;
    union {
        ZEL_LedGpioCfg gpio;
        ZEL_LedPwmCfg pwm;
        ZEL_LedI2cCfg i2c;
        ZEL_LedMixtureCfg mixture;
        uint8_t wayBytes[256];
    };
    LedStateExParam initial; /* applied when its number is the entry's */
    uint32_t tickMs;         /* of all animations, in the first entry; 0 is 80 */
    uint8_t reserved1[124];
} ZEL_LedCfgEx;
ASSERT_SIZE(ZEL_LedCfgEx, 448);
ASSERT_OFFSET(ZEL_LedCfgEx, way, 24);
ASSERT_OFFSET(ZEL_LedCfgEx, gpio.colours, 68);
ASSERT_OFFSET(ZEL_LedCfgEx, gpio.pwm, 144);
ASSERT_OFFSET(ZEL_LedCfgEx, pwm.blinkDuty, 64);
ASSERT_OFFSET(ZEL_LedCfgEx, i2c.map, 40);
ASSERT_OFFSET(ZEL_LedCfgEx, i2c.rotateGroup, 60);
ASSERT_OFFSET(ZEL_LedCfgEx, mixture.colours, 48);
ASSERT_OFFSET(ZEL_LedCfgEx, mixture.activeLevel, 60);
ASSERT_OFFSET(ZEL_LedCfgEx, initial, 284);

#endif
