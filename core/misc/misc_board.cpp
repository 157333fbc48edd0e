// The misc commands that answer from the configuration, and the two that drive a pin which belongs to no module.
#include <zel/audio.h>
#include <zel/beep.h>
#include <zel/eeprom.h>
#include <zel/key.h>
#include <zel/led.h>
#include <zel/mcu.h>
#include <zel/power.h>
#include <zel/touchpanel.h>

#include "core/boardinfo/zel_faceBoard.h"
#include "core/cfg/zel_binEntries.h"
#include "core/misc/misc_handlers.h"
#include "core/partition/zel_partition.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/memory.h"

namespace zel::misc {
namespace {

template <Record T>
T firstOrZero(ModuleId id)
{
    const T *first = cfgRecord<T>(id);
    return first ? *first : T{};
}

const u32 *lensMotorValue(const ZEL_MotorCfg &motor)
{
    switch (motor.type) {
    case MotorType::Focus:
        return &motor.settings.lensValue;
    case MotorType::Third:
        return &motor.settings.thirdLensValue;
    case MotorType::FocusAndPtz:
        return motor.focusAndPtz.focus ? &motor.focusAndPtz.focus->lensValue : nullptr;
    default:
        return nullptr;
    }
}

u32 countTouchKeys(std::span<const ZEL_KeyCfg> keys)
{
    u32 count = 0;
    for (const ZEL_KeyCfg &key : untilEndMark(keys, [](const ZEL_KeyCfg &key) { return key.type == ZEL_KEY_END; })) {
        if (key.type == ZEL_KEY_TOUCH)
            ++count;
        else if (key.type > ZEL_KEY_END)
            ZEL_WARN_AT(kMiscIoctl, "Unknown  KeyType has been registered!");
    }
    return count;
}

// These two fail only when the board has the part and its module does not run.

bool describeTouchKeys(InputVersionInfo &info)
{
    const auto keys = cfgEntries<ZEL_KeyCfg>(ModuleId::Key);
    if (keys.empty())
        ZEL_WARN_AT(kMiscIoctl, "Get pKeyCfg cfg failed!");
    info.touchKeyCount = countTouchKeys(keys);
    if (info.touchKeyCount == 0)
        return true;

    const auto getVersion = ZEL_miscGetCbParams().OptouchKey_getVersion;
    if (getVersion && getVersion(std::span(info.touchKeyVersion)) != 0)
        ZEL_ERROR_AT(kMiscIoctl, "OptouchKey_getVersion!");
    return getVersion != nullptr;
}

bool describeTouchChips(InputVersionInfo &info)
{
    const auto chips = cfgEntries<ZEL_TouchpanelCfg>(ModuleId::Touchpanel);
    if (chips.empty()) {
        ZEL_WARN_AT(kMiscIoctl, "Get touchpanel cfg failed!");
        return true;
    }
    info.touchChipCount =
        untilEndMark(chips, [](const ZEL_TouchpanelCfg &chip) { return chip.chipId == ZEL_TOUCH_CHIP_END; }).size();

    const auto getVersions = ZEL_miscGetCbParams().OpTouch_getVersion;
    if (getVersions && getVersions(std::span(info.touchChipVersions)) != 0)
        ZEL_ERROR_AT(kMiscIoctl, "OpTouch_getVersion_fail!");
    return getVersions != nullptr;
}

}  // namespace

int getPartitions(const MiscCall &call)
{
    Box<PartitionTable> table;
    if (!table.create())
        return ZEL_FAIL_AT(kMiscIoctl, "Fail to malloc memory!");
    return call.ask(*table, ZEL_PartionInfoGet, *table);
}

int getLedAbilities(const MiscCall &call)
{
    const auto configured = cfgEntries<ZEL_LedCfgEx>(ModuleId::LedEx);
    if (configured.empty())
        return call.absent();

    ZEL_FaceBoardCfg caps;
    ZEL_faceBoardCapsRead(caps);
    const auto leds = atMost(configured, std::max<s8>(caps.ledExCnt, 0));
    if (leds.empty())
        return 0;

    Buffer<LedAbility> abilities;
    if (!abilities.allocate(leds.size()))
        return ZEL_FAIL_AT(kMiscIoctl, "JOQ_memCalloc pLedAbility Failed!");
    std::ranges::transform(leds, abilities.begin(), [](const ZEL_LedCfgEx &led) {
        LedAbility ability{.number = led.number, .type = led.type};
        std::ranges::copy(led.settings, ability.settings);
        return ability;
    });
    return call.replyBytes(bytesOfAll(abilities.span()));
}

int getLensMotorValue(const MiscCall &call)
{
    const auto *motor = cfgRecord<ZEL_MotorCfg>(ModuleId::Motor);
    if (!motor)
        return call.absent();
    const u32 *value = lensMotorValue(*motor);
    return value ? call.reply(*value) : -1;
}

// A board without a buzzer fails the command, and answers it all the same.
int getBeepCaps(const MiscCall &call)
{
    const BeepCaps caps{.present = ZEL_miscGetCbParams().OpSetBeep != nullptr,
                        .kind = firstOrZero<ZEL_BeepCfg>(ModuleId::Beep).kind};
    const int result = call.reply(caps);
    return caps.present ? result : call.absent();
}

int getWifiCollect(const MiscCall &call)
{
    if (!cfgPresent(ModuleId::WifiCollect))
        call.logAbsence();
    return call.reply(firstOrZero<u32>(ModuleId::WifiCollect));
}

int hasMcuShutdown(const MiscCall &call)
{
    const auto *shutDown = cfgRecord<ZEL_ShutDownCfg>(ModuleId::ShutDown);
    return shutDown ? call.reply(u8{shutDown->type == ZEL_SHUTDOWN_BY_MCU}) : call.absent();
}

// The entries of the first two kinds share one line.
int getPstnLines(const MiscCall &call)
{
    const auto configured = cfgEntries<ZEL_PstnCfg>(ModuleId::Pstn);
    if (configured.empty())
        call.logAbsence();

    const auto entries = untilEndMark(configured, [](const ZEL_PstnCfg &entry) { return entry.kind == ZEL_PSTN_END; });
    const u32 ownLines = std::ranges::count_if(
        entries, [](const ZEL_PstnCfg &entry) { return entry.kind >= ZEL_PSTN_FIRST_OWN_LINE_KIND; });
    return call.reply(ownLines < entries.size() ? ownLines + 1 : ownLines);
}

int getDevCfgInfo(const MiscCall &call)
{
    return call.reply(DevCfgSummary{.value = firstOrZero<ZEL_DevCfgInfo>(ModuleId::DevCfgInfo).value});
}

int hasWirelessMcu(const MiscCall &call)
{
    const auto *mcu = cfgRecord<McuInterfaceCfg>(ModuleId::Mcu);
    return mcu ? call.reply(u8{mcu->uart.wireless == ZEL_MCU_WIRELESS}) : call.absent();
}

int getEepromSummary(const MiscCall &call)
{
    if (!cfgPresent(ModuleId::Eeprom))
        return call.absent();

    const auto eeproms = cfgEntries<ZEL_EepromCfg>(ModuleId::Eeprom);
    EepromSummary summary{.count = eeproms.size()};
    if (!eeproms.empty())
        std::ranges::copy(eeproms.back().summary, summary.lastEntryWords);
    return call.reply(summary);
}

int getInputVersions(const MiscCall &call)
{
    InputVersionInfo info{};
    if (!describeTouchKeys(info) || !describeTouchChips(info))
        return call.absent();

    info.hasFingerprint = cfgPresent(ModuleId::Finger);
    if (!info.hasFingerprint)
        ZEL_WARN_AT(kMiscIoctl, "Get ZEL_MODULE_FINGER cfg failed!");
    ZEL_INFO("Get version info!");
    return call.reply(info);
}

int setMicBias(const MiscCall &call)
{
    const auto *audio = cfgRecord<ZEL_SpfCfg>(ModuleId::Audio);
    if (!audio)
        return call.absent();
    u32 on = 0;
    if (!call.read(on))
        return -1;

    const Gpio bias(audio->micInBiasVolGpio);
    if (!bias.present()) {
        ZEL_INFO("micInBiasVolGpio is invalid !");
        return 0;
    }
    return bias.setActive(on != 0, audio->micInBiasVolLevel) ? 0 : -1;
}

// A pin that a module holds is driven too, and stays that module's.
int driveGpio(const MiscCall &call)
{
    GpioDriveParam request;
    if (!call.read(request))
        return -1;

    Pin pin;
    if (!pin.claimOutput(Gpio(request.gpio & VEM_GPIO_PIN_MASK)))
        ZEL_WARN_AT(kMiscIoctl, "VEM_gpioGetPin failed!");
    const bool driven = pin.set(request.level);
    if (!driven)
        ZEL_WARN_AT(kMiscIoctl, "VEM_gpioSetLevel failed!");
    const bool released = pin.release();
    if (!released)
        ZEL_WARN_AT(kMiscIoctl, "VEM_gpioPutPin failed!");
    return driven && released ? 0 : -1;
}

}  // namespace zel::misc
