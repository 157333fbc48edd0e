/* /dev/zelSil9022a: the SiI9022 HDMI transmitter. It polls as readable once after each event of the sink. */
#ifndef ZEL_SIL9022_H
#define ZEL_SIL9022_H

#include <zel/types.h>

#define ZEL_SIL_SET_FORMAT ZEL_IOCTL('S', 0) /* SilFormatReq, in */
#define ZEL_SIL_GET_VICS ZEL_IOCTL('S', 1)   /* SilVicList, out */

enum {
    /* 0 and 1 start the chip and send no video. */
    ZEL_SIL_480I60 = 2,
    ZEL_SIL_576I50,
    ZEL_SIL_480P60,
    ZEL_SIL_576P50,
    ZEL_SIL_720P60,
    ZEL_SIL_720P50,
    ZEL_SIL_1080I60,
    ZEL_SIL_1080I50,
    ZEL_SIL_1080P60,
    ZEL_SIL_1080P50,
    ZEL_SIL_1080P25,
    ZEL_SIL_1080P30,
    ZEL_SIL_FORMAT_COUNT,
};

typedef struct {
    uint32_t format;
    uint32_t reserved[31];
} SilFormatReq;
ASSERT_SIZE(SilFormatReq, 128);

#define ZEL_SIL_MAX_VICS 127

/* The sink's CEA-861 video identification codes, followed by zeros. All zero without a sink. */
typedef struct {
    uint8_t vics[ZEL_SIL_MAX_VICS];
    uint8_t reserved[129];
} SilVicList;
ASSERT_SIZE(SilVicList, 256);

/* The record of ZEL_MODULE_SIL9022. Both pins are GPIO words, and active low. */
typedef struct {
    uint32_t i2cBus;
    uint32_t resetPin;
    uint32_t intPin;
    uint32_t reserved[32];
} ZEL_Sil9022Cfg;
ASSERT_SIZE(ZEL_Sil9022Cfg, 140);

#endif
