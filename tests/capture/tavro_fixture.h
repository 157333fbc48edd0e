// What the tests of the video link share.
#pragma once

#include <gmock/gmock.h>
#include <zel/tavro.h>

#include "tests/chips/tavro.h"
#include "tests/rig/rig.h"

namespace rig {

// Holds the set-up that the video link's tests share: a simulated chip on bus 0, a configuration
// that uses all its pins, and the ioctl commands. A test may change cfg and then calls start,
// which configures and loads the driver and opens the device as link. Calling start again closes
// and unloads first, so one test can go through several chip types.
class TavroTest : public BoardTest {
protected:
    static constexpr u32 kRead = 0xC0045200;
    static constexpr u32 kWrite = 0xC0045201;
    static constexpr u32 kSetMode = 0xC0045202;
    static constexpr u32 kGetState = 0xC0045203;
    static constexpr u32 kAudio = 0xC0045204;
    static constexpr u32 kReset = 0xC0045205;

    // The pins run on from 242, so kExtra is 250.
    enum : u32 { kInterrupt = 242, kPathReset, kSwitch, kLight, kSelectA, kAdapt, kSelectB, kChipReset, kExtra };

    // Loads the driver anew, and opens the device.
    void start(u32 chipType = 1)
    {
        if (link) {
            // The device has to be closed before its driver is unloaded.
            link.reset();
            board.unload();
        }
        cfg.chipType = chipType;
        board.configure(zel::ModuleId::Tavro, cfg);
        board.load();
        link.emplace("zelTavro");
    }

    // The mode is the first byte of a 12-byte record; the 0xff in the rest must not matter.
    int setMode(u8 mode) { return link->send(kSetMode, Bytes(12, 0xff).put(0, Bytes{mode})); }
    Bytes state() { return link->query(kGetState, Bytes(12, 0xff)); }

    ZEL_TavroCfg cfg{
        .i2cAddr = Tavro::kAddress,
        .intPin = 0x1000 | kInterrupt,
        .resetPin = 0x2000 | kPathReset,
        .voutSwitchGpio = kSwitch,
        .lightSenGpio = kLight,
        .outSelPinA = kSelectA,
        .adaptGpio = kAdapt,
        .levelA = 1,
        .outSelPinB = kSelectB,
        .levelB = 0,
        .boardStateByte = 0x5a,
        .chipResetPin = kChipReset,
        .chipResetLevel = 1,
        .extraPinEnable = 1,
        .extraPinLevel = 1,
        .extraPin = kExtra,
    };
    Tavro &chip = board.attach<Tavro>(0, Tavro::kAddress, kInterrupt);
    // Declared last and so destroyed first, which closes the device before the board goes.
    std::optional<Device> link;
};

}  // namespace rig
