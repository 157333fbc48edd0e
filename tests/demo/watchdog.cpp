// What keeps the default board alive: the SoC's watchdog, an external one on pin 65, and a reset button on pin 60.
#include <zel/reset.h>
#include <zel/wdt.h>

#include "tests/demo/demo.h"

namespace {

const demo::Fitting kWatchdog([](rig::Board &board) {
    board.configure(zel::ModuleId::Wdt, ZEL_WdtCfg{.typeMask = 1 << ZEL_WDT_SOC | 1 << ZEL_WDT_GPIO, .feedGpio = 65});
    board.configure(zel::ModuleId::ResetState, ZEL_RstStateCfg{.gpio = 60, .level = 1});
    board.configure(zel::ModuleId::ResetSystem, ZEL_RstSysCfg{.type = ZEL_REBOOT_WATCHDOG});
});

}  // namespace
