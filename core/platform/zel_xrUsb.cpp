// The pins of a USB serial bridge: passed on to other kernel modules, and driven by hand through the proc file "xrUsb".
#include "core/platform/zel_xrUsb.h"

#include <zel/platform.h>

#include "core/proc_root.h"
#include "lib/module_state.h"
#include "lib/outside_symbol.h"
#include "lib/proc_file.h"

namespace zel {
namespace {

// The proc file goes first, while the functions that it calls are still held. They need no lock.
struct Bridge {
    OutsideSymbol<int(int gpio, int direction)> setFunc{"xr_usb_set_gpio_func"};
    OutsideSymbol<int(int gpio, int level)> setLevel{"xr_usb_set_gpio_level"};
    OutsideSymbol<int(int gpio, int *level)> getLevel{"xr_usb_get_gpio_level"};
    AnnouncedProcFile proc;
};
constinit ModuleState<Bridge> gBridge;

// Other modules keep its address, so it is there on every board.
constinit ZEL_XrUsbCbParams gXrUsbObj{};

void setGpioFunc(int gpio, int direction)
{
    if (gBridge->setFunc(gpio, direction) == 0)
        ZEL_INFO("xrUsbSetGpioFunc gio %d, dir %d success.", gpio, direction);
    else
        ZEL_ERROR("xrUsbSetGpioFunc failed!");
}

void setGpioLevel(int gpio, int level)
{
    if (!gBridge->setLevel)
        return;
    if (gBridge->setLevel(gpio, level) == 0)
        ZEL_INFO("xrUsbSetUpioLevel gio %d, lvl %d success.", gpio, level);
    else
        ZEL_ERROR("xrUsbSetUpioLevel failed!");
}

void showGpioLevel(int gpio)
{
    if (!gBridge->getLevel)
        return;
    int level = 0;
    if (gBridge->getLevel(gpio, &level) == 0)
        ZEL_INFO("xrUsbGetGpioLevel gio %d, lvl %d success.", gpio, level);
    else
        ZEL_ERROR("xrUsbGetGpioLevel failed!");
}

void showHelp()
{
    ZEL_INFO("support below cmd");
    ZEL_INFO("cmd:f <gio> <dir> /*set gpio func */ ");
    ZEL_INFO("cmd:s <gio> <level> /*set gpio level */ ");
    ZEL_INFO("cmd:g <gio> /*get gpio level */ ");
}

int runCommand(CommandLine line)
{
    const char command = line.letter();
    const std::optional<s32> gpio = line.decimal();
    const std::optional<s32> value = line.decimal();

    if ((command == 'f' || command == 'F') && gpio && value)
        setGpioFunc(*gpio, *value);
    else if ((command == 's' || command == 'S') && gpio && value)
        setGpioLevel(*gpio, *value);
    else if ((command == 'g' || command == 'G') && gpio)
        showGpioLevel(*gpio);
    else
        showHelp();
    return 0;
}

constexpr ProcOps kProcOps{.read = [](ProcOutput) { return 0; }, .write = runCommand};

}  // namespace

int ZEL_xrUsbInit()
{
    auto bridge = gBridge.start();
    gXrUsbObj = {
        .setGpioFunc = bridge->setFunc.get(),
        .setGpioLevel = bridge->setLevel.get(),
        .getGpioLevel = bridge->getLevel.get(),
    };
    if (bridge->setFunc)
        bridge->proc.add(ZEL_drvGetProcHandle(), "xrUsb", kProcOps);
    return bridge.commit();
}

int ZEL_xrUsbExit()
{
    gXrUsbObj = {};
    gBridge.reset();
    return 0;
}

extern "C" int ZEL_xrUsbGetCbParams(void **params)
{
    if (!params) {
        ZEL_ERROR("params pCbParams is null!");
        return -1;
    }
    *params = &gXrUsbObj;
    return 0;
}

}  // namespace zel
