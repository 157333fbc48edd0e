// What the drivers of the thermal arrays have in common.
#include "optics/radiometry/thermal_array.h"

#include <cstring>

#include "lib/user_ptr.h"

namespace zel {

bool radioEntrySuits(const ZEL_RadioCfg &cfg, u32 moduleType, Site site)
{
    if (cfg.moduleType != moduleType)
        ZEL_ERROR_AT(site, "moduleType %d  not match", cfg.moduleType);
    else if (cfg.intfType != ZEL_RADIO_INTF_I2C)
        ZEL_ERROR_AT(site, "Unsupported %d  this intfType", cfg.intfType);
    else
        return true;
    return false;
}

bool radioCreateDevice(I2cDevice &device, const VEM_I2cDevParams &params, Site site)
{
    if (device.create(params))
        return true;
    ZEL_ERROR_AT(site, "Fail to init I2C%d opMode %d Device 0x%x maybe no this chip.", params.busId, params.mode,
                 params.address);
    return false;
}

int radioRefuseBuffer(Site site) { return ZEL_FAIL_AT(site, "rawData is NULL ? "); }

bool RadioReply::allocate(Site site)
{
    if (block_.create())
        return true;
    ZEL_ERROR_AT(site, "Fail to malloc rawData!");
    return false;
}

RadioMetryDataBlock &RadioReply::begin(u32 count)
{
    std::memset(block_->bytes, 0, sizeof(block_->bytes));
    block_->count = count;
    return *block_;
}

int RadioReply::sendTo(ZelUserAddress buffer, Site site) const
{
    return UserPtr(buffer).write(*block_) ? 0 : ZEL_FAIL_AT(site, "copy data to user Failed!");
}

}  // namespace zel
