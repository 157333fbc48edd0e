// What the tests of the iris class and of its drivers share. Record entries are put together by hand.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

// Builds 160-byte iris records, loads them and talks to the device through small helpers. load()
// closes the device before it unloads the previous record, and clears the log so that messages
// come from the new load. open() also opens the device, which the command helpers need.
// configureDac() has to come before the load.
class IrisTest : public BoardTest {
protected:
    // Bits 16 and up carry the argument size: kGetType and kAdjustDc share number 0 and differ by
    // their sizes of 4 and 1.
    static constexpr u32 kGetType = 0xC0044900, kAdjustDc = 0xC0014900, kGetDevType = 0xC0044901;
    static constexpr u32 kSetType = 0xC0044902, kAdjustHall = 0xC0044903, kSelect = 0xC0044904;
    static constexpr u32 kGetCount = 0xC0044905, kGetCfg = 0xC0044906;
    static constexpr u16 kNone = 0xFFFF;

    static Bytes entry(std::initializer_list<u32> firstWords) { return Bytes(160).put(0, words(firstWords)); }
    static Bytes pwmEntry(u32 channel) { return entry({0, 2, channel, 0, 1}); }
    static Bytes halves(std::initializer_list<u16> values) { return bytesOf(std::vector(values)); }

    void load(const Bytes &entries)
    {
        device.reset();
        if (std::exchange(loaded, true))
            board.unload();
        board.configureSection(zel::ModuleId::Iris, entries.size() / 160, 160, entries);
        board.clearLog();
        board.load();
    }

    void open(const Bytes &entries)
    {
        load(entries);
        device.emplace("zelIris");
    }

    // Chip 0, on chip select 0 of SPI bus 0.
    void configureDac()
    {
        board.configure(zel::ModuleId::Dac, Bytes(1172).put(12, words({16, 1'000'000})).put(1040, le32(1)));
    }

    int adjustDc(s8 value) const { return device->send(kAdjustDc, value); }
    int request(u32 command, s32 value) const { return device->send(command, le32(value) + Bytes(28)); }
    // The start value shows up in the result if a reply is never written.
    u32 get(u32 command) const { return device->query<u32>(command, 0xEEEEEEEE); }
    u32 duty(u32 channel = 0) { return board.pwm(channel).state().duty(); }

    std::optional<Device> device;

private:
    bool loaded = false;
};

}  // namespace rig
