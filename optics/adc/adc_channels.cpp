// Opens and closes the ADC class's channels, and turns their readings into states and keys.
#include "optics/adc/adc_channels.h"

#include "lib/list.h"

namespace zel {
namespace {

constexpr u32 kFullScale = 0xFFFFFFFF;
constexpr u32 kStateUndecided = 2;

// Both bounds belong to it.
struct Window {
    u32 low;
    u32 high;
    u32 meaning;
};

constexpr Window kStateWindows[] = {{0xDC000000, 0xDF000000, 1}, {0x5F000000, 0x62000000, 0}};
constexpr Window kStateThreshold[] = {{0, 0x4FFFFFFF, 1}, {0x50000000, kFullScale, 0}};
constexpr Window kStateBands[] = {{0xB26C9B26, kFullScale, 1}, {0x364D9364, 0x45D1745C, 0}};
constexpr Window kKeys[] = {
    {0xE3FFFFFF, kFullScale, 5}, {0x9675EA46, 0xB275EA46, 0}, {0xC3745D16, 0xDF745D16, 1},
    {0x64094F20, 0x80094F20, 2}, {0x2CF523AF, 0x48F523AF, 3}, {0, 0x1C000000, 4},
};

std::optional<u32> meaningOf(u32 reading, std::span<const Window> windows)
{
    const Window *window = findEntry(windows, [=](const Window &w) { return reading >= w.low && reading <= w.high; });
    return window ? std::optional(window->meaning) : std::nullopt;
}

std::span<const Window> stateWindows(u32 type)
{
    switch (type) {
    case ZEL_ADC_TYPE_THRESHOLD:
        return kStateThreshold;
    case ZEL_ADC_TYPE_BANDS:
        return kStateBands;
    default:
        return kStateWindows;
    }
}

int claim(Pin &pin, u32 gpio, u32 direction)
{
    return pin.claim(Gpio(gpio), direction) ? 0 : ZEL_FAIL_AT("ZEL_adcInit", "VEM_gpioGetPin:%d failed!!", gpio);
}

int claimPins(AdcChannel &channel)
{
    const ZEL_AdcCfg &cfg = channel.cfg;
    if (cfg.type == ZEL_ADC_TYPE_GPIO || cfg.type == ZEL_ADC_TYPE_ADS7830) {
        const u32 gpio = cfg.type == ZEL_ADC_TYPE_GPIO ? cfg.levelGpio : cfg.chipGpio;
        return Gpio(gpio).present() ? claim(channel.pins[0], gpio, VEM_GPIO_INPUT) : 0;
    }
    if (cfg.type == ZEL_ADC_TYPE_MULTIPLEXED) {
        for (u32 bit = 0; bit < channel.pins.size(); ++bit) {
            if (claim(channel.pins[bit], cfg.selectGpios[bit], VEM_GPIO_OUTPUT) != 0)
                return -1;
        }
    }
    return 0;
}

// A channel configured without a pin has never read as anything but 0.
std::optional<u32> pinState(const ZEL_AdcCfg &cfg, Site site = {})
{
    const Gpio gpio(cfg.levelGpio);
    if (!gpio.present())
        return 0;
    const std::optional<u32> level = gpio.level();
    if (!level) {
        ZEL_ERROR_AT(site, "VEM_gpioGetLevel %d failed!", cfg.levelGpio);
        return std::nullopt;
    }
    return *level == cfg.activeLevel ? 1 : 0;
}

constexpr const char *kOpenSite = "Adc_open";
constexpr const char *kReleaseSite = "Adc_release";

int openInput(Adc &input, const ZEL_AdcCfg &cfg)
{
    if (!input.create({cfg.adcId, {cfg.mode, 0, 0, cfg.settings[0], cfg.settings[1]}}))
        return ZEL_FAIL_AT(kOpenSite, "Create Adc dev %d  Failed", cfg.adcId);
    if (!input.start(cfg.startSetting)) {
        input.release();
        return ZEL_FAIL_AT(kOpenSite, "ADC %d Start failed", cfg.adcId);
    }
    return 0;
}

}  // namespace

std::optional<u32> AdcChannel::readOrLog(Site site) const
{
    const std::optional<u32> reading = read();
    if (!reading)
        ZEL_ERROR_AT(site, "AD %d Get Volt failed", cfg.adcId);
    return reading;
}

int AdcChannels::configure(std::span<const ZEL_AdcCfg> entries)
{
    for (const ZEL_AdcCfg &entry : atMost(entries, channels_.size())) {
        AdcChannel &channel = channels_[count_++];
        channel.cfg = entry;
        if (claimPins(channel) != 0)
            return -1;
    }
    return 0;
}

// ---- Opening and closing ----

// A converter may be open already, after an open that was not counted or a release that failed.
int AdcChannels::openChannel(AdcChannel &channel)
{
    const ZEL_AdcCfg &cfg = channel.cfg;
    if (cfg.adcId > ZEL_ADC_MAX_ID)
        return ZEL_FAIL_AT(kOpenSite, "Adc devId %d  invalide", cfg.adcId);

    switch (cfg.type) {
    case ZEL_ADC_TYPE_ADS7830:
        if (!ads7830_.isOpen() && ads7830_.ADS_open(cfg.bus, cfg.adcId, cfg.address) != 0)
            return ZEL_FAIL_AT(kOpenSite, "ADS_open is Failed!");
        return 0;
    case ZEL_ADC_TYPE_ADS111X:
        if (!ads111x_.isOpen() && ads111x_.ADS111X_open(cfg.bus, cfg.address) != 0)
            return ZEL_FAIL_AT(kOpenSite, "ADS111X_open is Failed!");
        return 0;
    case ZEL_ADC_TYPE_GPIO:
    case ZEL_ADC_TYPE_UNSERVED:
        return 0;
    default:
        return channel.input ? 0 : openInput(channel.input, cfg);
    }
}

int AdcChannels::closeChannel(u32 index)
{
    AdcChannel &channel = channels_[index];
    if (channel.cfg.type == ZEL_ADC_TYPE_ADS7830 && ads7830_.ADS_close() != 0)
        return ZEL_FAIL_AT(kReleaseSite, "ADS_close is Failed!");
    if (channel.cfg.type == ZEL_ADC_TYPE_ADS111X && ads111x_.ADS111X_close() != 0)
        return ZEL_FAIL_AT(kReleaseSite, "ADS111X_close is Failed!");
    if (!channel.input)
        return 0;

    if (!channel.input.stop())
        return ZEL_FAIL_AT(kReleaseSite, "ADC %d Stop failed", index);
    ZEL_INFO("Adc_release");
    return channel.input.release() ? 0 : ZEL_FAIL_AT(kReleaseSite, "Delete Adc dev %d  Failed", index);
}

int AdcChannels::closeAll()
{
    for (u32 index = 0; index < count_; ++index) {
        if (closeChannel(index) != 0)
            return -1;
    }
    return 0;
}

int AdcChannels::open()
{
    if (!opens_.isOpen()) {
        for (AdcChannel &channel : atMost(channels_, count_)) {
            if (openChannel(channel) != 0) {
                closeAll();
                return -1;
            }
            // Not counted, so the channels before it stay open until the unload.
            if (channel.cfg.type == ZEL_ADC_TYPE_UNSERVED)
                return 0;
        }
    }
    opens_.open();
    return 0;
}

int AdcChannels::release() { return opens_.release() ? closeAll() : 0; }

// ---- Reading ----

std::optional<u32> AdcChannels::Adc_getValue() const
{
    if (first().cfg.type == ZEL_ADC_TYPE_GPIO) {
        ZEL_WARN("not support Adc_getValue");
        return 0;
    }
    if (first().cfg.type != ZEL_ADC_TYPE_ADS7830)
        return first().readOrLog();

    const std::optional<u32> value = ads7830_.ADS_getValue();
    if (!value)
        ZEL_ERROR("ADS_getValue is Failed!");
    return value;
}

std::optional<u32> AdcChannels::Adc_getSmarIrState() const
{
    const ZEL_AdcCfg &cfg = first().cfg;
    if (cfg.type == ZEL_ADC_TYPE_ADS7830) {
        ZEL_WARN("not support getSmarIrState");
        return std::nullopt;
    }
    if (cfg.type == ZEL_ADC_TYPE_GPIO)
        return pinState(cfg);

    const std::optional<u32> reading = first().readOrLog();
    if (!reading)
        return std::nullopt;
    return meaningOf(*reading, stateWindows(cfg.type)).value_or(kStateUndecided);
}

std::optional<u32> AdcChannels::Adc_getKeyState() const
{
    if (first().cfg.type == ZEL_ADC_TYPE_ADS7830 || first().cfg.type == ZEL_ADC_TYPE_GPIO) {
        ZEL_WARN("not support getKeyState");
        return 0;
    }

    const std::optional<u32> reading = first().readOrLog();
    if (!reading)
        return std::nullopt;
    const std::optional<u32> key = meaningOf(*reading, kKeys);
    if (!key)
        ZEL_RAW("Undefine btn:0x%x\n", *reading);
    return key.value_or(0);
}

std::optional<u32> AdcChannels::readLoop(u32 input)
{
    return ads7830_.ADS_setCmdByte(input) == 0 ? ads7830_.ADS_get420maValue() : std::nullopt;
}

}  // namespace zel
