// The NAU8822L's volumes and inputs.
#include "capture/audio/nau8822l.h"

namespace zel::nau8822l {
namespace {

constexpr u16 kUpdate = 1 << 8;  // a volume or gain takes effect with this bit
constexpr s32 kZeroDb = 0xFF;    // volumes fall from here in half decibels
constexpr u16 kFullVolume = kUpdate | kZeroDb;
constexpr u16 kPgaMuted = kUpdate | 1 << 6;

constexpr u16 kBoostLine0Db = 0x050;
constexpr u16 kBoostLine3Db = 0x060;
constexpr u16 kBoostLine6Db = 0x070;
constexpr u16 kBoostAux0Db = 0x005;

// An entry for every ten steps of volume.
constexpr u16 gNau8822lDacVol[] = {0x1AF, 0x1B7, 0x1BF, 0x1C7, 0x1CF, 0x1D7, 0x1DF, 0x1E7, 0x1EF, 0x1F7, 0x1FF};
constexpr u16 gNau8822lPgaGain[] = {0x110, 0x115, 0x11A, 0x11F, 0x124, 0x129, 0x12E, 0x133, 0x138, 0x13D, 0x13F};
// One for every four, up to the volume at which the boost takes over.
constexpr u16 gNau8822lPgaGain_Line[] = {0x1AF, 0x1B3, 0x1B7, 0x1BB, 0x1BF, 0x1C3, 0x1C7, 0x1CB, 0x1CF, 0x1D3, 0x1D7,
                                         0x1DB, 0x1DF, 0x1E3, 0x1E7, 0x1EB, 0x1EF, 0x1F3, 0x1F7, 0x1FB, 0x1FF};
constexpr u32 kLastUnboostedVolume = 80;
constexpr u32 kLast3DbVolume = 90;

// The record says whether the right channel is written too; the request has no say.
bool writeInputs(u8 leftReg, u16 value)
{
    const State &chip = *gNau8822lObj;
    const u32 ofInput = chip.inputType == ZEL_SPF_INPUT_MIC ? chip.cfg.micChannelMask : chip.cfg.lineChannelMask;
    const bool stereo = ((chip.cfg.inputChannelMask | ofInput) & ZEL_CHANNEL_RIGHT) != 0;
    return chip.port.write(leftReg, value) && (!stereo || chip.port.write(leftReg + 1, value));
}

constexpr u16 lineBoost(u32 volume)
{
    if (volume <= kLastUnboostedVolume)
        return kBoostLine0Db;
    return volume <= kLast3DbVolume ? kBoostLine3Db : kBoostLine6Db;
}

int NAU8822L_setLineInVol(u32 volume)
{
    ZEL_INFO("NAU8822L_setLineInVol");
    if (volume != 0 && !writeInputs(kRegLeftBoost, lineBoost(volume)))
        return ZEL_FAIL("Failed to set line cap volume!");
    const u16 adcVolume = volume == 0 ? 0 : gNau8822lPgaGain_Line[std::min(volume, kLastUnboostedVolume) / 4];
    return writeInputs(kRegLeftAdcVolume, adcVolume) ? 0 : ZEL_FAIL("Failed to set line cap volume1!");
}

int NAU8822L_setMicInVol(u32 volume)
{
    ZEL_INFO("NAU8822L_setMicInVol()==========");
    if (!writeInputs(kRegLeftPgaGain, volume == 0 ? kPgaMuted : gNau8822lPgaGain[volume / 10]))
        return ZEL_FAIL("Failed to set mic cap volume!");
    return writeInputs(kRegLeftAdcVolume, kFullVolume) ? 0 : ZEL_FAIL("Failed to set mic cap volume1!");
}

constexpr u16 dacValue(s32 volume, s32 minDb, s32 maxDb)
{
    if (volume == 0)
        return kUpdate;
    if (minDb > 0 || (minDb == 0 && maxDb == 0))
        return gNau8822lDacVol[volume / 10];
    return kUpdate | std::clamp(kZeroDb + 2 * minDb + volume * (maxDb - minDb) / 50, 0, kZeroDb);
}

int selectMic(State &chip)
{
    const u16 inputs = chip.hasRightMic() ? kInputLeftMic | kInputRightMic : kInputLeftMic;
    if (!chip.port.writeAll({{kRegLeftBoost, 0}, {kRegRightBoost, 0}, {kRegInput, inputs}}))
        return ZEL_FAIL("fail to set MIC in chanl1");
    chip.inputType = ZEL_SPF_INPUT_MIC;
    return 0;
}

int selectLine(State &chip)
{
    if (!chip.port.writeAll({{kRegInput, 0}, {kRegLeftBoost, kBoostLine6Db}}) ||
        (chip.cfg.inputChannelMask == ZEL_CHANNEL_BOTH && !chip.port.write(kRegRightBoost, kBoostLine6Db)))
        return ZEL_FAIL("fail to set Line in chanl1");
    chip.inputType = ZEL_SPF_INPUT_LINE;
    return 0;
}

int selectLeftAux(const State &chip)
{
    if (chip.inputType != ZEL_SPF_INPUT_MIC)
        return 0;
    if (!chip.port.write(kRegInput, kInputRightMic))
        ZEL_ERROR("fail to set mute left input chn");
    return chip.port.write(kRegLeftBoost, kBoostAux0Db) ? 0 : ZEL_FAIL("fail to set open left auxin input chn");
}

int restoreVolume(const State &chip)
{
    const int result = NAU8822L_setInVol(ZEL_CHANNEL_LEFT, chip.inputVolume);
    if (result != 0)
        ZEL_WARN("fail to set vol");
    return result;
}

}  // namespace

int NAU8822L_setInVol(u32 chanlMask, u32 volume)
{
    State &chip = *gNau8822lObj;
    if (chanlMask == ZEL_CHANNEL_RIGHT) {
        ZEL_INFO("ignore CHANNEL_RIGHT(chanlMask=%d, vol=%d)", chanlMask, volume);
        return 0;
    }
    if (chip.inputType != ZEL_SPF_INPUT_LINE && chip.inputType != ZEL_SPF_INPUT_MIC)
        return ZEL_FAIL("Unknow input tpye %d", chip.inputType);

    volume = limitVolume(volume);
    const int result =
        chip.inputType == ZEL_SPF_INPUT_MIC ? NAU8822L_setMicInVol(volume) : NAU8822L_setLineInVol(volume);
    if (result == 0 && (chanlMask & ZEL_CHANNEL_LEFT) != 0)
        chip.inputVolume = volume;
    return result;
}

int NAU8822L_setOutVol(const CodecVolume &request)
{
    constexpr std::pair<u32, u8> kOutputs[] = {{ZEL_CHANNEL_LEFT, kRegLeftDacVolume},
                                               {ZEL_CHANNEL_RIGHT, kRegRightDacVolume}};
    const u32 volume = limitVolume(request.volume);
    const s32 maxDb = std::min<s32>(request.maxDb, 0);
    const u16 value = dacValue(volume, request.minDb, maxDb);

    for (const auto &[channel, reg] : kOutputs) {
        if ((request.chanlMask & channel) == 0)
            continue;
        if (!gNau8822lObj->port.write(reg, value))
            return ZEL_FAIL("Fail to write register %d", reg);
        ZEL_INFO("chanlMask is %d ;volume is %d ;dataVal is %d; minDb is %d ; maxDb is %d", request.chanlMask, volume,
                 value, request.minDb, maxDb);
    }
    return 0;
}

int NAU8822L_selectInput(u32 inputType)
{
    State &chip = *gNau8822lObj;
    switch (inputType) {
    case ZEL_CODEC_INPUT_MIC:
        return selectMic(chip);
    case ZEL_CODEC_INPUT_LINE:
        return selectLine(chip);
    case ZEL_CODEC_INPUT_RESTORE_VOLUME:
        return restoreVolume(chip);
    case ZEL_CODEC_INPUT_LEFT_AUX:
        return selectLeftAux(chip);
    case ZEL_CODEC_INPUT_LEFT_MIC:
        return chip.port.write(kRegInput, kInputLeftMic) ? 0 : ZEL_FAIL("fail to set open left mic input chn");
    case ZEL_CODEC_INPUT_RIGHT_MIC:
        return chip.port.write(kRegInput, kInputRightMic) ? 0 : ZEL_FAIL("fail to set open right mic input chn");
    default:
        return 0;  // an unknown code is no error
    }
}

}  // namespace zel::nau8822l
