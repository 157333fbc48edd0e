// The iris class, as the module walk and the iris drivers see it.
#pragma once

#include <zel/iris.h>

#include "lib/driver_state.h"
#include "lib/gpio.h"
#include "lib/log.h"

namespace zel {

// A DC iris rests at this drive level, of 0 to 255; an adjust value is subtracted from it.
constexpr u32 kIrisCentre = 127;

// The pins of an iris connector. Two drivers may share them, so the device holds them, until it closes.
struct IrisConnector {
    Pin gpioCtl;
    Pin gpioSta;
    Pin gpioSta1;
    Pin gpioDC;
    Pin gpioIris;

    // Does nothing for a pin that is absent or already held. It logs a failure.
    [[nodiscard]] static bool claim(Pin &pin, const char *name, u16 gpio, u32 direction, Site site = {});
    // Connects the drive that a state names, or neither. 0 or -1.
    [[nodiscard]] int route(const ZEL_IrisCheckCfg &cfg, u32 state, Site site = {});
};

// Each returns 0 or -1, and the class calls one at a time. What a driver cannot do is null.
struct IrisOps {
    int (*OpIrisChk)(const DriverState &handle, const ZEL_IrisCfg &cfg, IrisConnector &connector, u32 &state);
    int (*OpAdjust)(const DriverState &handle, s32 value);
    int (*OpSelect)(const ZEL_IrisCfg &cfg, IrisConnector &connector);
    // The class releases the handle after a failed open and after every close.
    int (*OpOpen)(const ZEL_IrisCfg &cfg, DriverState &handle);
    int (*OpClose)(const DriverState &handle);
};

[[nodiscard]] int ZEL_irisRegister(u32 devType, const IrisOps &ops);

// All that a driver's Init has to do.
[[nodiscard]] inline int registerIrisDriver(u32 devType, const IrisOps &ops, Site site = {})
{
    return ZEL_irisRegister(devType, ops) == 0 ? 0 : ZEL_FAIL_AT(site, "Fail to register iris");
}

int ZEL_irisInit();
int ZEL_irisExit();

int ZEL_dacIrisInit();
int ZEL_dacIrisExit();
int ZEL_irisbd6735Init();
int ZEL_irisbd6735Exit();
int ZEL_pwmIrisInit();
int ZEL_pwmIrisExit();

}  // namespace zel
