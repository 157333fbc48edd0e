// The default board's thermal array: an MLX90640 on I2C bus 7.
#include <zel/radiometry.h>

#include "tests/chips/thermal_arrays.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kThermalArray([](rig::Board &board) {
    constexpr ZEL_RadioCfg kCfg{ZEL_RADIO_MLX9064X, ZEL_RADIO_INTF_I2C, {7, VEM_I2C_MODE_DEFAULT, 0x33}};
    auto &chip = board.attach<rig::Mlx9064x>(kCfg.i2c.busId, kCfg.i2c.address);
    rig::every(std::chrono::milliseconds(250), [&chip] { chip.measure(); });
    board.configure(zel::ModuleId::Radiometry, kCfg);
});

}  // namespace
