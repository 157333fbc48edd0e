// Reports the failed transfers of the clock chips on I2C.
#include "board/rtc/rtc_i2c.h"

#include <zel/rtc.h>

#include "core/zel_tib.h"

namespace zel {

bool rtcReadFailed(const Site &site)
{
    ZEL_tibWrite(ZEL_TIB_RTC_READ);
    ZEL_ERROR_AT(site, "Fail to read");
    return false;
}

bool rtcWriteFailed(const Site &site)
{
    ZEL_tibWrite(ZEL_TIB_RTC_WRITE);
    ZEL_ERROR_AT(site, "Fail to write");
    return false;
}

}  // namespace zel
