// What only the serial link to the access-control microcontroller does.
#include "tests/mcu/access_fixture.h"

namespace {

using namespace rig;
using AccessTty = AccessTest;

TEST_F(AccessTty, RoutesItsPinsAndResetsTheMicrocontroller)
{
    auto &line = fitTty(onTty().put(28, words({102, 103}) + le16(1) + le16(104) + le16(5) + le16(6)));
    EXPECT_EQ(start(), frames("5a 18 01 01 74"));
    EXPECT_EQ(line.baud(), 115200U);
    EXPECT_EQ(board.pin(102).mux(), (PinMux{5, 0}));
    EXPECT_EQ(board.pin(103).mux(), (PinMux{6, 0}));
    EXPECT_EQ(board.pin(104).levels(), "0");
    EXPECT_EQ(board.pin(kPowerPin).levels(), "01");
    EXPECT_TRUE(near(board.pin(kPowerPin).pulses(false).at(0), 100ms));
    EXPECT_EQ(board.call("MCU_openDoor", 0, 1), -1);

    device.reset();
    board.unload();
    EXPECT_EQ(board.pin(kPowerPin).levels(), "01");
}

TEST_F(AccessTty, AFrameMayBeSplitAnywhereButNotForLong)
{
    fitTty();
    start();
    const Bytes event = hex("5a 04 02 07 01 68");
    for (const Duration pause : {100ms, 250ms}) {
        for (u32 cut = 1; cut < event.size(); ++cut) {
            emit(event.slice(0, cut));
            sleep(pause);
            emit(event.slice(cut));
            EXPECT_EQ(key(), pause == 100ms ? words({7, 1}) : words({0, 0})) << cut;
        }
    }
}

TEST_F(AccessTty, ListsAtMostTenModules)
{
    fitTty();
    start();
    const auto module = [](u8 mark) { return Bytes(72, 0xAB).put(1, Bytes{mark}); };
    for (const u32 attached : {3, 12}) {
        mcu->answers[33] = {hex("01 01")};
        for (u32 i = 1; i <= attached; ++i)
            mcu->answers[33].push_back(module(i));
        mcu->answers[33].push_back(module(0));

        const u32 listed = std::min(attached, 10U);
        EXPECT_EQ(device->query<u32>(command(35)), listed);
        EXPECT_EQ(heard(), frames("5a 21 01 02 7e"));
        for (u32 i = 0; i <= listed; ++i)
            EXPECT_EQ(device->query(command(34), Bytes(76)), module(i % listed + 1) + Bytes(4));
    }
    mcu->answers[33] = {module(1)};
    EXPECT_EQ(device->refuse(command(35), 0xEEEEEEEEu), 0xEEEEEEEEu);
}

TEST_F(AccessTty, SomeProductsTakeNoColourFrames)
{
    fitTty();
    board.hwid.product = "Grusov4C";
    start();
    EXPECT_EQ(setLed(2, 0x204, 1), 0);
    EXPECT_EQ(heard(), frames("5a 0b 02 02 01 6a"));
}

TEST_F(AccessTty, RawBytesGoOutWholeAndTheDisplayYieldsToAnUpgrade)
{
    auto &line = fitTty();
    start();
    line.clearReceived();
    EXPECT_EQ(board.call("MCU_LcdWrite", kType, 0, in(hex("01 02")), 2), 2);
    put(7, {});
    EXPECT_EQ(board.call("MCU_LcdWrite", kType, 0, in(hex("03 04")), 2), 0);
    EXPECT_EQ(put(6, Bytes(1000, 0x11)), 1000);
    sleep(20ms);
    EXPECT_EQ(line.received(), hex("01 02") + Bytes(1000, 0x11));
}

TEST_F(AccessTty, TheProcFileSendsBytesAndTheSerialNumber)
{
    fitTty();
    start();
    writeProc("zelMcu", "-o");
    writeProc("zelMcu", "-s 5a 18 01 101 74\n");
    EXPECT_EQ(heard(), frames("5a 18 01 01 74"));
    EXPECT_TRUE(board.logged("MCUUARTQE tx: 5a 18 01 01 74 .\n"));

    EXPECT_GT(writeProc("zelMcu", "-n"), 0);
    EXPECT_EQ(heard().at(0).slice(0, 3), hex("5a 27 10"));
    EXPECT_TRUE(board.logged("setSN OK."));
    mcu->answers[39] = frames("00 01");
    EXPECT_EQ(writeProc("zelMcu", "-n"), -1) << "refused";
    EXPECT_TRUE(board.logged("setSN fail."));
    writeProc("zelMcu", "-t1 -n");
    EXPECT_TRUE(board.logged("Finger cmd"));
}

TEST_F(AccessTty, AHungUpLineFailsItsWritesAndDoesNotBlockTheUnload)
{
    auto &line = fitTty();
    start();
    line.hangUp();
    sleep(1s);
    EXPECT_LT(put(30, hex("01")), 0);
    EXPECT_TRUE(board.faults().contains(0x50300017));
    EXPECT_EQ(writeProc("zelMcu", "-s 5a 18 01 01 74"), -1);
    EXPECT_TRUE(board.logged("uart mcu proc send failed!"));
    EXPECT_EQ(writeProc("zelMcu", "-n"), -1);
    EXPECT_TRUE(board.logged("setSN fail."));
    device.reset();
    EXPECT_EQ(board.tryUnload(), 0);
}

TEST_F(AccessTty, AfterAFailedOpenEveryOperationFails)
{
    fitTty(onTty().put(12, le32(14400)));
    start();
    EXPECT_TRUE(board.logged("MCUUART_uartCfg failed !"));
    EXPECT_FALSE(board.pin(kPowerPin).isClaimed());
    EXPECT_EQ(put(30, hex("01")), -1);
    EXPECT_EQ(get(29, 8), std::nullopt);
}

}  // namespace
