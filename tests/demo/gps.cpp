// The default board's GPS receiver: power on pin 195, reset on pin 196.
#include <vem_records.h>
#include <zel/gps.h>

#include "tests/demo/demo.h"

namespace {

const demo::Fitting kGps([](rig::Board &board) {
    constexpr ZEL_GpsReceiverCfg kReceiver{.powerGpio = 195, .powerOnLevel = 1, .resetGpio = 196, .runningLevel = 1};
    constexpr ZEL_GpsReceiverCfg kEnd{.powerGpio = VEM_GPIO_NONE, .resetGpio = VEM_GPIO_NONE};
    board.configure(zel::ModuleId::Gps, ZEL_GpsCfg{.receivers = {kReceiver, kEnd}});
});

}  // namespace
