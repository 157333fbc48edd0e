/* /dev/qv_flash: the serial NOR flash that holds the FPGA's image. The file position is the flash offset. */
#ifndef ZEL_FLASH_H
#define ZEL_FLASH_H

#include <vem_records.h>
#include <zel/types.h>

#define ZEL_FLASH_IOCTL(number) ZEL_IOCTL('e', number)
#define ZEL_FLASH_UPDATE_BEGIN ZEL_FLASH_IOCTL(1)   /* the SoC takes the flash's lines */
#define ZEL_FLASH_UPDATE_END ZEL_FLASH_IOCTL(2)     /* the FPGA gets them back */
#define ZEL_FLASH_ERASE ZEL_FLASH_IOCTL(8)          /* FlashEraseRequest */
#define ZEL_FLASH_GET_INFO ZEL_FLASH_IOCTL(13)      /* FlashGeometry, out */
#define ZEL_FLASH_WRITE_PROTECT ZEL_FLASH_IOCTL(15) /* uint32_t, in: a ZEL_FLASH_PROTECT_MODE */

/* The modes differ in the complement bit of status register 2, which turns the chip's protected area inside out. */
enum { ZEL_FLASH_PROTECT_MODE_COMPLEMENT = 0, ZEL_FLASH_PROTECT_MODE_PLAIN = 1 };

/* From the sector that holds the offset, as many sectors as the length needs. */
typedef struct {
    uint32_t offset;
    uint32_t length;
} FlashEraseRequest;
ASSERT_SIZE(FlashEraseRequest, 8);

#define ZEL_FLASH_GEOMETRY_KIND 4u

typedef struct {
    uint32_t kind; /* always ZEL_FLASH_GEOMETRY_KIND */
    uint32_t totalSize;
    uint32_t pageSize;
    uint32_t blockSize;
} FlashGeometry;
ASSERT_SIZE(FlashGeometry, 16);

enum { ZEL_FLASH_SPI_NOR = 0 };

/* The record of ZEL_MODULE_FLASH. */
typedef struct {
    uint32_t reserved0;
    uint32_t type;
    VEM_SpiDevParams device;
    uint32_t fpgaControlGpio;
    uint32_t fpgaProgramGpio; /* a low pulse makes the FPGA load its image */
    const char *chipName;     /* or the start of one; null in a record from a file */
    uint32_t ownsBus;         /* not 0: the first open starts `bus`; 0: the bus is the platform record's */
    VEM_SpiBusParams bus;
    uint32_t reserved1[3];
} ZEL_FlashCfg;
ASSERT_SIZE(ZEL_FlashCfg, 136);
ASSERT_OFFSET(ZEL_FlashCfg, chipName, 60);
ASSERT_OFFSET(ZEL_FlashCfg, bus, 68);

#endif
