// The modems' power, and the supply voltage that governs it.
#include <zel/misc.h>
#include <zel/modem.h>
#include <zel/voltage.h>

#include "tests/board/bridge_fixture.h"

namespace {

using namespace rig;
using zel::ModuleId;

// Checks how modems are started at load and switched by request, and how a low supply voltage,
// read from an ADC, holds them off. The evidence is the log and the pins' histories with their
// times; a request sent right after the load takes effect behind the start. The last test reads
// the supply through its own device, whose opening and closing start and stop the ADC.
constexpr u32 kGetValue = 0xC0045200;
constexpr u32 kGetState = 0xC0045201;
constexpr u32 kGetCfg = 0xC0045202;
constexpr u32 kOn = 0;
constexpr u32 kOff = 1;
constexpr ZEL_3gModemCfg kEnd{0xffff, 0, 0xffff};
constexpr ZEL_VolCfg kSupply{.adcId = 3, .lowThreshold = 100, .highThreshold = 0x9000'0000};

int switchModem(u32 command, u32 index) { return Device("zelMisc").send(0xC0044D0C, ModemPowerParam{command, index}); }

using Modem = BridgeBoard;

TEST_F(Modem, StartsInOrderBeforeAnyRequest)
{
    auto &chip = fitOnI2c();
    board.configure(ModuleId::Modem, ZEL_3gCfg{{{130, 1, 131, 1}, {132, 1, 132, 1}, {2, 0, kNone, 0, 1}, kEnd}});
    board.load();
    EXPECT_EQ(switchModem(kOff, 0), 0);

    const Pin power(130);
    const Pin reset(131);
    // Modem 1 has one pin for power and reset, so 132 shows both sequences merged into one
    // history.
    EXPECT_EQ(power.levels() + "|" + reset.levels() + "|" + Pin(132).levels(), "010|010|0101");
    EXPECT_TRUE(waited(reset.pulses(false).at(0), 100ms));
    EXPECT_TRUE(near(power.history().at(1).time - reset.history().at(1).time, 300ms));
    EXPECT_TRUE(near(Pin(132).pulses(false).at(1), 3300ms));
    EXPECT_TRUE(near(now() - power.history().back().time, 3s));

    chip.pins = 0x81;
    EXPECT_EQ(switchModem(kOff, 2), 0);
    // Pin 2 of the chip is active low, so switching off sets bit 2: 0x81 becomes 0x85.
    EXPECT_EQ(chip.pins, 0x85);
    chip.port().failNext();
    EXPECT_EQ(switchModem(kOn, 2), -1);
    EXPECT_EQ(chip.pins, 0x85) << "no levels are written over those that could not be read";
    chip.port().failAll();
    EXPECT_EQ(switchModem(kOn, 2), -1);
    EXPECT_EQ(switchModem(2, 0), -1);
    EXPECT_EQ(switchModem(kOn, 5), -1);
    // Index 4 lies behind the end marker at 3 and is zero-filled, so its pin would be 0; the
    // request succeeds and drives nothing.
    EXPECT_EQ(switchModem(kOn, 4), 0);
    EXPECT_EQ(Pin(0).levels(), "");
}

TEST_F(Modem, APinThatCannotBeHadEndsTheStartOfAllModems)
{
    board.configure(ModuleId::Modem, ZEL_3gCfg{{{130, 1, 131, 1}, {132, 1, 133, 1}, kEnd}});
    for (const auto &[failing, error] : {std::pair{131U, "Get reset gpio 131 failed when do 3g init"},
                                         {130U, "Get power gpio 130 failed when do 3g init"}}) {
        Pin(failing).failClaim();
        board.load();
        ASSERT_TRUE(board.waitForLog(error));
        sleep(5s);
        EXPECT_EQ(Pin(132).levels() + "|" + Pin(133).levels(), "|") << error;
        EXPECT_FALSE(Pin(132).isClaimed() || Pin(133).isClaimed());
        board.unload();
        Pin(failing).failClaim(false);
    }
}

TEST_F(Modem, StaysOffUntilTheSupplyRecovers)
{
    board.configure(ModuleId::Modem, ZEL_3gCfg{{{130, 1, 131, 1}, kEnd}, 1, 1});
    board.configure(ModuleId::Vol, kSupply);
    board.soc.setAdc(3, 99);
    board.load();
    // 99 is below the low threshold of 100: the request to switch on is accepted, but the power
    // pin stays low.
    EXPECT_EQ(switchModem(kOn, 0), 0);
    sleep(70s);
    EXPECT_EQ(Pin(130).levels() + "|" + Pin(131).levels(), "0|010");

    // The threshold itself counts as enough. The supervising thread ends once the modem is on, so
    // its last message is what to wait for.
    board.soc.setAdc(3, 100);
    ASSERT_TRUE(board.waitForLog("Exit thread", 60s));
    EXPECT_TRUE(Pin(130).level() && Pin(131).level());

    // An unload ends the supervision at once, and switches nothing.
    board.soc.setAdc(3, 0);
    board.reload();
    const Time start = now();
    board.unload();
    EXPECT_LT(now() - start, 2s);
    EXPECT_FALSE(Pin(130).level() || board.soc.adc(3).running);
}

TEST_F(Modem, SupplyIsClassifiedWhileItsDeviceIsOpen)
{
    board.configure(ModuleId::Vol, kSupply);
    board.load();
    // Nothing has started the ADC yet, so this read fails.
    writeProc("zelVol", "r");
    EXPECT_TRUE(board.logged("AD 3 Get Volt failed"));

    Device vol("zelVol");
    // Both thresholds belong to the normal range, state 0; one below gives 2 and one above gives
    // 1. 0x9000'0000 would be negative as a signed number, so the comparison has to be unsigned.
    for (const auto &[value, state] : {std::pair{99U, 2U}, {100, 0}, {0x9000'0000, 0}, {0x9000'0001, 1}}) {
        board.soc.setAdc(3, value);
        // The 0xff filling shows that the answer also clears the 12 bytes behind the value.
        EXPECT_EQ(vol.query(kGetValue, Bytes(16, 0xff)), words({value, 0, 0, 0}));
        EXPECT_EQ(vol.query<VolReading>(kGetState).value, state);
    }
    // A failed read is classified like a supply that is too low.
    board.soc.fail(Soc::Op::AdcRead, 1);
    EXPECT_EQ(vol.query<VolReading>(kGetState).value, 2U);
    EXPECT_EQ(vol.query(kGetCfg, Bytes(160)).slice(0, 24), words({3, 1000, 1, 0, ~0U, 100}));
    EXPECT_EQ(vol.ioctl(kGetValue), -1);

    vol.close();
    EXPECT_FALSE(board.soc.adc(3).running);
    board.soc.fail(Soc::Op::AdcStart, 1);
    EXPECT_EQ(Device::tryOpen("zelVol"), -1);
    // This starts the ADC with no device open.
    writeProc("zelVol", "o");
    EXPECT_TRUE(board.soc.adc(3).running);
}

}  // namespace
