// What the tests of the microcontroller class and of its links share.
#pragma once

#include <gmock/gmock.h>

#include "tests/chips/generic_mcu.h"

namespace rig {

class McuTest : public BoardTest {
protected:
    static constexpr u32 kBus = 2;
    static constexpr u32 kNoPin = 0xFFFF;

    static constexpr u32 command(u32 number) { return 0xC0044D00 + number; }

    struct Request {
        u32 type = 0;
        u32 addr = 0;
        u32 len = 0;
        const void *buf = nullptr;
        u32 index = 0;
        std::array<u32, 3> unused{};
    };

    static Bytes descriptor(u32 type, u32 interface) { return Bytes(1116).put(0, words({type, interface})); }
    static Bytes onI2c(u32 type, u32 address = I2cMcu::kAddress, u32 subtype = 0)
    {
        return descriptor(type, 2).put(8, words({kBus, 1, address, kNoPin, subtype}));
    }
    // On ttyS1, 115200 8N1, without pins.
    static Bytes onSerial(u32 type)
    {
        return descriptor(type, 1).put(8, words({1, 115200, 1, 0, 8, kNoPin, kNoPin, kNoPin << 16}));
    }
    static Bytes routing(Bytes descriptor, u32 function, u32 enable = 1)
    {
        return descriptor.put(988, le32(enable)).put(992 + function / 32 * 4, le32(1U << function % 32));
    }

    // No end mark is added.
    void describe(const Frames &descriptors)
    {
        Bytes record;
        for (const Bytes &one : descriptors)
            record += one;
        board.configureSection(zel::ModuleId::Mcu, descriptors.size(), 1116, record);
    }

    static int sendData(const Device &device, u32 number, u32 type, const Bytes &data)
    {
        return device.send(command(number), Request{.type = type, .len = data.size(), .buf = data.data()});
    }

    // Nothing when the reading fails.
    std::optional<s32> temperature(u32 channel = 0)
    {
        std::array<s32, 4> value{65535, 9, static_cast<s32>(channel), 0};
        return board.call("MCU_readTemp", out(value)) == 0 ? std::optional(value[0]) : std::nullopt;
    }
};

}  // namespace rig
