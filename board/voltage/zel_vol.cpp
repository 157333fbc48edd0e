// /dev/zelVol: measures the supply, and keeps the modems off on a board that starts with too little of it.
#include "board/voltage/zel_vol.h"

#include <zel/mcu.h>
#include <zel/modem.h>

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "core/proc_root.h"
#include "lib/adc.h"
#include "lib/char_device.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "lib/proc_file.h"
#include "lib/thread.h"

namespace zel {
namespace {

constexpr u32 kAdcRate = 1000;
constexpr u32 kAdcStartSetting = 1;
constexpr u32 kAdcBottom = 0;
constexpr u32 kAdcTop = 0xFFFFFFFF;
constexpr u32 kAdcSettleMs = 5;
constexpr u32 kCheckPeriodMs = 60'000;
constexpr CopyErrors kCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

struct Vol {
    ZEL_VolCfg cfg;
    u32 modemCount = 0;
    bool isLow = false;  // at the last check for the modems
    Mutex mutex;         // guards the ADC and its opens
    Adc adc;
    OpenCount opens;
    CharDevice device;
    AnnouncedProcFile proc;
    Thread supervisor;
};
constinit ModuleState<Vol> gVolModule;

// Under the mutex.
std::optional<u32> Vol_getValue(const Vol &vol)
{
    if (vol.cfg.source == ZEL_VOL_FROM_MCU) {
        if (u32 value = 0; MCU_getAdcVavlue(&value) == 0)
            return value;
        ZEL_ERROR("MCU AD Get Volt failed");
        return std::nullopt;
    }
    const std::optional<u32> value = vol.adc.read();
    if (!value)
        ZEL_ERROR("AD %d Get Volt failed", vol.cfg.adcId);
    return value;
}

u32 measure(const Vol &vol)
{
    const Lock lock(vol.mutex);
    const std::optional<u32> value = Vol_getValue(vol);
    if (!value)
        ZEL_ERROR("Vol_getValue fail");
    return value.value_or(0);
}

u32 measureState(const Vol &vol)
{
    const u32 value = measure(vol);
    u32 state = ZEL_VOL_NORMAL;
    if (value < vol.cfg.lowThreshold)
        state = ZEL_VOL_LOW;
    else if (value > vol.cfg.highThreshold)
        state = ZEL_VOL_HIGH;
    ZEL_INFO("volParams value = 0x%x, state=%d", value, state);
    return state;
}

int Vol_getValueState()
{
    const auto vol = gVolModule.use();
    return vol ? static_cast<int>(measureState(*vol)) : ZEL_VOL_NORMAL;
}

// ---- The device and the proc file ----

int startAdc(Vol &vol)
{
    const u32 id = vol.cfg.adcId;
    if (id > ZEL_VOL_LAST_ADC)
        return ZEL_FAIL(" Adc devId %d  invalide", id);
    Adc adc;
    if (!adc.create({id, {kAdcRate, 0, 0, kAdcBottom, kAdcTop}}))
        return ZEL_FAIL("Create Adc dev %d  Failed", id);
    if (!adc.start(kAdcStartSetting))
        return ZEL_FAIL("ADC %d Start failed", id);
    vol.adc = std::move(adc);
    return 0;
}

// An open by the driver itself lasts until the unload.
int Vol_Open()
{
    Vol &vol = *gVolModule;
    const Lock lock(vol.mutex);
    return vol.opens.open([&vol] { return startAdc(vol); });
}

int Vol_Release(DeviceFile)
{
    Vol &vol = *gVolModule;
    const Lock lock(vol.mutex);
    if (!vol.opens.release())
        return 0;
    int result = vol.adc.stop() ? 0 : ZEL_FAIL("ADC %d Stop failed", vol.cfg.adcId);
    if (!vol.adc.release())
        result = ZEL_FAIL("Delete Vol dev %d  Failed", vol.cfg.adcId);
    ZEL_INFO(" Vol_release ");
    return result;
}

int Vol_Ioctl(DeviceFile, u32 command, UserPtr address)
{
    if (address.isNull())
        return ZEL_FAIL("%s", kCopyErrors.fromUser);
    const IoctlArg argument(address, kCopyErrors);
    switch (command) {
    case ZEL_VOL_GET_VALUE:
        return argument.reply(VolReading{.value = measure(*gVolModule)});
    case ZEL_VOL_GET_STATE:
        return argument.reply(VolReading{.value = measureState(*gVolModule)});
    case ZEL_VOL_GET_CFG:
        return argument.reply(gVolModule->cfg);
    default:
        return ZEL_FAIL("The cmd %u is invalid ", command);
    }
}

constexpr DeviceOps gVolCdevOps{
    .open = [](DeviceFile) { return Vol_Open(); }, .release = Vol_Release, .ioctl = Vol_Ioctl};

int Vol_procRead(ProcOutput) { return 0; }

int Vol_procWrite(CommandLine line)
{
    const char command = line.letter();
    if (command == 'o')
        return Vol_Open();
    if (command == 'r')
        ZEL_INFO("vol value = %u", measure(*gVolModule));
    else
        ZEL_INFO("Adc_procWrite unkonw cmd!");
    return 0;
}

constexpr ProcOps kProcOps{.read = Vol_procRead, .write = Vol_procWrite};

// ---- The modems ----

int Vol_3gPowerSet(Vol &vol)
{
    const u32 state = measureState(vol);
    vol.isLow = state == ZEL_VOL_LOW;
    if (vol.isLow)
        ZEL_WARN("The power is low, 3g is off");
    else if (state == ZEL_VOL_HIGH)
        ZEL_WARN("The power is high");
    else
        ZEL_INFO("The power is normal");

    ModemPowerParam request{.cmd = vol.isLow ? ZEL_MODEM_POWER_OFF : ZEL_MODEM_POWER_ON};
    for (; request.index < vol.modemCount; ++request.index) {
        if (ZEL_miscGetCbParams().Op3gPowerOnOff(request) != 0)
            return ZEL_FAIL("set  ZEL_3gPowerOnOff  failed! ");
    }
    return 0;
}

void checkAfter(u32 delayMs, Vol &vol)
{
    JOQ_msleep(delayMs);
    if (!JOQ_thrShouldStop() && Vol_3gPowerSet(vol) != 0)
        ZEL_WARN("Vol_3gPowerSet fail");
}

// Once the supply has recovered, the modems are left to the applications.
void Vol_3gPowerThead(Vol &vol)
{
    while (vol.isLow && !JOQ_thrShouldStop())
        checkAfter(kCheckPeriodMs, vol);
    ZEL_INFO("Exit thread");
}

void Vol_3gPowerInit(Vol &vol)
{
    if (!ZEL_miscGetCbParams().Op3gPowerOnOff) {
        ZEL_INFO("NO 3G module");
        return;
    }
    const auto *modems = cfgRecord<ZEL_3gCfg>(ModuleId::Modem);
    if (!modems) {
        ZEL_WARN("%s", cfgPresent(ModuleId::Modem) ? "this device does not have 3g cfg !!" : "Get 3g cfg failed !");
        return;
    }
    if (modems->supervisedCount > ZEL_MODEM_MAX_SUPERVISED) {
        ZEL_ERROR("3g num is too large");
        return;
    }
    if (modems->voltageControl != 1)
        return;

    vol.modemCount = modems->supervisedCount;
    if (Vol_Open() != 0)
        ZEL_WARN("Vol_Open fail");
    checkAfter(kAdcSettleMs, vol);
    if (vol.isLow && !vol.supervisor.start("zelVol", callback<Vol_3gPowerThead>(vol)))
        ZEL_WARN("Vol_3gPowerThrCreat fail");
}

}  // namespace

int ZEL_volInit()
{
    ZEL_miscGetCbParams().OpGetVolState = Vol_getValueState;
    const auto *cfg = cfgRecord<ZEL_VolCfg>(ModuleId::Vol);
    if (!cfg) {
        ZEL_WARN("Get adc cfg failed!");
        return 0;
    }

    auto vol = gVolModule.start(ZEL_VolCfg{.adcId = cfg->adcId,
                                           .adcSettings = {kAdcRate, kAdcStartSetting, kAdcBottom, kAdcTop},
                                           .lowThreshold = cfg->lowThreshold,
                                           .highThreshold = cfg->highThreshold,
                                           .source = cfg->source});
    if (!vol->mutex.create())
        return ZEL_FAIL("Create adc mutex failed !");
    if (!vol->device.create("zelVol", gVolCdevOps))
        return ZEL_FAIL("Create ADC dev failed !");
    vol->proc.add(ZEL_drvGetProcHandle(), "zelVol", kProcOps);

    vol.commit();  // the modems ask for the state when they are switched
    Vol_3gPowerInit(*vol);
    ZEL_INFO("ADC VOL init ok, id: %u !", cfg->adcId);
    return 0;
}

int ZEL_volDeinit()
{
    // First, or its last check would find the state withdrawn and could switch the modems on.
    if (gVolModule)
        gVolModule->supervisor.release();
    gVolModule.reset();
    return 0;
}

}  // namespace zel
