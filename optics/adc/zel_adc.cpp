// The ADC class: /dev/zelAdc and its proc file.
#include "optics/adc/zel_adc.h"

#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"
#include "lib/char_device.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "optics/adc/adc_channels.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

// The divider before each path of the multiplexer, in hundredths.
constexpr std::array<u32, 1 << ZEL_ADC_SELECT_PINS> gVoltRateArray{32, 10, 10, 18, 50, 50, 110, 110};
constexpr u32 kFullScale = 0xFFFFFFFF;

struct AdcModule {
    Mutex mutex;  // guards the channels, and a proc command's messages
    AdcChannels channels;
    CharDevice device;
    ProcFile proc;
};

constinit ModuleState<AdcModule> gAdcModule;

bool isUnserved(const AdcChannel &channel) { return channel.cfg.type == ZEL_ADC_TYPE_UNSERVED; }

// What light sensing gets from a board with one channel.
std::optional<u32> readOnlyChannel(const AdcChannels &channels)
{
    const u32 type = channels.first().cfg.type;
    const bool givesValue = type == ZEL_ADC_TYPE_VALUE || type == ZEL_ADC_TYPE_ADS7830;
    return givesValue ? channels.Adc_getValue() : channels.Adc_getSmarIrState();
}

std::optional<u32> readInput(const AdcChannel &channel, Site site = {})
{
    const std::optional<u32> reading = channel.read();
    if (!reading)
        ZEL_ERROR_AT(site, "VEM_adcGetVolt failed!");
    return reading;
}

// ---- The device ----

int answer(const IoctlArg &arg, std::optional<u32> value, u32 channel = 0)
{
    return value ? arg.reply(AdcValueParam{.value = *value, .channel = channel}) : -1;
}

// Calls handler(channel, index) for the channel that the request names.
int onNamedChannel(const IoctlArg &arg, auto handler)
{
    return arg.in<AdcValueParam>([&](const AdcValueParam &request) {
        const std::span<const AdcChannel> all = gAdcModule->channels.all();
        if (request.channel >= all.size())
            return ZEL_FAIL_AT("Adc_ioctl", "chId(%d) is not valid!", request.channel);
        return handler(arg, all[request.channel], request.channel);
    });
}

int multiChannelCommand(const IoctlArg &arg, const AdcChannel &channel, u32 index)
{
    if (channel.cfg.type != ZEL_ADC_TYPE_VALUE) {
        ZEL_WARN("adcType: %d is not support multichannel", channel.cfg.type);
        return -1;
    }
    return answer(arg, readInput(channel), index);
}

int channelValueCommand(const IoctlArg &arg, const AdcChannel &channel, u32 index)
{
    AdcChannels &channels = gAdcModule->channels;
    if (isUnserved(channel))
        return -1;
    // On such a board the channel's index is the chip's input, whatever its entry says.
    if (channels.first().cfg.type == ZEL_ADC_TYPE_ADS7830)
        return answer(arg, channels.readLoop(index), index);
    if (channel.cfg.type == ZEL_ADC_TYPE_GPIO) {
        ZEL_WARN("not support Adc_getValue");
        return 0;
    }
    return answer(arg, channel.cfg.type == ZEL_ADC_TYPE_ADS111X ? channels.readAds111x() : readInput(channel), index);
}

std::span<const ZEL_AdcCfg> configuredChannels()
{
    return atMost(cfgEntries<const ZEL_AdcCfg>(ModuleId::Adc), ZEL_ADC_MAX_CHANNELS);
}

int Adc_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    const Lock lock(gAdcModule->mutex);
    const AdcChannels &channels = gAdcModule->channels;
    const bool served = !isUnserved(channels.first());

    switch (command) {
    case ZEL_ADC_GET_IR_STATE:
        if (channels.all().size() > 1)
            return onNamedChannel(arg, multiChannelCommand);
        return served ? answer(arg, readOnlyChannel(channels)) : -1;
    case ZEL_ADC_GET_KEY:
        return served ? answer(arg, channels.Adc_getKeyState()) : -1;
    case ZEL_ADC_GET_VALUE:
        return served ? answer(arg, channels.Adc_getValue()) : -1;
    case ZEL_ADC_GET_CFG:
        return arg.writeBytes(bytesOfAll(configuredChannels())) ? 0 : -1;
    case ZEL_ADC_GET_CHANNEL_VALUE:
        return onNamedChannel(arg, channelValueCommand);
    case ZEL_ADC_GET_CHANNEL_COUNT:
        return arg.reply(u32{channels.all().size()});
    default:
        return ZEL_FAIL("The cmd %u is invalid", command);
    }
}

int Adc_open(DeviceFile)
{
    const Lock lock(gAdcModule->mutex);
    return gAdcModule->channels.open();
}

