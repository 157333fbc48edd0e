/*
 * What a board's video inputs and its video output can do. The driver carries these records from their files to the
 * video software; a field that goes by its position means nothing to the driver.
 */
#ifndef ZEL_VIDEO_H
#define ZEL_VIDEO_H

#include <zel/types.h>

#define ZEL_VIN_MAX_FORMATS 32
#define ZEL_VIN_MAX_DYNAMIC_CAPS 16

/* In ZelVinCaps.flags: the lens has a P-iris. */
#define ZEL_VIN_CAP_P_IRIS 0x20u

enum { ZEL_WDR_DIGITAL = 1, ZEL_WDR_TRUE = 2 };

/* The capability block of a channel. */
typedef struct ZelVinCaps {
    uint8_t bytes0[31];
    uint8_t byte31; /* cleared by the iris class when it finds a P-iris */
    uint8_t bytes32[2];
    uint8_t formatCount; /* in each of the two format tables */
    uint8_t bytes35[19];
    uint8_t wideDynamicRange; /* ZEL_WDR_* */
    uint8_t bytes55[17];
    uint32_t flags; /* ZEL_VIN_CAP_* */
    uint8_t bytes76[52];
} ZelVinCaps;
ASSERT_SIZE(ZelVinCaps, 128);
ASSERT_OFFSET(ZelVinCaps, formatCount, 34);
ASSERT_OFFSET(ZelVinCaps, wideDynamicRange, 54);
ASSERT_OFFSET(ZelVinCaps, flags, 72);

typedef struct ZelVinCapsEx {
    uint32_t words[256];
} ZelVinCapsEx;
ASSERT_SIZE(ZelVinCapsEx, 1024);

typedef struct {
    uint8_t bytes[128];
} ZelVinSplice;

typedef struct {
    uint8_t bytes0[35];
    uint8_t spliceCount;     /* as the file declares it */
    ZelUserAddress subAreas; /* always 0 */
    uint8_t bytes40[20];
    ZelUserAddress freeSplice; /* always 0: ZEL_HWID_GET_FREE_SPLICE gives the records */
    uint8_t reserved[64];
} ZelVinFormat;
ASSERT_SIZE(ZelVinFormat, 128);
ASSERT_OFFSET(ZelVinFormat, freeSplice, 60);

typedef struct {
    uint8_t bytes[128];
} ZelFishEyeCaps;

typedef struct {
    uint8_t bytes[32];
} ZelConflictCfg;

typedef struct {
    uint8_t bytes[64];
} ZelDynamicCaps;

typedef struct {
    uint8_t bytes0[33];
    uint8_t reserved[3]; /* always 0 */
    uint8_t bytes36[8];
} ZelLightValues;

typedef struct {
    uint8_t bytes[16];
} ZelLightDetail;

typedef struct {
    uint8_t bytes[32]; /* always 0 */
} ZelLightExtra;

/* The driver fills the values, and each block whose address is not 0. */
typedef struct {
    ZelLightValues values;
    ZelUserAddress lightTypeComplexDetail; /* ZelLightDetail */
    uint32_t reserved0;
    ZelUserAddress pExtra; /* ZelLightExtra */
    uint32_t reserved1[2];
} ZelLightCaps;
ASSERT_SIZE(ZelLightCaps, 64);
ASSERT_OFFSET(ZelLightCaps, lightTypeComplexDetail, 44);
ASSERT_OFFSET(ZelLightCaps, pExtra, 52);

/* One video input. The caller gives all eight addresses; the driver fills what they point to, and the words. */
typedef struct {
    ZelUserAddress pVideoinCaps;   /* ZelVinCaps */
    ZelUserAddress tabFormatP;     /* ZelVinFormat[ZEL_VIN_MAX_FORMATS] */
    ZelUserAddress tabFormatN;     /* likewise */
    ZelUserAddress pVideoinCapsEx; /* ZelVinCapsEx */
    uint32_t words4[5];
    ZelUserAddress pFishEyeCaps; /* ZelFishEyeCaps */
    uint32_t word10;
    ZelUserAddress pConfilctCfg; /* ZelConflictCfg */
    ZelUserAddress pDynamicCaps; /* ZelDynamicCaps[ZEL_VIN_MAX_DYNAMIC_CAPS] */
    ZelUserAddress pLightCaps;   /* ZelLightCaps */
    uint32_t words14[6];
    uint32_t reserved[12];
} ZelVinChnCfg;
ASSERT_SIZE(ZelVinChnCfg, 128);
ASSERT_OFFSET(ZelVinChnCfg, pLightCaps, 52);

typedef struct {
    uint8_t bytes[128];
} ZelVoutCaps;

typedef struct {
    uint8_t bytes[2052];
} ZelVoutMode;

/* The video output, asked for in the same way. */
typedef struct {
    uint32_t word0;
    ZelUserAddress pVideoOutCaps; /* ZelVoutCaps */
    ZelUserAddress pVoutMode;     /* ZelVoutMode */
    uint32_t words3[4];
    uint32_t reserved[25];
} ZelVoutCfg;
ASSERT_SIZE(ZelVoutCfg, 128);

/* ---- Exported to other kernel modules, for any context. ---- */

C_DECLS_BEGIN

/*
 * The driver's own block of a channel, valid until it unloads: applications see what is written there.
 * 0, or -1 for a channel without one, which leaves the pointer as it was. GPL only.
 */
int ZEL_vinGetVinCapsCfg(ZelVinCaps **ppVideoinCaps, uint32_t channel);
int ZEL_vinGetVinCapsExCfg(ZelVinCapsEx **ppVideoinCapsEx, uint32_t channel);

/* Lowers channel 0 from ZEL_WDR_TRUE to ZEL_WDR_DIGITAL, and leaves any other mode. Returns 0. */
int ZEL_hwidForceDwdr(void);

C_DECLS_END

#endif
