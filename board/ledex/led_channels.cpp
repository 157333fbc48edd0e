// The 18-channel LED driver. All channels have a fixed brightness, and are switched by their enable bits.
#include "board/ledex/led_channels.h"

#include "core/hwid/zel_hwid.h"
#include "lib/list.h"

namespace zel {
namespace {

constexpr u8 kRegShutdown = 0x00;
constexpr u8 kRegBrightness = 0x01;  // one for each channel
constexpr u8 kRegEnable = 0x13;      // one for six channels
constexpr u8 kRegUpdate = 0x16;      // makes the others take effect
constexpr u8 kRegReset = 0x17;

constexpr u8 kRun = 0x01;
constexpr u8 kStrobe = 0x10;
constexpr u32 kChannelsPerEnable = 6;
constexpr u32 kEnableBits = (1 << kChannelsPerEnable) - 1;
constexpr u32 kAllChannels = (1 << ZEL_LED_CHANNELS) - 1;
constexpr u32 kTimeoutMs = 2000;

constexpr std::array<u8, 2> kWemtBrightness{0x23, 0x0F};  // of even and odd channels

// Zorp dims its first twelve channels, does not use the next three, and runs the last three at full current.
constexpr u32 kZorpDimmedChannels = 12;
constexpr u32 kZorpFirstFullChannel = 15;
constexpr u8 kFullBrightness = 0xFF;

bool isZorp() { return isProduct("Zorp"); }

bool isColourCode(u8 code) { return code >= ZEL_LED_MAP_RED && code <= ZEL_LED_MAP_BLUE; }

u8 componentOf(u32 colour, u8 code) { return byteOf(colour, ZEL_LED_MAP_BLUE - code); }

auto ringOf(const LedExState &led)
{
    return untilEndMark(led.cfg->i2c.map, [](u8 code) { return code == ZEL_LED_MAP_END; });
}

u8 brightnessOf(const ZEL_LedCfgEx &cfg) { return byteOf(cfg.initial.periodMs, 0); }

}  // namespace

// ---- The chip. A failed write stops none of those that follow it. ----

bool ChannelLeds::write(u8 reg, u8 value) const
{
    const bool written = device_.transfer(i2cWrite(std::array{reg, value}, kTimeoutMs));
    if (!written)
        ZEL_ERROR_AT("LED_i2cWrite", "Fail to write");
    return written;
}

bool ChannelLeds::writeBrightness(u8 brightness) const
{
    bool written = true;
    const bool wemt = isProduct("Wemt");
    const bool zorp = isZorp();
    for (u32 channel = 0; channel < ZEL_LED_CHANNELS; ++channel) {
        const u8 reg = kRegBrightness + channel;
        if (wemt)
            written = write(reg, kWemtBrightness[channel % kWemtBrightness.size()]) && written;
        else if (!zorp || channel < kZorpDimmedChannels)
            written = write(reg, brightness) && written;
        else if (channel >= kZorpFirstFullChannel)
            written = write(reg, kFullBrightness) && written;
    }
    return written;
}

bool ChannelLeds::writeEnables(u32 channels) const
{
    bool written = true;
    for (u32 group = 0; group < ZEL_LED_CHANNELS / kChannelsPerEnable; ++group)
        written = write(kRegEnable + group, channels >> (group * kChannelsPerEnable) & kEnableBits) && written;
    return write(kRegUpdate, kStrobe) && written;
}

void ChannelLeds::startChip(u8 brightness) const
{
    if (!write(kRegReset, kStrobe))
        return ZEL_ERROR_AT("LED_ledI2cExInit", "LED_i2cWrite is fail!");
    write(kRegReset, kStrobe);
    write(kRegShutdown, kRun);
    writeBrightness(brightness);
    writeEnables(isZorp() ? 0 : kAllChannels);
}

bool ChannelLeds::update() const
{
    bool written = true;
    if (isZorp()) {
        written = write(kRegReset, kStrobe) && written;
        written = write(kRegShutdown, kRun) && written;
        written = writeBrightness(refreshBrightness_) && written;
    }
    return writeEnables(enabled_) && written;
}

// ---- The LEDs ----

void ChannelLeds::enable(u32 channel, bool on)
{
    enabled_ = on ? enabled_ | 1U << channel : enabled_ & ~(1U << channel);
}

// Colour-coded channels follow the colour alone, so only a colour without their component makes them dark.
bool ChannelLeds::show(LedExState &led, bool lit)
{
    led.lit = lit;
    for (u32 place = 0; place < ZEL_LED_CHANNELS; ++place) {
        const u8 code = led.cfg->i2c.map[place];
        if (code < ZEL_LED_CHANNELS)
            enable(code, lit);
        else if (isColourCode(code))
            enable(place, componentOf(led.colour, code) != 0);
        else
            ZEL_WARN_AT("LED_ledI2cExSet", "unsupported color !");
    }
    return update();
}

void ChannelLeds::rotate(LedExState &led)
{
    const ZEL_LedI2cCfg &cfg = led.cfg->i2c;
    const auto ring = ringOf(led);
    const auto channelAt = [&](u32 place) { return isColourCode(ring[place]) ? place : ring[place]; };
    if (led.position >= cfg.rotateSteps)
        led.position = 0;

    for (u32 place = 0; place < ring.size(); ++place)
        enable(channelAt(place), false);
    const u32 group = cfg.rotateGroup < ring.size() ? cfg.rotateGroup : 1;
    for (u32 i = 0; i < group; ++i)
        enable(channelAt((led.position + i) % ring.size()), true);
    (void)update();  // an animation's step only logs a failed write
    ++led.position;
}

bool ChannelLeds::isValid(const ZEL_LedI2cCfg &cfg)
{
    return std::ranges::all_of(
        cfg.map, [](u8 code) { return code < ZEL_LED_CHANNELS || isColourCode(code) || code == ZEL_LED_MAP_END; });
}

int ChannelLeds::start(LedExList &list, const ZEL_LedCfgEx &first)
{
    if (createLedI2cDevice(device_, first.i2c) != 0)
        return -1;
    refreshBrightness_ = brightnessOf(*list.leds[0].cfg);  // whatever that LED's way
    startChip(brightnessOf(first));
    return animator_.start("LED_ledI2cExThread", list, *this);
}

bool ChannelLeds::accepts(const LedExState &led, const LedStateExParam &request) const
{
    return request.state != ZEL_LED_EX_ROTATE || (led.cfg->i2c.rotateSteps != 0 && !ringOf(led).empty());
}

bool ChannelLeds::set(LedExState &led, const LedStateExParam &request)
{
    ZEL_INFO("This Led's setWay is LED_SET_I2C_EX!");
    switch (request.state) {
    case ZEL_LED_EX_ON:
    case ZEL_LED_EX_OFF:
        led.animation = Animation::None;
        return show(led, request.state == ZEL_LED_EX_ON);
    case ZEL_LED_EX_BLINK:
        if (request.onMs != 0 && request.offMs != 0)
            led.startBlinking(request.onMs, request.offMs);
        else
            led.startBlinking(request.periodMs / 2, request.periodMs / 2);
        animator_.wake();
        return true;
    case ZEL_LED_EX_ROTATE: {
        led.animation = Animation::Rotate;
        led.stepMs = request.cycleMs / led.cfg->i2c.rotateSteps;
        led.countdownMs = led.position = 0;
        const bool darkened = show(led, false);
        animator_.wake();
        return darkened;
    }
    default:
        logUnknownState();
        return true;
    }
}

u32 ChannelLeds::advance(LedExState &led)
{
    if (led.animation == Animation::Rotate) {
        rotate(led);
        return led.stepMs;
    }
    (void)show(led, !led.lit);
    return led.phaseMs();
}

}  // namespace zel
