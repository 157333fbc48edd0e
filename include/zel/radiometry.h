/* /dev/zelRadioMetryModule: a thermal array, whose data are passed on as the chip delivers them. */
#ifndef ZEL_RADIOMETRY_H
#define ZEL_RADIOMETRY_H

#include <vem_records.h>
#include <zel/types.h>

#define ZEL_RADIO_GET_CFG ZEL_IOCTL('I', 0)     /* ZEL_RadioCfg, out */
#define ZEL_RADIO_READ_RAW ZEL_IOCTL('I', 1)    /* RadioMetryRawParam */
#define ZEL_RADIO_READ_FRAME ZEL_IOCTL('I', 2)  /* RadioMetryFrameParam */
#define ZEL_RADIO_WRITE_RAW ZEL_IOCTL('I', 3)   /* RadioMetryRawParam */
#define ZEL_RADIO_READ_EEPROM ZEL_IOCTL('I', 4) /* RadioMetryRawParam */

#define ZEL_RADIO_MAX_DATA 2044u
#define ZEL_RADIO_MLX90640_FRAME_LENGTH 1668u
#define ZEL_RADIO_MLX90641_FRAME_LENGTH 484u

typedef struct {
    ZelUserAddress buffer;
    uint32_t length;
    uint32_t address; /* of a register, or in the EEPROM */
} RadioMetryRawParam;
ASSERT_SIZE(RadioMetryRawParam, 12);

typedef struct {
    ZelUserAddress buffer;
    uint32_t length; /* picks the layout: any but the MLX90640's gives the MLX90641's */
} RadioMetryFrameParam;
ASSERT_SIZE(RadioMetryFrameParam, 8);

/* What every read writes to its buffer, whole, whatever length was asked for. */
typedef struct {
    union {
        uint8_t bytes[ZEL_RADIO_MAX_DATA];
        uint16_t words[ZEL_RADIO_MAX_DATA / 2];
    };
    uint32_t count; /* of the bytes that were read; the others are 0 */
} RadioMetryDataBlock;
ASSERT_SIZE(RadioMetryDataBlock, 2048);

enum { ZEL_RADIO_MLX9064X = 1, ZEL_RADIO_HTPA = 3, ZEL_RADIO_TYPE_COUNT = 5, ZEL_RADIO_END = 0xFFFF };

enum { ZEL_RADIO_INTF_I2C = 1 };

/* An entry of the record of ZEL_MODULE_RADIOMETRY: one of the modules that the board may carry. */
typedef struct {
    uint32_t moduleType;
    uint32_t intfType;
    VEM_I2cDevParams i2c;
    uint32_t extra[61]; /* for applications */
} ZEL_RadioCfg;
ASSERT_SIZE(ZEL_RadioCfg, 264);
ASSERT_OFFSET(ZEL_RadioCfg, extra, 20);

#endif
