// What the switch's supervision and its proc file share.
#pragma once

#include "board/switch/switch_ports.h"
#include "lib/gpio.h"
#include "lib/i2c.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "lib/sync.h"
#include "lib/thread.h"

namespace zel {

enum SfpAddress : u32 { kSfpIdentity, kSfpDiagnostics, kSfpAddressCount };

struct Switch {
    SwitchBus bus;
    std::array<I2cRegisters, kSfpAddressCount> sfp;
    Pin absentPin;
    Pin speedPin;
    Pin resetPin;

    Mutex mutex;  // held through the start, a tick or a proc command; taken before the SwitchLock
    FiberSpeed lastFiberSpeed = FiberSpeed::None;
    FiberSpeed unknowSFPFlag = FiberSpeed::None;  // the speed being tried for a module of unknown type
    bool SFPChecked = false;                      // the plugged module has had its second look
    u32 ticks = 0;
    std::atomic<bool> checkRequested = false;

    PinInterrupt plugged;
    ProcFile proc;
    Thread thread;
};

extern constinit ModuleState<Switch> gSwitch;
extern const ProcOps kSwitchProcOps;

// Resets the switch, unless it has that speed already. Its ports must be set up afterwards.
void changeFiberSpeed(Switch &sw, FiberSpeed speed);
// The next tick reads the module's type. In any context.
void requestSfpCheck(Switch &sw);

}  // namespace zel
