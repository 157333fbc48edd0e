// The light-sensor class and its ADC sensor.
#include <zel/ldr.h>

#include "tests/rig/rig.h"

using namespace rig;

namespace {

// Configures light sensors, feeds raw ADC readings in and checks the state, value and info list
// that the device returns. A request names a sensor by its index among those that were kept, and a
// refused request must hand its buffer back unchanged.
constexpr u32 kState = 0xC0044C00, kValue = 0xC0044C01, kInfo = 0xC0044C02;

using Ldr = BoardTest;

ZEL_LdrCfg sensor(u32 type, u32 thresholdSet, u32 adc) { return {type, thresholdSet, {adc}}; }

TEST_F(Ldr, ClassifiesByItsThresholdSet)
{
    board.configure(zel::ModuleId::Ldr, {sensor(0, 1, 0), sensor(0, 2, 1), sensor(0, 3, 2)});
    board.load();
    const Device ldr("zelLdr");

    // Set 1 gives state 1 from 0xB26C9B26 up and state 0 from 0x364D9364 to 0x45D1745C; the
    // readings just outside that band give 2. Set 3 returns the reading itself as the state.
    const std::array<u32, 3> cases[] = {
        {0, 0xB26C9B26, 1}, {0, 0xB26C9B25, 2}, {0, 0x364D9364, 0}, {0, 0x45D1745C, 0}, {0, 0x45D1745D, 2},
        {0, 0x364D9363, 2}, {1, 0x86CA1572, 1}, {1, 0x86CA1571, 2}, {1, 0x3CD9E122, 0}, {2, 0x1234, 0x1234},
    };
    for (const auto &[index, reading, state] : cases) {
        board.soc.setAdc(index, reading);
        EXPECT_EQ(ldr.query(kState, LdrParam{index}).state, state) << std::hex << reading;
    }
    EXPECT_EQ(ldr.query(kValue, words({2, 7, 7, 7}) + Bytes(112)), words({2, 7, 0x1234, 7}) + Bytes(112));
    writeProc("zelLdr", "r");
    EXPECT_TRUE(board.logged("value = 3cd9e122"));

    board.soc.fail(Soc::Op::AdcRead);
    const Bytes first = Bytes(128, 0xEE).put(0, le32(0));
    EXPECT_EQ(ldr.refuse(kState, first), first);
    EXPECT_EQ(ldr.refuse(kValue, first), first);
}

TEST_F(Ldr, SkipsASensorThatFailsAndKeepsOneWithoutADriver)
{
    // The first sensor fails to start and is dropped, and the indexes close up: the one of type 3
    // becomes 0 and the one on ADC 2 becomes 1. The info list has one byte for the threshold set,
    // so 0x102 is reported as 02.
    board.soc.fail(Soc::Op::AdcStart, 1);
    board.soc.setAdc(2, 99);
    board.configure(zel::ModuleId::Ldr,
                    {sensor(0, 1, 0), sensor(3, 0x102, 1), sensor(0, 1, 2), sensor(4, 1, 3), sensor(0, 1, 4)});
    board.load();
    const Device ldr("zelLdr");

    EXPECT_EQ(ldr.query(kInfo, Bytes(384)), Bytes(384).put(0, hex("02 00 00 00 03 02")).put(36, hex("00 01")));
    EXPECT_EQ(ldr.refuse(kState, Bytes(128, 0xEE).put(0, le32(0))), Bytes(128, 0xEE).put(0, le32(0)));
    EXPECT_TRUE(board.logged("ldrDrvType 3 OpGetState is null!"));
    EXPECT_EQ(ldr.query(kValue, LdrParam{1}).value, 99u);
    EXPECT_EQ(ldr.refuse(kValue, Bytes(128, 0xEE).put(0, le32(2))), Bytes(128, 0xEE).put(0, le32(2)));
    EXPECT_TRUE(board.logged("chId = 2, ldrCnt = 2"));
}

TEST_F(Ldr, KeepsAtMostEightSensors)
{
    board.configure(zel::ModuleId::Ldr, std::vector(9, sensor(0, 1, 0)));
    board.load();
    EXPECT_EQ(Device("zelLdr").query<LdrInfo>(kInfo).count, 8u);
}

}  // namespace
