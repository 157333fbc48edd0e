/* /dev/zelEEPROM, /dev/zelEEPROM1 and so on: the board's serial EEPROMs, numbered by their place in the record. */
#ifndef ZEL_EEPROM_H
#define ZEL_EEPROM_H

#include <vem_records.h>
#include <zel/types.h>

#define ZEL_EEPROM_WRITE ZEL_IOCTL_SIZED('Q', 0, 24)    /* EepromRwParam */
#define ZEL_EEPROM_READ ZEL_IOCTL_SIZED('Q', 1, 24)     /* EepromRwParam */
#define ZEL_EEPROM_GET_INFO ZEL_IOCTL_SIZED('Q', 2, 28) /* EepromInfo, out */

#define ZEL_MAX_EEPROMS 10

enum { ZEL_EEPROM_CAT24C256, ZEL_EEPROM_GT25C64, ZEL_EEPROM_TYPE_COUNT };

typedef struct {
    uint32_t offset;
    ZelUserAddress buffer;
    uint32_t length;
    uint32_t reserved[3];
} EepromRwParam;
ASSERT_SIZE(EepromRwParam, 24);

typedef struct {
    uint32_t eepromId;
    uint32_t pageSize;
    uint32_t pageCount;
    uint32_t capacity; /* in bytes; a GT25C64 reports an eighth of that */
    uint32_t reserved[3];
} EepromInfo;
ASSERT_SIZE(EepromInfo, 28);

/* An entry of the record of ZEL_MODULE_EEPROM. */
typedef struct {
    uint32_t eepromId;
    VEM_I2cDevParams i2c; /* of a CAT24C256 */
    uint32_t reserved0[5];
    uint32_t pageSize;
    uint32_t pageCount;
    VEM_SpiDevParams spi; /* of a GT25C64 */
    uint32_t summary[2];  /* what the misc device reports of the last entry */
    uint32_t reserved1[19];
} ZEL_EepromCfg;
ASSERT_SIZE(ZEL_EepromCfg, 172);
ASSERT_OFFSET(ZEL_EepromCfg, pageSize, 36);
ASSERT_OFFSET(ZEL_EepromCfg, spi, 44);
ASSERT_OFFSET(ZEL_EepromCfg, summary, 88);

#endif
