// What the tests of the alarms, LEDs, keys, door locks and buzzer share: their requests go through the misc device.
#pragma once

#include "tests/mcu/mcu_fixture.h"

namespace rig {

class PanelTest : public McuTest {
protected:
    // The request's leading words; the rest is zero.
    static int request(u32 number, std::initializer_list<u32> values)
    {
        return Device("zelMisc").send(command(number), Bytes(36).put(0, words(values)));
    }

    void start(zel::ModuleId id, const Frames &entries)
    {
        Bytes record;
        for (const Bytes &entry : entries)
            record += entry;
        board.configureSection(id, entries.size(), entries.at(0).size(), record);
        board.load();
    }

    std::string levels(std::initializer_list<u32> pins)
    {
        std::string text;
        for (const u32 pin : pins)
            text += board.pin(pin).level() ? '1' : '0';
        return text;
    }

    // The last two finished stays of the pin at this level.
    testing::AssertionResult staysFor(u32 pin, bool level, Duration expected, Duration tolerance)
    {
        const std::vector<Duration> stays = board.pin(pin).pulses(level);
        if (stays.size() < 3)
            return testing::AssertionFailure() << stays.size() << " stays";
        const auto last = near(stays.back(), expected, tolerance);
        return last ? near(stays[stays.size() - 2], expected, tolerance) : last;
    }
};

}  // namespace rig
