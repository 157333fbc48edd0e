// Mixes a colour by switching its pins from a hardware timer.
#include "board/ledex/led_mixture.h"

namespace zel {
namespace {

constexpr u32 kRed = 0xFF0000;
constexpr u32 kGreen = 0x00FF00;
constexpr u32 kBlue = 0x0000FF;
constexpr u32 kComponentRange = 256;

}  // namespace

// A pin that names no component has the duty of the pin before it.
void ColourMixture::mix(u32 colour)
{
    const Lock lock(lock_);
    u32 component = 0;
    for (u32 i = 0; i < cfg_->pinCount; ++i) {
        const u32 mask = cfg_->colours[i];
        if (mask == kRed || mask == kGreen || mask == kBlue)
            component = (colour & mask) >> std::countr_zero(mask);
        channels_[i].duty = static_cast<u8>(component * cfg_->levels / kComponentRange);
    }
}

// In interrupt context, once for each level.
void ColourMixture::tick()
{
    const Lock lock(lock_);
    for (u32 i = 0; i < cfg_->pinCount; ++i) {
        auto &[duty, counter] = channels_[i];
        const bool isEdge = counter == 0 || counter == duty;
        if (isEdge && !Gpio(cfg_->pins[i]).setActive(counter != duty, cfg_->activeLevel))
            ZEL_ERROR_AT("Led_mixtureCallback", "VEM_gpioSetLevel is fail!");
        counter = !isEdge && counter >= cfg_->levels ? 0 : counter + 1;
    }
}

int ColourMixture::start(const ZEL_LedMixtureCfg &cfg)
{
    cfg_ = &cfg;
    if (!lock_.create())
        return ZEL_FAIL("spinlock create fail!");
    if (!timer_.create(cfg.timerId, callback<&ColourMixture::tick>(*this)) || !timer_.start(cfg.periodUs))
        return ZEL_FAIL("Fail to create irq");
    return 0;
}

// The timer shows the mixture; nothing here can fail.
bool ColourMixture::set(LedExState &, const LedStateExParam &request)
{
    ZEL_INFO("LED_setStateEx LED_SET_COLORMIXTURE!,state=%d,ledNum=%d,color=%x", request.state, request.number,
             request.colour);
    if (request.state == ZEL_LED_EX_OFF) {
        mix(0);
    } else if (request.state == ZEL_LED_EX_ON) {
        if (request.colour != 0)
            lastColour_ = request.colour;
        mix(lastColour_);
    }
    return true;
}

}  // namespace zel
