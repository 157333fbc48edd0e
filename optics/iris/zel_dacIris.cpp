// A DC iris between two DAC channels: one drives it, and the other holds the centre level.
#include <initializer_list>

#include "optics/dac/zel_dac.h"
#include "optics/iris/zel_iris.h"

namespace zel {
namespace {

constexpr u32 kSenseMs = 20;

// Stops at the first failure.
int output(const ZEL_IrisDacCfg &cfg, std::initializer_list<DacOutputParam> outputs, Site site = {})
{
    for (const DacOutputParam &param : outputs) {
        if (ZEL_dacOutput(cfg.chip, param) != 0)
            return ZEL_FAIL_AT(site, "ZEL_dacOutput failed!");
    }
    return 0;
}

// An input for the time of the check.
class SensePin : Immovable {
public:
    SensePin(const ZEL_IrisDacCfg &cfg, u32 index) : cfg_(cfg.sense[index]), direction_(cfg.sharedDirections[index]) {}
    ~SensePin()
    {
        if (borrowed_)
            gpio().setDirection(direction_);
    }

    [[nodiscard]] bool take()
    {
        borrowed_ = cfg_.shared && gpio().setDirection(VEM_GPIO_INPUT);
        return borrowed_ || (!cfg_.shared && claim_.claimInput(gpio()));
    }
    [[nodiscard]] Gpio gpio() const { return Gpio(cfg_.gpio); }
    [[nodiscard]] int fail(Site site = {}) const { return ZEL_FAIL_AT(site, "Fail to read gpio[%d]", gpio().pin()); }

private:
    ZEL_IrisSenseCfg cfg_;
    u32 direction_;
    bool borrowed_ = false;
    Pin claim_;
};

// Channels Q and R route the connector.
int route(const ZEL_IrisDacCfg &cfg, u32 state, Site site = {})
{
    if (state != ZEL_IRIS_DEVTYPE_PWM)
        return output(cfg, {{cfg.probeChannelQ, kDacFullScale}, {cfg.probeChannelR, 0}}, site);

    if (output(cfg, {{cfg.probeChannelQ, 0}, {cfg.probeChannelR, kDacFullScale}, {cfg.referenceChannel, kIrisCentre}},
               site) != 0)
        return -1;
    ZEL_INFO("pIrisDev->drvChn %d", cfg.driveChannel);
    return output(cfg, {{cfg.driveChannel, 0}}, site);
}

// Channel P feeds the connector, and the sense pins show where its level comes out.
int DAC_irisChk(ZEL_IrisDacCfg &cfg, const ZEL_IrisCfg &, IrisConnector &, u32 &state)
{
    SensePin first(cfg, 0);
    SensePin second(cfg, 1);
    if (!first.take())
        return first.fail();
    if (output(cfg, {{cfg.probeChannelQ, 0}, {cfg.probeChannelR, 0}, {cfg.probeChannelP, kDacFullScale}}) != 0)
        return -1;
    JOQ_msleep(kSenseMs);
    const std::optional<u32> firstLevel = first.gpio().level();
    if (!firstLevel)
        return first.fail();

    state = ZEL_IRIS_STATE_P_IRIS;
    if (*firstLevel != 0) {
        const std::optional<u32> secondLevel = second.take() ? second.gpio().level() : std::nullopt;
        if (output(cfg, {{cfg.probeChannelP, 0}}) != 0)
            return -1;
        if (!secondLevel)
            return second.fail();
        state = *secondLevel != 0 ? ZEL_IRIS_DEVTYPE_PWM : ZEL_IRIS_DEVTYPE_BD6735;
    }
    if (route(cfg, state) != 0)
        return -1;
    ZEL_INFO("P_DC_IRIS %d", state);
    return 0;
}

int DAC_irisOpen(const ZEL_IrisCfg &cfg, DriverState &handle)
{
    if (!handle.create<ZEL_IrisDacCfg>(cfg.dac))
        return ZEL_FAIL("pIrisDev mem calloc failed !");
    return output(cfg.dac, {{cfg.dac.referenceChannel, kIrisCentre}, {cfg.dac.driveChannel, 0}});
}

// A value beyond a signed byte wraps.
int DAC_irisAdjust(ZEL_IrisDacCfg &cfg, s32 value)
{
    return output(cfg, {{cfg.driveChannel, kIrisCentre - value}, {cfg.referenceChannel, kIrisCentre}});
}

// The outputs stay as they are.
int DAC_irisClose(ZEL_IrisDacCfg &) { return 0; }

constexpr IrisOps kOps{
    .OpIrisChk = onState<DAC_irisChk>,
    .OpAdjust = onState<DAC_irisAdjust>,
    .OpOpen = DAC_irisOpen,
    .OpClose = onState<DAC_irisClose>,
};

}  // namespace

int ZEL_dacIrisInit() { return registerIrisDriver(ZEL_IRIS_DEV_DAC, kOps); }

int ZEL_dacIrisExit() { return 0; }

}  // namespace zel
