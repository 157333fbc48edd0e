// The default board's rain sensor, on I2C bus 7.
#include <zel/rain_sensor.h>

#include "tests/chips/rain_sensor.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kRain([](rig::Board &board) {
    constexpr ZEL_RainSensorCfg kCfg{.bus = 7, .address = 0x48};
    board.attach<rig::RainSensor>(kCfg.bus, kCfg.address).reply = rig::hex("01 2c 00");
    board.configure(zel::ModuleId::RainSensor, kCfg);
});

}  // namespace
