/*
 * The records that describe a board's image sensors. The driver carries them for the video software and reads little.
 *
 * Readers trust the counts. So whoever puts a record into the store lowers each count to the number of entries that
 * were really loaded, whatever its source declared, and a count is 0 where its pointer is null.
 */
#ifndef ZEL_SENSOR_H
#define ZEL_SENSOR_H

#include <zel/types.h>

#define ZEL_MAX_SENSOR_ID 0xC4u
#define ZEL_MAX_SENSOR_INST 7u

typedef struct {
    uint32_t sensorId;
    uint8_t data[140];
} ZEL_SenEntry;
ASSERT_SIZE(ZEL_SenEntry, 144);

/* The record of ZEL_MODULE_SENSOR. */
typedef struct {
    uint32_t sensorCount;
    ZEL_SenEntry *pSensors;
    uint32_t clkSrcCount;
    void *pClkSrcs;
    uint32_t fpgaCount;
    void *pFpgas;
} ZEL_SenDrvInfo;
ASSERT_SIZE(ZEL_SenDrvInfo, 24);

typedef struct {
    uint32_t sensorId;
    uint8_t data[316];
} ZEL_SenExtEntry;
ASSERT_SIZE(ZEL_SenExtEntry, 320);

/* The record of ZEL_MODULE_SENSOREXT. Where a board has both records, this one counts. */
typedef struct {
    uint32_t sensorCount;
    ZEL_SenExtEntry *pSensors;
    uint32_t clkSrcCount;
    void *pClkSrcs;
    uint32_t fpgaCount;
    void *pFpgas;
    uint32_t modeCount;
    ZEL_SenExtEntry *pModes;
    uint32_t reserved[24];
} ZEL_SenDrvExtInfo;
ASSERT_SIZE(ZEL_SenDrvExtInfo, 128);

#endif
