// The NAU8822L stereo codec: its two instances and its commands of /dev/ACodec.
#include "capture/audio/nau8822l.h"
#include "capture/audio/zel_spf.h"
#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"

namespace zel {
namespace nau8822l {

constinit ModuleState<State> gNau8822lObj;

namespace {

constexpr u32 kStartVolume = 50;
constexpr u16 kPowerConverters = 0x003;  // left and right, in kRegPower2 the ADCs and in kRegPower3 the DACs

// ---- The device ----

int inVolumeCommand(const CodecIoctlParam &request)
{
    const int result = NAU8822L_setInVol(request.volume.chanlMask, request.volume.volume);
    return result == 0 ? 0 : ZEL_FAIL("Failed to set In vol");
}

int outVolumeCommand(const CodecIoctlParam &request)
{
    return NAU8822L_setOutVol(request.volume) == 0 ? 0 : ZEL_FAIL("Failed to set out vol");
}

int inputCommand(const CodecIoctlParam &request)
{
    return NAU8822L_selectInput(request.inputType) == 0 ? 0 : ZEL_FAIL("Failed to set input");
}

// Only a slave's dividers change. The rate code in kRegSampleRate stays as it is.
int formatCommand(const CodecIoctlParam &request)
{
    if (gNau8822lObj->isMaster())
        return 0;
    return NAU8822L_setSlaveI2SClk(request.format) == 0 ? 0 : ZEL_FAIL("Failed to set format!");
}

int NAU8822L_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCodecCopyErrors);
    const Lock lock(gNau8822lObj->mutex);
    switch (command) {
    case ZEL_CODEC_SET_IN_VOLUME:
        return arg.in<CodecIoctlParam>(inVolumeCommand);
    case ZEL_CODEC_SET_OUT_VOLUME:
        return arg.in<CodecIoctlParam>(outVolumeCommand);
    case ZEL_CODEC_SELECT_INPUT:
        return arg.in<CodecIoctlParam>(inputCommand);
    case ZEL_CODEC_SET_FORMAT:
        return arg.in<CodecIoctlParam>(formatCommand);
    default:
        return CodecDevice::refuse(command);
    }
}

constexpr DeviceOps kDeviceOps{.ioctl = NAU8822L_ioctl};

// ---- The instances ----

int powerConverters(CapPlaySel capPlaySel, bool on, Site site = {})
{
    const Port &port = gNau8822lObj->port;
    const u8 reg = capPlaySel == kCapture ? kRegPower2 : kRegPower3;
    const std::optional<u16> power = port.read(reg);
    if (!power) {
        ZEL_WARN_AT(site, "Failed to read reg 0x%x", reg);
        return -1;
    }
    const u16 value = on ? *power | kPowerConverters : *power & ~kPowerConverters;
    return port.write(reg, value) ? 0 : ZEL_FAIL_AT(site, "Failed to write reg");
}

int NAU8822L_createCodec(CapPlaySel capPlaySel)
{
    State &chip = *gNau8822lObj;
    const Lock lock(chip.mutex);
    ZEL_INFO("NAU8822L_createCodec() create SIL type: %d ============", capPlaySel);
    if (chip.instances.isOpen())
        ZEL_INFO("Codec dev is already opened");
    if (chip.instances.open(NAU8822L_open) != 0)
        return ZEL_FAIL("Failed to open device!");
    ZEL_INFO("NAU8822L_createCodec() create SIL type: %d  ok ", capPlaySel);
    return 0;
}

// Deletes the instances that exist, which powers the chip down.
void NAU8822L_deleteCodec()
{
    State &chip = *gNau8822lObj;
    const Lock lock(chip.mutex);
    if (std::exchange(chip.instances, {}).isOpen())
        NAU8822L_close();
}

int NAU8822L_setVolume(CapPlaySel capPlaySel, u32 volume)
{
    const Lock lock(gNau8822lObj->mutex);
    if (capPlaySel == kCapture)
        return NAU8822L_setInVol(ZEL_CHANNEL_BOTH, volume);
    return NAU8822L_setOutVol({.chanlMask = ZEL_CHANNEL_BOTH, .volume = volume});
}

int NAU8822L_codecInit()
{
    for (const CapPlaySel capPlaySel : {kCapture, kPlayback}) {
        if (NAU8822L_createCodec(capPlaySel) != 0)
            return ZEL_FAIL("NAU8822L_createCodec fail");
        if (NAU8822L_setFormat(capPlaySel, kStartFormat) != 0)
            ZEL_WARN("NAU8822L_setFormat fail");
        if (NAU8822L_setVolume(capPlaySel, kStartVolume) != 0)
            ZEL_WARN("NAU8822L_setVolume fail");
        if (NAU8822L_startCodec(capPlaySel) != 0)
            return ZEL_FAIL("NAU8822L_startCodec fail");
    }
    return gNau8822lObj->device.create(kDeviceOps);
}

}  // namespace

int NAU8822L_startCodec(CapPlaySel capPlaySel)
{
    const Lock lock(gNau8822lObj->mutex);
    ZEL_INFO("NAU8822L_startCodec() codec chnl: %d ===============", capPlaySel);
    if (powerConverters(capPlaySel, true) != 0)
        return -1;
    if (capPlaySel == kPlayback)
        NAU8822L_setInVol(ZEL_CHANNEL_LEFT, gNau8822lObj->inputVolume);  // playback runs even if this fails
    ZEL_INFO("NAU8822L_startCodec() codec chnl: %d ok ", capPlaySel);
    return 0;
}

int NAU8822L_stopCodec(CapPlaySel capPlaySel)
{
    const Lock lock(gNau8822lObj->mutex);
    ZEL_INFO("NAU8822L_stopCodec() codec chnl: %d ===============", capPlaySel);
    return powerConverters(capPlaySel, false);
}

}  // namespace nau8822l

using namespace nau8822l;

int ZEL_nau8822lInit(u32)
{
    ZEL_INFO("ZEL_nau8822lInit ===========");
    const auto *cfg = cfgRecord<ZEL_SpfCfg>(ModuleId::Audio);
    if (!cfg) {
        ZEL_WARN("Failed to get audio configure!");
        return 0;
    }

    auto chip = gNau8822lObj.start(*cfg);
    if (!chip->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (NAU8822L_codecInit() != 0) {
        NAU8822L_deleteCodec();
        return ZEL_FAIL("NAU8822L_codecInit fail");
    }
    if (!chip->proc.add(ZEL_drvGetProcHandle(), "aud", kProcOps))
        ZEL_ERROR("Failed to create proc entry aud");
    ZEL_INFO("Init audio codec nau8822l Successed!");
    return chip.commit();
}

int ZEL_nau8822lExit()
{
    if (!gNau8822lObj)
        return 0;
    gNau8822lObj->proc.release();
    gNau8822lObj->device.release();
    for (const CapPlaySel capPlaySel : {kPlayback, kCapture}) {
        if (NAU8822L_stopCodec(capPlaySel) != 0)
            ZEL_ERROR("NAU8822L_codecStop fail");
    }
    NAU8822L_deleteCodec();
    gNau8822lObj.reset();
    return 0;
}

}  // namespace zel
