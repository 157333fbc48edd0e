// The default board's climate: a TMP75 on I2C bus 6, a housing heater, a disk heater and a fan.
#include <zel/fan.h>
#include <zel/heat.h>
#include <zel/temp.h>

#include "tests/chips/thermometers.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kClimate([](rig::Board &board) {
    constexpr ZEL_TempCfg kPort{.sensorId = ZEL_TEMP_TMP75, .at = {6, 0x48}};
    board.attach<rig::Tmp75>(kPort.at.bus, kPort.at.address).sense(25.5);
    board.configure(zel::ModuleId::Temp, kPort);

    constexpr ZEL_HeatCfg kHousing{.type = ZEL_HEAT_GPIO, .upperTemp = 5, .gpio = {172, 1}, .capBits = 1};
    constexpr ZEL_HeatCfg kDisk{
        .type = ZEL_HEAT_GPIO, .upperTemp = 5, .gpio = {173, 1, 0, 174, 1}, .capBits = ZEL_HEAT_CAP_DISK};
    board.configure(zel::ModuleId::Heat, {kHousing, kDisk});
    board.configure(zel::ModuleId::Fan, ZEL_FanCfg{{{.gpio = 175}, {.portId = ZEL_FAN_END}}});
});

}  // namespace
