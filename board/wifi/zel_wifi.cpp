// The Wi-Fi module's power, and its WPS key.
#include "board/wifi/zel_wifi.h"

#include <zel/key.h>
#include <zel/reset.h>

#include <tuple>

#include "board/wifi/usb_adapter.h"
#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/thread.h"
#include "optics/dac/zel_dac.h"

namespace zel {
namespace {

constexpr u32 kPowerOffMs = 3000;

// Nothing in it changes after the Init, so there is no lock.
struct Wifi {
    ZEL_WifiCfg cfg{};
    bool isWpsResetComm = false;
    Pin wpsKey;
    Pin power;
    Thread powerOn;
};
constinit ModuleState<Wifi> gWifiObj;

int ZEL_wifiGetWpsKeyState(WpsKeyState &key)
{
    const auto wifi = gWifiObj.use();
    if (!wifi)
        return -1;
    key.isWpsResetComm = wifi->isWpsResetComm;
    key.state = 0;
    const Gpio gpio(wifi->cfg.wpsGpio);
    if (!gpio.present() || wifi->cfg.hasWps == 0)
        return 0;

    const std::optional<u32> level = gpio.level();
    if (!level)
        return ZEL_FAIL("get wpsKeyState  failed!");
    key.state = wifi->cfg.wpsKeyLevel == 0 ? *level : inverse(*level);
    return 0;
}

bool drivePower(const Pin &power, u32 level)
{
    const bool driven = power.set(level);
    if (!driven)
        ZEL_ERROR("set wifi power gpio to level %d failed!!", level);
    return driven;
}

void ZEL_wifiPwrOnThr(Wifi &wifi)
{
    const u32 level = wifi.cfg.powerOnLevel;
    if (!drivePower(wifi.power, inverse(level)))
        return;
    JOQ_msleep(kPowerOffMs);
    if (drivePower(wifi.power, level))
        ZEL_INFO("wifi module power on through set gpio %u to level %u", wifi.power.pin(), level);
}

void ZEL_wifiPowerOn(Wifi &wifi)
{
    const Gpio gpio(wifi.cfg.on.pins.powerGpioCfg);
    if (!gpio.present())
        return;
    std::ignore = wifi.power.claimOutput(gpio);  // it can be driven without
    if (!wifi.powerOn.start("zelWifiPwrOn", callback<ZEL_wifiPwrOnThr>(wifi)))
        ZEL_ERROR("wifi thread create failed!");
}

bool isKeyPin(u32 gpio)
{
    for (const ZEL_KeyCfg &key : cfgEntries<ZEL_KeyCfg>(ModuleId::Key)) {
        if ((key.type != ZEL_KEY_GPIO && key.type != ZEL_KEY_SCAN_GPIO) || key.item.gpio == VEM_GPIO_NONE)
            return false;
        if (key.item.gpio == gpio)
            return true;
    }
    return false;
}

// A pin that is shared is claimed by its other user.
void setUpWpsKey(Wifi &wifi, const ZEL_RstStateCfg *button)
{
    if (!cfgPresent(ModuleId::Key))
        ZEL_VERBOSE("Dev has No shutDown Cfg!");
    if (const Gpio gpio(wifi.cfg.wpsGpio); gpio.present()) {
        wifi.isWpsResetComm = isKeyPin(gpio.word()) || (button && button->gpio == gpio.word());
        if (wifi.isWpsResetComm)
            return;
        if (!wifi.wpsKey.claimInput(gpio))
            ZEL_ERROR("VEM_gpioGetPin:%d failed!!", gpio.word());
    }
    ZEL_DETAIL("isWpsResetComm: %x  !", wifi.isWpsResetComm);
}

void logPins(const ZEL_WifiCfg &cfg, const ZEL_RstStateCfg *button)
{
    const auto log = [](const char *name, int value) { ZEL_INFO("           %s = %d ", name, value); };
    ZEL_INFO("Wifi init: powerGpioCfg = %d ", cfg.on.pins.powerGpioCfg);
    log("irqGpioCfg", cfg.on.pins.irqGpioCfg);
    log("enGpioCfg", cfg.on.pins.enGpioCfg);
    log("intGpio", cfg.on.pins.intGpio);
    log("resetGpio", cfg.on.pins.resetGpio);
    log("hasWps", cfg.hasWps);
    log("wpsGpio", cfg.wpsGpio);
    log("sdioHostId", cfg.sdioHostId);
    if (button)
        log("resetDefaultGpio", button->gpio);
    log("wpsKeyLevel", cfg.wpsKeyLevel);
}

void logPorts(const ZEL_WifiExCfg &cfg)
{
    ZEL_INFO("Wifi_Ex init");
    for (const ZEL_WifiPortCfg &port : atMost(cfg.ports, cfg.portCount)) {
        if (port.ctrMode != ZEL_WIFI_CTR_SUPPORTED) {
            ZEL_ERROR("Wifi ctrMode NA.");
            continue;
        }
        ZEL_INFO("Wifi port %d ", port.port);
        ZEL_INFO("Wifi init: powerGpioCfg = %d ", port.powerGpioCfg);
        ZEL_INFO("\t         resetGpio = %d ", port.resetGpio);
    }
}

void setUp(Wifi &wifi)
{
    const auto *extended = cfgRecord<ZEL_WifiExCfg>(ModuleId::WifiEx);
    const auto *cfg = cfgRecord<ZEL_WifiCfg>(ModuleId::Wifi);
    if (!extended && !cfg) {
        ZEL_WARN("%s", cfgPresent(ModuleId::Wifi) ? "this device does not  have wifi cfg !!" : "Get wifi cfg failed !");
        return;
    }
    const auto *button = cfgRecord<ZEL_RstStateCfg>(ModuleId::ResetState);
    if (!button)
        ZEL_INFO("Get reset state cfg failed !");
    if (extended) {
        logPorts(*extended);
        return;
    }

    wifi.cfg = *cfg;
    if (cfg->kind != ZEL_WIFI_ON_PINS) {
        ZEL_INFO("Wifi get Cfg success.");
        return;
    }
    logPins(*cfg, button);
    ZEL_wifiPowerOn(wifi);
    setUpWpsKey(wifi, button);
}

bool switchPort(const ZEL_WifiCfg &cfg, u32 bus, bool on)
{
    const auto &usb = cfg.on.usb;
    const u32 value = on == (usb.polarities[bus - 1] != 0) ? kDacFullScale : 0;
    return ZEL_dacOutput(usb.dacChip, {usb.dacChannels[bus - 1], value}) == 0;
}

}  // namespace

extern "C" int ZEL_wifiGetCfg(ZEL_WifiCfg *cfg)
{
    if (!cfg)
        return ZEL_FAIL("para wifiCfg is Null");
    const auto wifi = gWifiObj.use();
    *cfg = wifi ? wifi->cfg : ZEL_WifiCfg{};
    return 0;
}

extern "C" int ZEL_wifiResetState(u32 milliseconds)
{
    const u32 bus = findWifiAdapterBus().value_or(0);
    const auto wifi = gWifiObj.use();
    if (!wifi || wifi->cfg.kind != ZEL_WIFI_ON_USB || bus < 1 || bus > ZEL_WIFI_USB_BUSES)
        return -1;

    int result = 0;
    if (!switchPort(wifi->cfg, bus, false))
        result = ZEL_FAIL("Fail to set USB%d Power down.", bus);
    JOQ_msleep(milliseconds);
    if (!switchPort(wifi->cfg, bus, true))
        result = ZEL_FAIL("Fail to set USB%d Power up.", bus);
    if (result == 0)
        ZEL_INFO("Reset Usb%d Port success.", bus);
    return result;
}

int ZEL_wifiInit()
{
    ZEL_miscGetCbParams().OpGetWpsKeyState = ZEL_wifiGetWpsKeyState;
    auto wifi = gWifiObj.start();
    setUp(*wifi);
    return wifi.commit();
}

int ZEL_wifiExit()
{
    if (!gWifiObj)
        return 0;
    Pin &key = gWifiObj->wpsKey;
    const int result = key.release() ? 0 : ZEL_FAIL("VEM_gpioPutPin:%d failed!!", key.word());
    gWifiObj.reset();
    return result;
}

}  // namespace zel
