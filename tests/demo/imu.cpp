// The default board's inertial sensor: an MPU6500 on I2C bus 7, at a rate that leaves the board mostly idle.
#include <zel/imu.h>

#include "tests/chips/inertial.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kImu([](rig::Board &board) {
    constexpr ZEL_ImuPortCfg kPort{.imuId = ZEL_IMU_MPU6500, .bus = 7, .address = 0x68, .intGpio = 192, .rate = 10};
    board.attach<rig::Mpu6500>(kPort.bus, kPort.address, kPort.intGpio);
    board.configure(zel::ModuleId::Imu, ZEL_ImuCfg{.fitted = 1, .port = kPort});
});

}  // namespace
