// The AK7755, an audio codec with a DSP: rate, volumes, voice location and its commands of /dev/ACodec.
#include "capture/audio/ak7755.h"
#include "capture/audio/zel_spf.h"
#include "core/proc_root.h"
#include "lib/byte_order.h"

namespace zel {
namespace ak7755 {

constinit ModuleState<State> gAK7755Obj;

namespace {

constexpr u8 kClock1RateMask = 0x07;
constexpr u8 kClock2Run = 1 << 0;
constexpr u8 kInputMic = 0x03;
constexpr u8 kInputLine = 0x05;

constexpr u32 kStartRate = 16000;
constexpr FieldCode kRates[] = {{8000, 0}, {12000, 1}, {16000, 2}, {24000, 3}, {32000, 4}, {48000, 5}, {96000, 6}};

// ---- Rate ----

int setSampleFrequency(u32 rate)
{
    const std::optional<u8> code = codeOf(kRates, rate);
    if (!code)
        return ZEL_FAIL("Do not support sample frequency %d!!!", rate);

    // The clock is restarted also when it did not take the rate.
    State &chip = *gAK7755Obj;
    bool written = chip.port.update(kRegClock2, kClock2Run, 0);
    written &= chip.port.update(kRegClock1, kClock1RateMask, *code);
    written &= chip.port.update(kRegClock2, kClock2Run, kClock2Run);
    chip.sampleRate = written ? std::optional(rate) : std::nullopt;
    return written ? 0 : -1;
}

// Samples are always 16 bits deep.
int AK7755_setFormat(u32 rate)
{
    if (gAK7755Obj->sampleRate == rate) {
        ZEL_INFO("Audio config parameter is same.");
        return 0;
    }
    return setSampleFrequency(rate) == 0 ? 0 : ZEL_FAIL("Failed to set sample frequency!");
}

// ---- Volumes ----

struct Level {
    u8 gain;
    u8 attenuation;
};
constexpr u8 kMute = 0xFF;

// Silence, and then even steps down from the given attenuation.
template <u32 Count>
constexpr std::array<Level, Count> evenLevels(u8 gain, u8 attenuation, u8 step)
{
    std::array<Level, Count> levels{{{gain, kMute}}};
    for (u32 i = 1; i < Count; ++i)
        levels[i] = {gain, static_cast<u8>(attenuation - step * i)};
    return levels;
}

constexpr Level gAK7755MicInVol[] = {
    {0, kMute}, {0, 0x26}, {0, 0x24}, {0, 0x22}, {0, 0x20}, {1, 0x24}, {1, 0x22}, {1, 0x20},
    {1, 0x1E},  {1, 0x1C}, {1, 0x1A}, {2, 0x1E}, {2, 0x1C}, {2, 0x1A}, {3, 0x1E}, {3, 0x1C},
    {3, 0x1A},  {3, 0x18}, {3, 0x16}, {4, 0x1C}, {4, 0x18}, {4, 0x16},
};
constexpr auto gAK7755LineInVol = evenLevels<20>(0, 0x46, 2);
constexpr auto gAK7755LineOutVol = evenLevels<51>(0x0F, 0x3E, 1);

constexpr Level levelOf(std::span<const Level> levels, u32 volume)
{
    return levels[levels.size() * limitVolume(volume) / (ZEL_CODEC_MAX_VOLUME + 1)];
}

// An amplifier, whose gain fills half a register, and the digital volume behind it.
struct Path {
    u8 gainReg;
    u8 gainShift;
    u8 volumeReg;
};
constexpr u8 kGainMask = 0x0F;
constexpr Path kLeftMic{kRegMicGain, 0, kRegLeftAdcVolume};
constexpr Path kRightMic{kRegMicGain, 4, kRegRightAdcVolume};
constexpr Path kLineIn{kRegLineInGain, 4, kRegLineAdcVolume};
constexpr Path kLineOut{kRegLineOutGain, 0, kRegDacVolume};

bool setLevel(const Path &path, Level level)
{
    const Port &port = gAK7755Obj->port;
    const bool gainSet = port.update(path.gainReg, kGainMask << path.gainShift, level.gain << path.gainShift);
    return port.write(path.volumeReg, level.attenuation) && gainSet;
}

int AK7755_setInVol(u32 chanlMask, u32 volume)
{
    bool written = true;
    if ((chanlMask & ZEL_CHANNEL_LEFT) != 0) {
        written &= setLevel(kLeftMic, levelOf(gAK7755MicInVol, volume));
        written &= setLevel(kLineIn, levelOf(gAK7755LineInVol, volume));
    }
    if ((chanlMask & ZEL_CHANNEL_RIGHT) != 0)
        written &= setLevel(kRightMic, levelOf(gAK7755MicInVol, volume));
    return written ? 0 : -1;
}

int setLineOutVolume(u32 volume)
{
    // Volume 1 would round down to silence.
    const Level level = volume == 1 ? gAK7755LineOutVol[1] : levelOf(gAK7755LineOutVol, volume);
    return setLevel(kLineOut, level) ? 0 : ZEL_FAIL("Failed to set Line out volume!");
}

// A mode that uses the DSP comes with its own volumes.
int AK7755_setVolume(CapPlaySel capPlaySel, u32 volume)
{
    if (const u32 mode = gAK7755Obj->workMode; mode != ZEL_CODEC_MODE_NORMAL) {
        ZEL_WARN("[AK7755] workMode = %d, do not support set volume, %d, %d, %d", mode, capPlaySel, ZEL_CHANNEL_BOTH,
                 volume);
        return 0;
    }
    return capPlaySel == kCapture ? AK7755_setInVol(ZEL_CHANNEL_BOTH, volume) : setLineOutVolume(volume);
}

// ---- Voice location ----

constexpr u32 kLocationTries = 3;
constexpr u32 kLocationRetryMs = 10;

// The angle is decimal. While the DSP works it out, its digits read as 0xE.
struct LocationWord {
    u8 hundreds;
    u8 tensAndOnes;
    u8 unused;
    u8 status;

