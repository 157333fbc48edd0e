/* The board's buses, and the pins of a USB serial bridge for other kernel modules. */
#ifndef ZEL_PLATFORM_H
#define ZEL_PLATFORM_H

#include <vem_records.h>
#include <zel/types.h>

/* A bus number or a chip select's GPIO word from this value up ends its list. */
#define ZEL_PLATFORM_LIST_END 0xFFFFu

#define ZEL_MAX_SPI_BUSES 16
#define ZEL_MAX_I2C_BUSES 16
#define ZEL_MAX_CHIP_SELECTS 8

typedef struct {
    uint32_t gpio;
    uint32_t activeLevel; /* 1 is high, anything else low */
    uint32_t reserved[2];
} ZEL_ChipSelectCfg;

typedef struct {
    VEM_SpiBusParams params;
    uint32_t hasChipSelects; /* the list counts only when this is 1 */
    ZEL_ChipSelectCfg chipSelects[ZEL_MAX_CHIP_SELECTS];
    uint32_t reserved[32];
} ZEL_SpiBusCfg;
ASSERT_SIZE(ZEL_SpiBusCfg, 316);
ASSERT_OFFSET(ZEL_SpiBusCfg, chipSelects, 60);

typedef struct {
    VEM_I2cBusParams params;
    uint32_t reserved[32];
} ZEL_I2cBusCfg;
ASSERT_SIZE(ZEL_I2cBusCfg, 176);

/* The record of ZEL_MODULE_PLATFORM. */
typedef struct ZEL_PlatformCfg {
    ZEL_SpiBusCfg spi[ZEL_MAX_SPI_BUSES];
    ZEL_I2cBusCfg i2c[ZEL_MAX_I2C_BUSES];
    uint32_t reserved[32];
} ZEL_PlatformCfg;
ASSERT_SIZE(ZEL_PlatformCfg, 8000);
ASSERT_OFFSET(ZEL_PlatformCfg, i2c, 5056);

/* Each function returns 0 on success, and is null when the bridge's driver did not offer it as this driver loaded. */
typedef struct {
    uint32_t reserved0;
    int (*setGpioFunc)(int gpio, int direction);
    int (*setGpioLevel)(int gpio, int level);
    int (*getGpioLevel)(int gpio, int *level);
    uint32_t reserved1[29];
} ZEL_XrUsbCbParams;
ASSERT_SIZE(ZEL_XrUsbCbParams, 132);

C_DECLS_BEGIN

/* Stores the address of the driver's ZEL_XrUsbCbParams. 0, or -1 for a null argument. */
int ZEL_xrUsbGetCbParams(void **params);

C_DECLS_END

#endif
