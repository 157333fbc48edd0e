// The IR-cut filter class, as the module walk and the chip drivers see it.
#pragma once

#include <zel/ircut.h>

#include <initializer_list>

#include "lib/driver_state.h"
#include "lib/log.h"

namespace zel {

using IrcutRun = int (*)(const DriverState &handle);

// Each returns 0 or -1, and the class calls one at a time. What a chip cannot do is null.
struct IrcutPrivOps {
    // The class releases the handle after a failed open and after every close. The record outlives it.
    int (*open)(const IrcutOps &publicOps, const ZEL_IrcutCfg &cfg, DriverState &handle);
    int (*close)(const DriverState &handle, u32 id);
    IrcutRun runDay;
    IrcutRun runNight;
    IrcutRun runFog;
    IrcutRun runZero;
    IrcutRun runCw;
    IrcutRun runCcw;
    int (*getStatus)(const DriverState &handle, u32 &state);
    int (*getChipStatus)(const DriverState &handle, s32 &status);
};

// Refused while the class runs.
[[nodiscard]] int ZEL_ircutPrivRegister(u32 type, const IrcutPrivOps &ops);
// All that a chip driver's Init has to do.
[[nodiscard]] int registerIrcutDriver(std::initializer_list<u32> types, const IrcutPrivOps &ops, Site site = {});

int ZEL_ircutInit();
int ZEL_ircutExit();

int ZEL_ba6208Init();
int ZEL_ba6208Exit();
int ZEL_bd6735Init();
int ZEL_bd6735Exit();
int ZEL_bu24036Init();
int ZEL_bu24036Exit();
int ZEL_drv8835Init();
int ZEL_drv8835Exit();
int ZEL_motorStepInit();
int ZEL_motorStepExit();

}  // namespace zel
