// The default board's card reader, an FM17550 on ttyS2 that sees a card every ten seconds, and its fingerprint module.
#include <zel/finger.h>
#include <zel/rfcard.h>

#include "tests/chips/card_readers.h"
#include "tests/demo/demo.h"

namespace {

using namespace std::chrono_literals;

const demo::Fitting kAccess([](rig::Board &board) {
    auto &reader = board.attach<rig::Fm17550Reader>("/dev/ttyS2");
    rig::every(10s, [&reader] { reader.send(rig::Fm17550Reader::frame(rig::hex("04 a2 3b 19"))); });
    board.configure(zel::ModuleId::Rfcard, ZEL_RfcardCfg{.readerId = ZEL_RFCARD_FM17550,
                                                         .interface = ZEL_RFCARD_INTERFACE_SERIAL,
                                                         .resetGpio = 105,
                                                         .line = {2, 9600, 1, ZEL_PARITY_NONE, 8},
                                                         .secondMuxPin = 106,
                                                         .firstMuxPin = 107});

    // Without a power pin, whose cycle would hold every load up for two seconds.
    board.configure(zel::ModuleId::Finger,
                    ZEL_FingerCfg{.interface = ZEL_FINGER_INTERFACE_MCU, .powerGpio = VEM_GPIO_NONE});
});

}  // namespace
