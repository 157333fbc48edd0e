/* The SoC's own clock, which the kernel knows as rtc0. */
#include <linux/rtc.h>

#include "internal.h"

#define LINUX_BASE_YEAR 1900
#define MAX_YEAR 9999
#define DAYS_PER_WEEK 7

struct VEM_Rtc {
    struct rtc_device *device;
};

int VEM_rtcCreate(const VEM_RtcParams *params, VEM_Rtc **rtc)
{
    VEM_Rtc *created;

    if (!params || !rtc)
        return -EINVAL;
    if (!vemAdmitClaim(VEM_KIND_RTC))
        return -EBUSY;
    created = vemAlloc(VEM_KIND_RTC, sizeof(*created));
    if (!created)
        return -ENOMEM;
    created->device = rtc_class_open("rtc0");
    if (!created->device) {
        vemFree(VEM_KIND_RTC, created);
        return -ENODEV;
    }
    *rtc = created;
    return 0;
}
EXPORT_SYMBOL(VEM_rtcCreate);

int VEM_rtcGetTime(VEM_Rtc *rtc, VEM_RtcTime *time)
{
    struct rtc_time now;
    int result;

    if (!rtc || !time)
        return -EINVAL;
    result = rtc_read_time(rtc->device, &now);
    if (result)
        return result;
    *time = (VEM_RtcTime){
        .second = now.tm_sec,
        .minute = now.tm_min,
        .hour = now.tm_hour,
        .day = now.tm_mday,
        .month = now.tm_mon + 1,
        .year = now.tm_year + LINUX_BASE_YEAR,
        .weekday = now.tm_wday,
    };
    return 0;
}
EXPORT_SYMBOL(VEM_rtcGetTime);

int VEM_rtcSetTime(VEM_Rtc *rtc, const VEM_RtcTime *time)
{
    struct rtc_time wanted;

    if (!rtc || !time || time->year > MAX_YEAR)
        return -EINVAL;
    /* The core checks every field but the weekday. */
    wanted = (struct rtc_time){
        .tm_sec = time->second,
        .tm_min = time->minute,
        .tm_hour = time->hour,
        .tm_mday = time->day,
        .tm_mon = time->month - 1,
        .tm_year = time->year - LINUX_BASE_YEAR,
        .tm_wday = time->weekday % DAYS_PER_WEEK,
    };
    return rtc_set_time(rtc->device, &wanted);
}
EXPORT_SYMBOL(VEM_rtcSetTime);

int VEM_rtcDelete(VEM_Rtc *rtc)
{
    if (!rtc)
        return -EINVAL;
    rtc_class_close(rtc->device);
    return vemRelease(VEM_KIND_RTC, rtc);
}
EXPORT_SYMBOL(VEM_rtcDelete);
