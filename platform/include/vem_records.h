/* The parameter blocks of vem.ko that configuration records carry as they are. */
#ifndef VEM_RECORDS_H
#define VEM_RECORDS_H

#include <platform_types.h>

/* A GPIO word holds the pin in bits 0 to 11 and its group flag in bits 12 to 15. */
#define VEM_GPIO_NONE 0xFFFFu
#define VEM_GPIO_PIN_MASK 0x0FFFu
#define VEM_GPIO_GROUP_SHIFT 12

/* One signal of a bus. Linux routes these pins from the device tree, so vem.ko does not. */
typedef struct {
    uint32_t pinId;
    uint8_t function;
    uint8_t pullType;
    uint16_t attribute;
    uint32_t drive;
} VEM_PinCfg;
ASSERT_SIZE(VEM_PinCfg, 12);

typedef struct {
    uint32_t busId;
    uint32_t settings[3];
    VEM_PinCfg pins[2];
    uint32_t reserved[2];
} VEM_I2cBusParams;
ASSERT_SIZE(VEM_I2cBusParams, 48);

#define VEM_I2C_MODE_DEFAULT 1u

typedef struct {
    uint32_t busId;
    uint32_t mode;
    uint32_t address; /* 7 bits */
} VEM_I2cDevParams;
ASSERT_SIZE(VEM_I2cDevParams, 12);

typedef struct {
    uint32_t busId;
    uint32_t settings[3];
    VEM_PinCfg pins[3];
    uint32_t reserved;
} VEM_SpiBusParams;
ASSERT_SIZE(VEM_SpiBusParams, 56);

typedef struct {
    uint32_t busId;
    uint32_t cs;
    uint32_t bitLen; /* bits a word */
    uint32_t freq;   /* Hz */
    uint32_t mode;   /* 0 to 3: clock polarity in bit 1, phase in bit 0 */
    VEM_PinCfg csPinCfg;
    uint32_t reserved[3];
} VEM_SpiDevParams;
ASSERT_SIZE(VEM_SpiDevParams, 44);

typedef struct {
    uint32_t channel;
    uint32_t mode;
    uint32_t activeLevel; /* the level during the duty part of a period */
    uint32_t reserved[5];
} VEM_PwmParams;
ASSERT_SIZE(VEM_PwmParams, 32);

typedef struct {
    uint32_t adcId;
    uint32_t settings[5]; /* the SoC's own */
} VEM_AdcParams;
ASSERT_SIZE(VEM_AdcParams, 24);

#endif
