// The hardware version: strapped on pins on some products, and fixed on the others.
#include "core/boardinfo/zel_hwVer.h"

#include <zel/board_info.h>

#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr u32 kUnstrappedVersion = 3;

constexpr std::string_view gPdtName[] = {
#include "core/boardinfo/data/strapped_products.inc"
};

struct HwVer {
    std::span<const ZEL_HwVerPinCfg> straps;
};
constinit ModuleState<HwVer> gHwVerObj;

// A row stands for every name with which it begins.
bool isStrappedProduct()
{
    const std::string_view product = ZEL_hwidGetPdtName();
    return std::ranges::any_of(gPdtName, [&](std::string_view row) { return row.starts_with(product); });
}

// The pins are held only for the moment, since they may have a second use.
std::optional<u32> readStraps(std::span<const ZEL_HwVerPinCfg> straps, Site site = {})
{
    u32 version = 0;
    for (u32 bit = 0; bit < straps.size(); ++bit) {
        Pin pin;
        if (!pin.claimInput(Gpio(straps[bit].gpio))) {
            ZEL_ERROR_AT(site, "get Gpio %u failed!", pin.pin());
            return std::nullopt;
        }
        const std::optional<u32> level = pin.level();
        if (!level) {
            ZEL_ERROR_AT(site, "VEM_gpioGetLevel failed!");
            return std::nullopt;
        }
        version |= *level << bit;
    }
    return version;
}

int HwVer_getState(u32 &version)
{
    const auto state = gHwVerObj.use();
    if (!state)
        return -1;
    const std::optional<u32> found = isStrappedProduct() ? readStraps(state->straps) : kUnstrappedVersion;
    if (!found)
        return -1;
    version = *found;
    ZEL_INFO("Get hardware version: %d!", version);
    return 0;
}

}  // namespace

int ZEL_HwVerInit()
{
    ZEL_miscGetCbParams().OpGetHwVer = HwVer_getState;

    auto state = gHwVerObj.start();
    if (const auto *cfg = cfgRecord<ZEL_HwVerCfg>(ModuleId::HwVer))
        state->straps = atMost(cfg->pins, std::min<u32>(cfg->count, ZEL_HW_VER_MAX_BITS));
    else
        ZEL_INFO("Get hardware version cfg failed !");
    return state.commit();
}

int ZEL_HwVerExit()
{
    gHwVerObj.reset();
    return 0;
}

}  // namespace zel