int Adc_release(DeviceFile)
{
    const Lock lock(gAdcModule->mutex);
    return gAdcModule->channels.release();
}

constexpr DeviceOps kDeviceOps{.open = Adc_open, .release = Adc_release, .ioctl = Adc_ioctl};

// ---- The proc file ----

// A line for the kernel's log and for the file's next reader. The arguments are evaluated twice.
#define REPORT(LOG, format, ...)                                                                                       \
    (LOG(format __VA_OPT__(, ) __VA_ARGS__), gAdcModule->proc.logMessage(format "\n" __VA_OPT__(, ) __VA_ARGS__))

void reportValue(const AdcChannel &channel, std::optional<u32> value)
{
    REPORT(ZEL_INFO, "adcType = %d", channel.cfg.type);
    REPORT(ZEL_INFO, "adc value = %u", value.value_or(0));
}

void reportChannels(const AdcChannels &channels)
{
    if (channels.all().size() <= 1) {
        const AdcChannel &only = channels.first();
        if (only.cfg.type == ZEL_ADC_TYPE_ADS111X)
            reportValue(only, channels.readAds111x());
        else
            reportValue(only, isUnserved(only) ? std::nullopt : readOnlyChannel(channels));
        return;
    }

    for (const AdcChannel &channel : channels.all()) {
        const std::optional<u32> reading = readInput(channel);
        if (!reading)
            gAdcModule->proc.logMessage("error: VEM_adcGetVolt failed!\n");
        REPORT(ZEL_INFO, "adcId = %d", channel.cfg.adcId);
        reportValue(channel, reading);
    }
}

int reportPath(std::span<const AdcChannel> channels, CommandLine line)
{
    const u32 id = line.decimal().value_or(-1);
    const u32 path = line.decimal().value_or(-1);
    if (id >= channels.size() || path >= gVoltRateArray.size() || channels[id].cfg.type != ZEL_ADC_TYPE_MULTIPLEXED) {
        REPORT(ZEL_INFO, "Invalid parameter adcId[%d] num[%d]", id, path);
        return -1;
    }

    const AdcChannel &channel = channels[id];
    for (u32 bit = 0; bit < channel.pins.size(); ++bit) {
        const u32 level = path >> bit & 1;
        if (!channel.pins[bit].set(level)) {
            REPORT(ZEL_ERROR, "ADC %d set gpio[%d] lev[%d] failed", id, channel.pins[bit].word(), level);
            return -1;
        }
    }
    const std::optional<u32> raw = channel.read();
    if (!raw) {
        REPORT(ZEL_ERROR, "ADC [%d] Get Volt failed", id);
        return -1;
    }

    const u32 atInput = JOQ_divide(u64{*raw} * channel.cfg.reference, kFullScale);
    const u32 hundredths = atInput * gVoltRateArray[path];
    REPORT(ZEL_INFO, "ADC [%d] Get path[%d] raw[0x%08x] Volt[%d.%02d]V", id, path, *raw, hundredths / 100,
           hundredths % 100);
    return 0;
}

int Adc_procOpen(ProcOutput out)
{
    gAdcModule->proc.printMessages(out);
    return 0;
}

int Adc_procWrite(CommandLine line)
{
    const Lock lock(gAdcModule->mutex);
    AdcChannels &channels = gAdcModule->channels;
    gAdcModule->proc.clearMessages();

    switch (line.letter()) {
    case 'o':
        return channels.open();
    case 'r':
        reportChannels(channels);
        return 0;
    case 'd':
        return reportPath(channels.all(), line);
    default:
        REPORT(ZEL_INFO, "Adc_procWrite unkonw cmd!");
        return 0;
    }
}

constexpr ProcOps kProcOps{.read = Adc_procOpen, .write = Adc_procWrite};

}  // namespace

int ZEL_adcInit()
{
    if (!cfgPresent(ModuleId::Adc)) {
        ZEL_WARN("Get adc cfg failed!");
        return 0;
    }

    auto adc = gAdcModule.start();
    if (adc->channels.configure(configuredChannels()) != 0)
        return -1;
    if (!adc->mutex.create())
        return ZEL_FAIL("Create adc mutex failed !");
    if (!adc->device.create("zelAdc", kDeviceOps))
        return ZEL_FAIL("Create ADC dev failed !");
    if (!adc->proc.add(ZEL_drvGetProcHandle(), "zelAdc", kProcOps))
        ZEL_ERROR("JOQ_kProcAddFile error");

    for (const AdcChannel &channel : adc->channels.all())
        ZEL_INFO("ADC init ok, id: %u !", channel.cfg.adcId);
    return adc.commit();
}

int ZEL_adcDeinit()
{
    gAdcModule.reset();
    return 0;
}

}  // namespace zel
