// Register access for the clock chips on I2C.
#include "board/rtc/rtc_i2c.h"

#include <zel/rtc.h>

#include "core/zel_tib.h"

namespace zel {
namespace {

bool readFailed(Site site)
{
    ZEL_tibWrite(ZEL_TIB_RTC_READ);
    ZEL_ERROR_AT(site, "Fail to read");
    return false;
}

bool writeFailed(Site site)
{
    ZEL_tibWrite(ZEL_TIB_RTC_WRITE);
    ZEL_ERROR_AT(site, "Fail to write");
    return false;
}

}  // namespace

bool rtcReadInTwoTransfers(const I2cRegisters &regs, u8 reg, MutableBytes values, Site site)
{
    if (!regs.transfer(i2cWrite(bytesOf(reg), kI2cAddressTimeoutMs)))
        return writeFailed(site);
    return regs.receive(values) || readFailed(site);
}

bool rtcReadInOneTransfer(const I2cRegisters &regs, u8 reg, MutableBytes values, Site site)
{
    return regs.read(reg, values) || readFailed(site);
}

bool rtcWrite(const I2cRegisters &regs, u8 reg, Bytes values, Site site)
{
    return regs.write(reg, values) || writeFailed(site);
}

}  // namespace zel
