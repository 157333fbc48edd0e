/* /dev/zelTavro: the analog HD video link with its data channel, or a composite encoder in its place. */
#ifndef ZEL_TAVRO_H
#define ZEL_TAVRO_H

#include <zel/types.h>

#define ZEL_TAVRO_READ ZEL_IOCTL('R', 0)         /* TavroChanReq, in and out */
#define ZEL_TAVRO_WRITE ZEL_IOCTL('R', 1)        /* TavroChanReq, in */
#define ZEL_TAVRO_SET_MODE ZEL_IOCTL('R', 2)     /* TavroModeReq, in */
#define ZEL_TAVRO_GET_STATE ZEL_IOCTL('R', 3)    /* TavroStateRec, out */
#define ZEL_TAVRO_ENABLE_AUDIO ZEL_IOCTL('R', 4) /* TavroAudioReq, in */
#define ZEL_TAVRO_RESET ZEL_IOCTL('R', 5)        /* no argument */

#define ZEL_TAVRO_RECEIVE_SIZE 256u /* the buffer of a read holds this much, whatever its count says */
#define ZEL_TAVRO_FOREVER (-1)
#define ZEL_TAVRO_TIMED_OUT (-2) /* the result of a read or a write */

typedef struct {
    ZelUserAddress buffer;
    uint32_t count;
    int32_t timeout; /* milliseconds, or ZEL_TAVRO_FOREVER */
    uint32_t reserved[8];
} TavroChanReq;
ASSERT_SIZE(TavroChanReq, 44);

/* Every other number below these limits is one of the transmitter's own HD codes. */
enum {
    ZEL_TAVRO_MODE_PAL = 6,
    ZEL_TAVRO_MODE_NTSC = 7,
    ZEL_TAVRO_MODE_OFF = 8,
    ZEL_TAVRO_MODE_COMPOSITE_A0 = 0xA0,
    ZEL_TAVRO_MODE_COMPOSITE_A1 = 0xA1,
    ZEL_TAVRO_MODE_NONE = 0xA2, /* this and all above are invalid */
};

typedef struct {
    uint8_t mode;
    uint8_t reserved[11];
} TavroModeReq;
ASSERT_SIZE(TavroModeReq, 12);

#define ZEL_TAVRO_NO_LIGHT_SENSOR 2u

/* Chip types 2 to 5 report the last two fields alone, and the others all but the last. */
typedef struct {
    uint8_t videoMode;
    uint8_t voutSwitch;
    uint8_t lightSensor;
    uint8_t reserved0;
    uint8_t adapt;
    uint8_t boardStateByte;
    uint8_t chipType;
    uint8_t reserved1[5];
} TavroStateRec;
ASSERT_SIZE(TavroStateRec, 12);

typedef struct {
    uint8_t value; /* left in the chip's register 0xFA */
    uint8_t reserved[31];
} TavroAudioReq;
ASSERT_SIZE(TavroAudioReq, 32);

/* Any other type is a transmitter without a reset pulse. */
enum {
    ZEL_TAVRO_CHIP_TRANSMITTER = 1,
    ZEL_TAVRO_CHIP_TRANSMITTER_2 = 2, /* keeps receiving while the device is closed */
    ZEL_TAVRO_CHIP_NONE = 3,          /* pins only */
    ZEL_TAVRO_CHIP_MS7024 = 4,
    ZEL_TAVRO_CHIP_GM7122 = 5,
};

#define ZEL_TAVRO_NO_BUS 0xFFFFu

/* The record of ZEL_MODULE_TAVRO. Pins are GPIO words. */
typedef struct {
    uint32_t i2cBus;
    uint32_t i2cAddr;
    uint32_t intPin;
    uint32_t resetPin; /* of the whole video path; active low */
    uint32_t voutSwitchGpio;
    uint32_t lightSenGpio;
    uint32_t reserved0;
    uint32_t outSelPinA;
    uint32_t reserved1[2];
    uint32_t adaptGpio;
    uint32_t levelA; /* of outSelPinA in the HD modes */
    uint32_t outSelPinB;
    uint32_t levelB; /* of outSelPinB in the composite modes */
    uint8_t boardStateByte;
    uint8_t reserved2[11];
    uint32_t chipType;
    uint32_t chipResetPin;
    uint32_t chipResetLevel;
    uint32_t reserved3[6];
    uint8_t extraPinEnable;
    uint8_t extraPinLevel;
    uint16_t extraPin;
    uint32_t reserved4[31];
} ZEL_TavroCfg;
ASSERT_SIZE(ZEL_TavroCfg, 232);
ASSERT_OFFSET(ZEL_TavroCfg, outSelPinA, 28);
ASSERT_OFFSET(ZEL_TavroCfg, adaptGpio, 40);
ASSERT_OFFSET(ZEL_TavroCfg, chipType, 68);
ASSERT_OFFSET(ZEL_TavroCfg, extraPinEnable, 104);

#endif
