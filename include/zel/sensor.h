/*
 * The records that describe a board's image sensors. The driver carries them for the video software and reads little;
 * a field that goes by its position means nothing to it.
 *
 * Readers trust the counts. So whoever puts a record into the store lowers each count to the number of entries that
 * were really loaded, whatever its source declared, and a count is 0 where its pointer is null.
 *
 * The size that the store gives for these two records takes in their lists, which lie elsewhere: only the struct
 * itself may be read at the record's address.
 */
#ifndef ZEL_SENSOR_H
#define ZEL_SENSOR_H

#include <zel/types.h>

#define ZEL_MAX_SENSOR_ID 0xC4u
#define ZEL_MAX_SENSOR_INST 7u

typedef struct {
    uint32_t words[4];
} SenFmtMap;

/* ---- The record of ZEL_MODULE_SENSOR ---- */

typedef struct {
    uint32_t sensorId;
    uint8_t bytes4[124];
    uint32_t fmtMapCount;
    SenFmtMap *pFmtMap;
    uint8_t bytes136[8];
} ZEL_SenEntry;
ASSERT_SIZE(ZEL_SenEntry, 144);
ASSERT_OFFSET(ZEL_SenEntry, pFmtMap, 132);

typedef struct {
    uint32_t words[13];
} ZEL_SenClkSrc;

typedef struct {
    uint32_t words[13];
} ZEL_SenFpga;

typedef struct {
    uint32_t sensorCount;
    ZEL_SenEntry *pSensors;
    uint32_t clkSrcCount;
    ZEL_SenClkSrc *pClkSrcs;
    uint32_t fpgaCount;
    ZEL_SenFpga *pFpgas;
} ZEL_SenDrvInfo;
ASSERT_SIZE(ZEL_SenDrvInfo, 24);

/* ---- The record of ZEL_MODULE_SENSOREXT. Where a board has both records, this one counts. ---- */

typedef struct {
    uint32_t words[8];
} ZEL_SenWriteReg;

typedef struct {
    uint32_t sensorId;
    uint8_t bytes4[124];
    uint32_t fmtMapCount;
    SenFmtMap *pFmtMap;
    uint8_t bytes136[72];
    uint16_t writeRegCount; /* only a compiled table can have this list */
    uint8_t bytes210[2];
    ZEL_SenWriteReg *writeRegInfo;
    uint8_t bytes216[56];
    uint8_t reserved[48];
} ZEL_SenExtEntry;
ASSERT_SIZE(ZEL_SenExtEntry, 320);
ASSERT_OFFSET(ZEL_SenExtEntry, pFmtMap, 132);
ASSERT_OFFSET(ZEL_SenExtEntry, writeRegCount, 208);
ASSERT_OFFSET(ZEL_SenExtEntry, writeRegInfo, 212);

typedef struct {
    uint32_t words[24];
} ZEL_SenExtClkSrc;

typedef struct {
    uint32_t words[24];
} ZEL_SenExtFpga;

typedef struct {
    uint32_t sensorCount;
    ZEL_SenExtEntry *pSensors;
    uint32_t clkSrcCount;
    ZEL_SenExtClkSrc *pClkSrcs;
    uint32_t fpgaCount;
    ZEL_SenExtFpga *pFpgas;
    uint32_t modeCount; /* a compiled table has this many for each sensor */
    ZEL_SenExtEntry *pModes;
    uint32_t reserved[24];
} ZEL_SenDrvExtInfo;
ASSERT_SIZE(ZEL_SenDrvExtInfo, 128);

#endif
