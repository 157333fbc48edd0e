// The power and reset pins of the GPS receivers.
#include <zel/gps.h>

#include "tests/rig/rig.h"

namespace rig {
namespace {

constexpr u16 kNone = 0xffff;
// An entry with neither pin ends the list.
constexpr ZEL_GpsReceiverCfg kEnd{.powerGpio = kNone, .resetGpio = kNone};

class Gps : public BoardTest {
protected:
    // An entry is: power pin, its level, reset pin, its running level, power mode.
    void load(const ZEL_GpsCfg &cfg)
    {
        board.configure(zel::ModuleId::Gps, cfg);
        board.load();
    }

    // The first word is the command and the second the receiver's index; the other six are zero.
    static int command(u32 cmd, u32 index)
    {
        return Device("zelMisc").send(0xC0044D32, std::array<u32, 8>{cmd, index});
    }
};

TEST_F(Gps, ResetsAndPowersEachReceiverAndSwitchesOnlyItsResetPin)
{
    load({{{195, 1, 0x1000 | 196, 0}, {197, 1, kNone}, {kNone, 1, 198, 1}, kEnd}});
    EXPECT_TRUE(board.logged("Initial OK"));
    // The running level of pin 196 is 0, so its reset is the high pulse.
    EXPECT_TRUE(waited(board.pin(196).pulses(true).at(0), 100ms));
    EXPECT_TRUE(board.pin(195).level() && board.pin(197).level() && board.pin(198).level());

    for (const u32 pin : {195, 196, 197})
        board.pin(pin).clearHistory();
    const Time start = now();
    // Index 3 is the end entry, which is accepted without effect; 4 is refused.
    for (const u32 index : {0, 1, 3}) {
        EXPECT_EQ(command(1, index), 0);
        EXPECT_EQ(command(0, index), 0);
    }
    EXPECT_LT(now() - start, 1s);
    EXPECT_EQ(command(2, 0), -1);
    EXPECT_EQ(command(0, 4), -1);
    // Command 1 puts the reset pin at the opposite of its running level, here 1, and command 0
    // returns it to 0. The supply pins do not move.
    EXPECT_EQ(board.pin(196).levels(), "10");
    EXPECT_EQ(board.pin(195).levels() + board.pin(197).levels(), "");
}

TEST_F(Gps, ClaimsASharedPinOnceAndLetsTheSupplyDrain)
{
    load({{{0x1000 | 195, 1, 0x1000 | 195, 1}, kEnd, {197, 1, kNone}}});
    const Pin pin = board.pin(195);
    EXPECT_TRUE(board.logged("Initial OK"));
    // Power and reset share the pin, so its history holds the steps of both, and the last low
    // phase lasts 3 s.
    EXPECT_EQ(pin.levels(), "0101");
    EXPECT_TRUE(near(pin.pulses(false).back(), 3s));
    EXPECT_FALSE(board.pin(197).isClaimed());

    const Time start = now();
    EXPECT_EQ(command(1, 0), 0);
    EXPECT_TRUE(near(now() - start, 3s));
    EXPECT_FALSE(pin.level());
}

TEST_F(Gps, FollowsTheKeyboardFlagInPowerMode1)
{
    for (const bool flag : {false, true}) {
        board.boot["qv_keyboard"] = flag ? "1" : "0";
        load({{{195, 0, kNone, 0, 1}, {196, 1, kNone, 0, 2}, kEnd}});
        // The entry's own level is 0, yet the pin goes high without a keyboard: in mode 1 the flag
        // decides. In mode 2 the pin is high either way.
        EXPECT_EQ(board.pin(195).level(), !flag);
        EXPECT_TRUE(board.pin(196).level());
        board.unload();
    }
}

TEST_F(Gps, KeepsTheReceiversAheadOfAFailedClaim)
{
    board.pin(196).failClaim();
    load({{{kNone, 0, 195, 1}, {197, 1, 196, 1}, {kNone, 0, 198, 1}, kEnd}});
    EXPECT_TRUE(board.logged("Get gpio 196 failed !"));
    EXPECT_TRUE(board.logged("Initial Failed"));
    for (const u32 index : {0, 1, 2})
        EXPECT_EQ(command(1, index), 0);
    // The load gives 0 and then 1, and the command the last 0, so receiver 0 still works. Receiver
    // 1 loses its reset pin, and its supply pin is not driven either.
    EXPECT_EQ(board.pin(195).levels(), "010");
    EXPECT_EQ(board.pin(196).levels() + board.pin(197).levels() + board.pin(198).levels(), "");
    board.unload();
    EXPECT_FALSE(board.logged("Put pin"));
}

}  // namespace
}  // namespace rig