    [[nodiscard]] bool noVoice() const { return (status & 0x0F) != 0; }
    [[nodiscard]] bool busy() const { return hundreds == 0x0E || tensAndOnes == 0xEE; }

    // The DSP's zero lies a quarter turn before the product's.
    [[nodiscard]] s32 direction() const
    {
        const s32 degrees = 100 * hundreds + static_cast<s32>(fromBcd(tensAndOnes)) - 90;
        if (degrees < 0)
            return 10 * (degrees + 360);
        return 10 * (degrees == 360 ? 359 : degrees);
    }
};

// ---- The device ----

int selectInput(u32 inputType)
{
    if (inputType != ZEL_CODEC_INPUT_MIC && inputType != ZEL_CODEC_INPUT_LINE)
        return ZEL_FAIL("inputType %d not support!", inputType);
    if (!gAK7755Obj->port.write(kRegInputSelect, inputType == ZEL_CODEC_INPUT_MIC ? kInputMic : kInputLine))
        return ZEL_FAIL("Failed to config AK7755 registers!");
    return 0;
}

int inVolumeCommand(const CodecIoctlParam &request)
{
    const int result = AK7755_setInVol(request.volume.chanlMask, request.volume.volume);
    return result == 0 ? 0 : ZEL_FAIL("Failed to set Line in volume!");
}

int outVolumeCommand(const CodecIoctlParam &request)
{
    return (request.volume.chanlMask & ZEL_CHANNEL_LEFT) != 0 ? setLineOutVolume(request.volume.volume) : 0;
}

int inputCommand(const CodecIoctlParam &request)
{
    return selectInput(request.inputType) == 0 ? 0 : ZEL_FAIL("Failed to set input channel!");
}

int formatCommand(const CodecIoctlParam &request)
{
    return AK7755_setFormat(request.format.sampleRate) == 0 ? 0 : ZEL_FAIL("Failed to set format!");
}

int workModeCommand(const CodecIoctlParam &request)
{
    return AK7755_WorkModeInit(request.workMode) == 0 ? 0 : ZEL_FAIL("Failed to set codec work mode!");
}

int AK7755_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCodecCopyErrors);
    const Lock lock(gAK7755Obj->mutex);
    switch (command) {
    case ZEL_CODEC_SET_IN_VOLUME:
        return arg.in<CodecIoctlParam>(inVolumeCommand);
    case ZEL_CODEC_SET_OUT_VOLUME:
        return arg.in<CodecIoctlParam>(outVolumeCommand);
    case ZEL_CODEC_SELECT_INPUT:
        return arg.in<CodecIoctlParam>(inputCommand);
    case ZEL_CODEC_GET_LOCATION:
        return arg.out<CodecIoctlParam>([](CodecIoctlParam &answer) { return AK7755_getLocation(answer.location); });
    case ZEL_CODEC_SET_FORMAT:
        return arg.in<CodecIoctlParam>(formatCommand);
    case ZEL_CODEC_SET_WORK_MODE:
        return arg.in<CodecIoctlParam>(workModeCommand);
    case ZEL_CODEC_ENABLE:
        return AK7755_enable() == 0 ? 0 : ZEL_FAIL("Failed to enable ak7755!");
    default:
        return CodecDevice::refuse(command);
    }
}

constexpr DeviceOps kDeviceOps{.ioctl = AK7755_ioctl};

// ---- Start-up ----

int AK7755_codecCreate()
{
    return gAK7755Obj->instances.open(AK7755_openChip) == 0 ? 0 : ZEL_FAIL("Failed to open device!");
}

int startInstance(CapPlaySel capPlaySel, u32 volume, Site site = {})
{
    const Lock lock(gAK7755Obj->mutex);
    if (AK7755_codecCreate() != 0)
        return ZEL_FAIL_AT(site, "AK7755_codecCreate fail");
    if (AK7755_setFormat(kStartRate) != 0)
        ZEL_WARN_AT(site, "AK7755_setFormat fail");
    if (AK7755_setVolume(capPlaySel, volume) != 0)
        ZEL_WARN_AT(site, "AK7755_setVolume fail");
    return 0;
}

int AK7755_codecInit()
{
    if (startInstance(kCapture, ZEL_CODEC_MAX_VOLUME) != 0 || startInstance(kPlayback, 0) != 0)
        return -1;
    return gAK7755Obj->device.create(kDeviceOps);
}

}  // namespace

