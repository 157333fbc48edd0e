/* /dev/zelPoweron, which switches the supplies of peripherals; the power-back pin; and the board's shutdown. */
#ifndef ZEL_POWER_H
#define ZEL_POWER_H

#include <zel/types.h>

/* Takes a PowerOnRequest. Each number stands for one module type: docs/interfaces/power.md has the table. */
#define ZEL_POWER_ON_COMMAND(number) ZEL_IOCTL('P', number)

typedef struct PowerOnRequest {
    uint32_t state;    /* not 0: on */
    uint32_t ptzIndex; /* for the two types that go by port: which of the PTZ ports, from 0 */
    uint32_t reserved[4];
} PowerOnRequest;
ASSERT_SIZE(PowerOnRequest, 24);

enum { ZEL_POWER_TYPE_PORT_FIRST = 9, ZEL_POWER_TYPE_PORT_SECOND = 10, ZEL_POWER_TYPE_END = 40 };
enum { ZEL_POWER_BY_GPIO, ZEL_POWER_BY_DAC, ZEL_POWER_BY_I2C };

#define ZEL_POWER_ANY_PORT 0u

/* An entry of ZEL_MODULE_POWER_ON. */
typedef struct ZEL_SpecialPowerOnCfg {
    uint32_t moduleType;
    uint32_t way;
    uint16_t activeLevel;
    uint16_t onAtStart; /* of a pin of the SoC */
    union {
        struct {
            uint32_t gpio;
            uint32_t onExpander; /* not 0: gpio is a pin of the UART bridge, 0 to 7 */
        } pin;
        struct {
            uint16_t chip;
            uint16_t channel;
        } dac;
        struct {
            uint32_t bus;
            uint32_t address;
            uint32_t registers[2];
            uint32_t onValues[2];
            uint32_t offValues[2];
        } i2c;
        uint32_t words[32];
    } by;
    uint16_t resetAtStart; /* 1: the pin goes to its other level first */
    uint16_t resetMs;
    uint32_t portId; /* the serial port that it serves */
    uint32_t reserved[30];
} ZEL_SpecialPowerOnCfg;
ASSERT_SIZE(ZEL_SpecialPowerOnCfg, 268);
ASSERT_OFFSET(ZEL_SpecialPowerOnCfg, resetAtStart, 140);

/* The record of ZEL_MODULE_POWER_BACK: a pin that is driven from the load on. */
typedef struct ZEL_PowerBackCfg {
    uint16_t gpio;
    uint16_t level;
} ZEL_PowerBackCfg;
ASSERT_SIZE(ZEL_PowerBackCfg, 4);

enum { ZEL_SHUTDOWN_BY_GPIO, ZEL_SHUTDOWN_BY_MCU /* left to applications */, ZEL_SHUTDOWN_TYPE_COUNT };

typedef union ZEL_ShutDownBackendCfg {
    struct {
        uint32_t gpio;
        uint32_t activeLevel;
    } pin;
    uint32_t words[64];
} ZEL_ShutDownBackendCfg;

/* The record of ZEL_MODULE_SHUTDOWN. */
typedef struct ZEL_ShutDownCfg {
    uint16_t type;
    uint16_t reserved;
    ZEL_ShutDownBackendCfg backend;
} ZEL_ShutDownCfg;
ASSERT_SIZE(ZEL_ShutDownCfg, 260);

#endif
