// The default board's compasses: an AK09915C and an IST8308 on I2C bus 7.
#include <vem_records.h>
#include <zel/compass.h>

#include "tests/chips/magnetometers.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kCompasses([](rig::Board &board) {
    constexpr ZEL_CompassCfg kFirst{0, ZEL_COMPASS_AK09915C, 7, 0x0c, 0x02, 0, 193};
    constexpr ZEL_CompassCfg kSecond{1, ZEL_COMPASS_IST8308, 7, 0x0e, 0x02, 0, VEM_GPIO_NONE};
    board.attach<rig::Ak09915c>(kFirst.bus, kFirst.address, kFirst.rstGpio).sense(rig::hex("85 00 0a 00 dc fe"));
    board.attach<rig::Ist8308>(kSecond.bus, kSecond.address).sense(rig::hex("08 01 14 00 bc fd"));
    board.configure(zel::ModuleId::Compass, {kFirst, kSecond});
});

}  // namespace