int AK7755_getLocation(CodecLocation &location)
{
    location = {.direction = -1, .flag = -1};
    for (u32 attempt = 0; attempt < kLocationTries; ++attempt) {
        LocationWord word{};
        if (!gAK7755Obj->port.query(kCommandReadLocation, mutableBytesOf(word)))
            return ZEL_FAIL("get voice location is fail!");
        if (word.noVoice())
            break;
        if (!word.busy()) {
            location = {.direction = word.direction(), .flag = 0};
            break;
        }
        JOQ_msleep(kLocationRetryMs);
    }
    return 0;
}

}  // namespace ak7755

using ak7755::gAK7755Obj;

int ZEL_ak7755Init(u32)
{
    SpfCodecCfg cfg{};
    if (ZEL_spfGetCodecConfig(0, cfg) != 0) {
        ZEL_WARN("Failed to get audio configure!");
        return 0;
    }

    auto chip = gAK7755Obj.start(cfg);
    if (!chip->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (ak7755::AK7755_codecInit() != 0)
        return ZEL_FAIL("Fail to init codec!");
    if (chip->proc.add(ZEL_drvGetProcHandle(), "AK7755", ak7755::kProcOps))
        ZEL_INFO("AK7755 proc Add File ok!");
    else
        ZEL_ERROR("JOQ_kProcAddFile error");
    return chip.commit();
}

int ZEL_ak7755Exit()
{
    if (!gAK7755Obj)
        return 0;
    if (gAK7755Obj->proc.release())
        ZEL_INFO("AK7755 proc Del File ok!");
    else
        ZEL_ERROR("JOQ_kProcDelFile error");
    gAK7755Obj->device.release();
    gAK7755Obj.reset();
    return 0;
}

}  // namespace zel
