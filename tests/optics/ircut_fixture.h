// What the tests of the IR-cut class and of its drivers share.
#pragma once

#include <zel/ircut.h>

#include "tests/rig/rig.h"

namespace rig {

class IrcutTest : public BoardTest {
protected:
    static constexpr u32 kRun = 0xC0045200, kGetStatus = 0xC0045201, kSetReverse = 0xC0045202;
    static constexpr u32 kGetType = 0xC0045203, kGetIdCount = 0xC0045204, kSelect = 0xC0045205;
    static constexpr u32 kDay = 0, kNight = 1, kZero = 2, kFog = 3, kCw = 4, kCcw = 5;
    static constexpr u16 kNone = 0xFFFF;

    // With the bridge's four pins from firstPin, and no others.
    static ZEL_IrcutCfg filter(u32 type, u16 firstPin = 16)
    {
        return {.type = type,
                .bridgeGpios = {firstPin, u16(firstPin + 1), u16(firstPin + 2), u16(firstPin + 3)},
                .enableGpio = kNone,
                .controlGpio = kNone,
                .irCtlGpio = kNone,
                .detectorGpios = {kNone, kNone}};
    }

    void load(const std::vector<ZEL_IrcutCfg> &filters)
    {
        device.reset();
        board.configure(zel::ModuleId::Ircut, filters);
        if (std::exchange(loaded, true))
            board.unload();
        board.clearLog();
        board.load();
        // The steppers' tests hold a move to its period: the frees that the checking kernel finishes after a load
        // would otherwise hold a step up.
        board.settle();
    }

    void open(const std::vector<ZEL_IrcutCfg> &filters)
    {
        load(filters);
        device.emplace("zelIRCut");
    }

    int run(u32 mode) const { return device->ioctl(kRun, mode); }

    bool anyPinClaimed()
    {
        for (u32 pin = 16; pin < 48; ++pin) {
            if (board.pin(pin).isClaimed())
                return true;
        }
        return false;
    }

    // What pins 16 to 20, as A to E, did since the last call: "B+ 200 B-", with pauses in ms, to the nearest 10.
    std::string waveform()
    {
        std::multimap<Time, PinChange> changes;
        for (u32 pin = 16; pin <= 20; ++pin) {
            for (const PinChange &change : board.pin(pin).history()) {
                if (change.level != std::exchange(high[pin - 16], change.level))
                    changes.emplace(change.time, change);
            }
            board.pin(pin).clearHistory();
        }

        std::string text;
        std::optional<Time> before;
        for (const auto &[time, change] : changes) {
            if (const auto pause = (time - before.value_or(time) + 5ms) / 10ms; pause > 0)
                text += " " + std::to_string(10 * pause);
            text += {' ', char('A' + change.pin - 16), change.level ? '+' : '-'};
            before = time;
        }
        return text.erase(0, 1);
    }

    std::optional<Device> device;

private:
    bool loaded = false;
    std::array<bool, 5> high{};
};

}  // namespace rig
