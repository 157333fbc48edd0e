/* Product identification: which product this is and how its board is built, and the calls that other modules may use.
 */
#ifndef ZEL_HWID_H
#define ZEL_HWID_H

#include <zel/bootpara.h>
#include <zel/types.h>

#define ZEL_PRODUCT_NAME_SIZE 32
#define ZEL_HWID_LIST_SIZE 8
#define ZEL_MAX_FLASH_CHANNELS 7

typedef enum {
    ZEL_PRDT_LINE_OMU = 1, /* traffic cameras */
    ZEL_PRDT_LINE_ELU = 2, /* network cameras */
    ZEL_PRDT_LINE_JY = 3,  /* dome cameras and camera modules */
    ZEL_PRDT_LINE_QE = 4,  /* access-control terminals */
    ZEL_PRDT_LINE_QW = 5,
    ZEL_PRDT_LINE_MO = 7,
    ZEL_PRDT_LINE_YRM = 8, /* thermal cameras */
    ZEL_PRDT_LINE_XJ = 9,
    ZEL_PRDT_LINE_RZ = 11,
    ZEL_PRDT_LINE_MAX = 0xFFFF, /* a board may state any number up to this; one without a name is an unknown line */
} ZEL_PRDT_LINE;

/*
 * The identification text "name:1:2:...:22", field by field. A field that goes by its number is carried for
 * applications and means nothing to the driver.
 */
typedef struct {
    char name[ZEL_PRODUCT_NAME_SIZE]; /* always NUL-terminated */
    uint16_t field1;
    uint16_t productLine; /* 2: ZEL_PRDT_LINE */
    uint16_t modelId;     /* 3 */
    uint16_t sensorChip;  /* 4 */
    uint16_t chipValue;   /* 5 */
    uint16_t field6;
    uint16_t videoChannelNum; /* 7 */
    uint16_t field8;
    uint16_t field9;
    uint16_t field10;
    uint16_t hasSdCard; /* 11 */
    uint16_t listCount;
    uint16_t list[ZEL_HWID_LIST_SIZE]; /* 12 */
    uint16_t alarmMode;                /* 13 */
    uint16_t hasWifi;                  /* 14 */
    uint16_t field15;
    uint16_t field16;
    uint16_t field17;
    uint16_t field18;
    uint16_t variant; /* 19 */
    uint16_t field20;
    uint16_t field21;
    uint16_t field22;
    uint8_t reserved[124];
} ZelHwidRecord;
ASSERT_SIZE(ZelHwidRecord, 216);
ASSERT_OFFSET(ZelHwidRecord, list, 56);
ASSERT_OFFSET(ZelHwidRecord, field22, 90);

/* The product in short. Line and type together are the key of the board and sensor lists. */
typedef struct {
    uint16_t nPrdtLineId; /* ZEL_PRDT_LINE */
    uint16_t productType; /* within the line; 0 for a name that its table lacks */
    uint16_t variant;     /* as the text states it, even where ZelHwidRecord has another */
    uint16_t reserved0;
    uint16_t sensorId;
    uint16_t sensorInst;
    uint16_t list[4]; /* the first values of field 12 */
    uint16_t field22;
    uint16_t chipValue;
    uint8_t reserved1[20];
} ZelPdtInfo;
ASSERT_SIZE(ZelPdtInfo, 44);
ASSERT_OFFSET(ZelPdtInfo, chipValue, 22);

typedef struct {
    uint8_t byte0;
    uint8_t byte1;
} ZelChipInfo;
ASSERT_SIZE(ZelChipInfo, 2);

/* All that is known of the device's identity. */
typedef struct {
    uint16_t appauto;
    uint16_t qv_keyboard;
    char deviceId[ZEL_DEVICE_ID_SIZE]; /* need not be NUL-terminated */
    uint8_t masterSlave;
    ZelChipInfo chipInfo;
    uint8_t flashChnNum;
    uint8_t flashInfo[28]; /* one byte a channel */
    ZelPdtInfo product;
    ZelHwidRecord hwid;
    uint32_t outCameraType; /* the camera-module code of a JY product, else 0 */
    uint8_t reserved[124];
} ZelIdentity;
ASSERT_SIZE(ZelIdentity, 456);
ASSERT_OFFSET(ZelIdentity, masterSlave, 36);
ASSERT_OFFSET(ZelIdentity, product, 68);
ASSERT_OFFSET(ZelIdentity, hwid, 112);
ASSERT_OFFSET(ZelIdentity, outCameraType, 328);

/* ---- Exported to other kernel modules, for any context. Each getter returns 0, or -1 for a null pointer. ---- */

C_DECLS_BEGIN

const char *ZEL_hwidGetPdtName(void); /* never null; empty when the product is not identified */
int ZEL_hwidGetPdtInfo(ZelPdtInfo *info);
int ZEL_hwidGetHwid(ZelHwidRecord *record);
int ZEL_hwidGetMasterSlave(uint8_t *masterSlave);
int ZEL_getChipInfo(ZelChipInfo *info);

/* Records which image sensor was found, in both records above and in that sensor's configuration. Returns 0. */
int ZEL_hwidSetSensorId(uint32_t sensorId, uint32_t sensorInst);

C_DECLS_END

#endif
