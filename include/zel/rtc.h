/* /dev/zelRtc: the real-time clock and its small battery-backed memory. */
#ifndef ZEL_RTC_H
#define ZEL_RTC_H

#include <zel/types.h>

#define ZEL_RTC_READ_SRAM ZEL_IOCTL('R', 0)  /* RtcSramRequest */
#define ZEL_RTC_WRITE_SRAM ZEL_IOCTL('R', 1) /* RtcSramRequest */
#define ZEL_RTC_READ_TIME ZEL_IOCTL('R', 2)  /* RtcTime, out */
#define ZEL_RTC_WRITE_TIME ZEL_IOCTL('R', 3) /* RtcTime, in */

#define ZEL_RTC_SRAM_MAX_LENGTH 143u /* of one request */

/* Fault codes for the diagnostics service: a transfer to the clock chip failed. */
#define ZEL_TIB_RTC_READ 0x5030001Au
#define ZEL_TIB_RTC_WRITE 0x5030001Bu

typedef struct {
    uint32_t second;
    uint32_t minute;
    uint32_t hour;
    uint32_t day;     /* of the month, from 1 */
    uint32_t month;   /* 1 to 12 */
    uint32_t year;    /* in full; the chips keep it modulo 100 and read it back from 2000 */
    uint32_t weekday; /* 0 to 6; it need not agree with the date */
} RtcTime;
ASSERT_SIZE(RtcTime, 28);

typedef struct {
    uint32_t offset;
    uint32_t length;
    ZelUserAddress buffer;
} RtcSramRequest;
ASSERT_SIZE(RtcSramRequest, 12);

enum {
    ZEL_RTC_ISL12022,
    ZEL_RTC_DS1338,
    ZEL_RTC_DS3232,
    ZEL_RTC_RX8010,
    ZEL_RTC_RX8900,
    ZEL_RTC_RX8130,
    ZEL_RTC_SOC,
    ZEL_RTC_TYPE_COUNT,
    ZEL_RTC_NONE = ZEL_RTC_TYPE_COUNT,
};

typedef struct {
    uint32_t bus; /* of an I2C chip */
    uint32_t option;
} ZEL_RtcChipCfg;

/* The record of ZEL_MODULE_RTC: a chip, and what the board may carry in its place. */
typedef struct {
    uint32_t type;
    ZEL_RtcChipCfg first;
    uint32_t reserved0[4];
    uint16_t secondType;     /* ZEL_RTC_NONE when there is no alternative */
    uint16_t secondTypeMode; /* not 0: secondType holds two types, in bits 0 to 3 and 8 to 15 */
    ZEL_RtcChipCfg second;
    uint32_t reserved1[36];
} ZEL_RtcCfg;
ASSERT_SIZE(ZEL_RtcCfg, 184);
ASSERT_OFFSET(ZEL_RtcCfg, secondType, 28);
ASSERT_OFFSET(ZEL_RtcCfg, second, 32);

#endif
