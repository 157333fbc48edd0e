// The reset button and the reboot.
#include <gmock/gmock.h>
#include <zel/reset.h>

#include "tests/rig/rig.h"

namespace rig {
namespace {

using zel::ModuleId;

constexpr u32 kGetButton = 0xC0044D03;
constexpr u32 kReboot = 0xC0044D05;
constexpr u32 kSetSync = 0xC0044D2B;
constexpr u32 kGetSync = 0xC0044D2C;
constexpr u32 kGetSvacButton = 0xC0044D54;
constexpr u32 kUntouched = 77;

class Reset : public BoardTest {
protected:
    Reset() { board.configure(ModuleId::ResetSystem, ZEL_RstSysCfg{ZEL_REBOOT_PIN, 0xFFFF}); }

    static u32 button(u32 command = kGetButton) { return Device("zelMisc").query(command, kUntouched); }
};
using ResetRace = Reset;

TEST_F(Reset, ButtonReadsZeroWhileItsPinsAreAtTheirLevels)
{
    const struct {
        ZEL_RstStateCfg cfg;
        const char *states;  // with the pins at 00, 10, 01 and 11
    } cases[] = {
        {{0x103C, 1}, "1010"},
        {{60, 0}, "0101"},
        {{60, 1, ZEL_RESET_TWO_PINS, 61, 0}, "1011"},
        {{0xFFFF}, "1111"},
    };
    for (const auto &[cfg, expected] : cases) {
        board.configure(ModuleId::ResetState, cfg);
        board.load();
        EXPECT_TRUE(board.logged("ZEL Driver Initial OK !"));
        EXPECT_EQ(board.pin(60).isClaimed(), cfg.gpio != 0xFFFF);
        std::string states;
        for (const u32 levels : {0, 1, 2, 3}) {
            board.pin(60).drive((levels & 1) != 0);
            board.pin(61).drive((levels & 2) != 0);
            states += std::to_string(button());
        }
        EXPECT_EQ(states, expected);
        board.unload();
        board.clearLog();
    }
}

TEST_F(Reset, SorbekReportsItsButtonByAnotherCommand)
{
    board.hwid.product = "Sorbek";
    board.configure(ModuleId::ResetState, ZEL_RstStateCfg{60, 0});
    board.load();
    EXPECT_EQ(button(), kUntouched);
    EXPECT_EQ(button(kGetSvacButton), 0U);
}

TEST_F(Reset, RebootSavesTheLogAndPulsesEachPinInTurn)
{
    board.provide("logmodule");
    board.configure(ModuleId::ResetSystem,
                    {ZEL_RstSysCfg{ZEL_REBOOT_PIN, 0x103E, 0}, {9, 64, 1}, {ZEL_REBOOT_IDLE_PIN, 63, 1}});
    board.load();
    EXPECT_EQ(board.pin(62).levels(), "1") << "the load itself must not reset the board";
    EXPECT_EQ(board.pin(63).levels(), "");

    EXPECT_EQ(Device("zelMisc").ioctl(kReboot), 0);

    const std::vector<PinChange> first = board.pin(62).history();
    const std::vector<PinChange> second = board.pin(63).history();
    ASSERT_EQ(board.pin(62).levels(), "101");
    ASSERT_EQ(board.pin(63).levels(), "010");
    EXPECT_TRUE(near(first[1].time - StandIn("LOG_drvFlushRam").calls().at(0).time, 800ms));
    EXPECT_TRUE(waited(first[2].time - first[1].time, 20ms));
    EXPECT_TRUE(near(second[1].time - first[2].time, 800ms));
    EXPECT_TRUE(waited(second[2].time - second[1].time, 20ms));
    EXPECT_EQ(board.pin(64).levels(), "");
}

TEST_F(Reset, RebootLetsTheWatchdogExpireWhateverFailedBefore)
{
    board.provide("logmodule");
    board.boot["qv_keyboard"] = "1";
    board.configure(ModuleId::ResetSystem, {ZEL_RstSysCfg{ZEL_REBOOT_WATCHDOG}, {ZEL_REBOOT_PIN, 300, 1}});
    board.load();
    EXPECT_TRUE(board.logged("set gpio 300 failed !"));
    board.soc.fail(Soc::Op::WatchdogDisable);

    EXPECT_EQ(Device("zelMisc").ioctl(kReboot), 0);

    const Soc::Watchdog watchdog = board.soc.watchdog();
    EXPECT_EQ(watchdog.timeout, 800ms);
    EXPECT_TRUE(watchdog.expiredAt);
    EXPECT_TRUE(near(now() - watchdog.feeds.at(0), 999ms + 820ms));
    EXPECT_TRUE(board.logged("Disable wdt !"));
    EXPECT_EQ(StandIn("LOG_drvFlushRam").count(), 0U);
}

// In real time, because a busy wait is dear in virtual time.
TEST_F(ResetRace, RebootCutsTheThermalCoresPowerForTwelveSeconds)
{
    board.configure(ModuleId::ResetSystem, ZEL_RstSysCfg{ZEL_REBOOT_THERMAL_POWER, 62, 1});
    board.load();
    EXPECT_EQ(Device("zelMisc").ioctl(kReboot), 0);
    ASSERT_EQ(board.pin(62).levels(), "01");
    EXPECT_GE(now() - board.pin(62).history()[1].time, 11900ms);
}

TEST_F(Reset, EachProcessSetsOnlyItsOwnPartOfTheSyncBlock)
{
    board.load();
    const Device misc("zelMisc");

    EXPECT_EQ(misc.send(kSetSync, le32(1) + Bytes(128, 0x11)), 0);
    EXPECT_EQ(misc.send(kSetSync, le32(0) + Bytes(128, 0x22)), 0);
    EXPECT_EQ(misc.send(kSetSync, le32(2) + Bytes(128, 0x33)), -1);
    EXPECT_EQ(misc.query(kGetSync, Bytes(132)), Bytes(132).put(4, hex("11 11 11 11 11 22 00")));

    EXPECT_EQ(misc.ioctl(kReboot), 0);
    EXPECT_EQ(misc.query(kGetSync, Bytes(132)).at(10), 1);
}

}  // namespace
}  // namespace rig
