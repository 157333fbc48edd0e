// What only the SPI link to the access-control microcontroller does, and the RZ line's link in its place.
#include <zel/alarm.h>
#include <zel/led.h>

#include "tests/mcu/access_fixture.h"

namespace {

using namespace rig;
using testing::IsEmpty;
using AccessSpi = AccessTest;

TEST_F(AccessSpi, StartsAndSendsItsCommands)
{
    auto &model = fitSpi();
    EXPECT_EQ(start(), frames("5a 0c 04 00 00 00 00 6a"));
    EXPECT_TRUE(board.logged("mcuSoftwareVer: V01 02 03 04 \n"));
    EXPECT_TRUE(board.pin(kPowerPin).level());
    EXPECT_EQ(model.settings.mode & 3, 1U);

    EXPECT_EQ(board.callInternal("MCU_syncMcu"), 0);
    EXPECT_EQ(board.call("MCU_shutdown"), 0);
    EXPECT_EQ(board.call("MCU_openDoor", 3, 1), 0);
    EXPECT_EQ(board.call("MCU_extPower", 0, 9), 0);
    EXPECT_EQ(put(13, hex("aa")), 0);
    EXPECT_EQ(heard(), frames("5a 20 01 01 7c | 5a 0d 01 0c 74 | 5a 07 01 07 69 | 5a 10 01 09 74 | 5a 05 01 aa 0a"));
    EXPECT_FALSE(board.logged("TxBuf"));

    say(5, hex("11 22"));
    say(15, hex("00"));
    say(3, hex("00"));
    EXPECT_EQ(get(14, 8), hex("11 22"));
    EXPECT_EQ(get(15, 1), hex("01"));
    EXPECT_EQ(get(15, 1), hex("00"));
    EXPECT_TRUE(board.logged("unknow packet:3\n"));
    EXPECT_EQ(board.call("MCU_wdtFeed"), -1);
    EXPECT_TRUE(board.logged("WARN  : can not support MCUSPIQE_wdtFeed\n"));
    EXPECT_EQ(readProc("zelMcu"), "R");

    device.reset();
    board.unload();
    EXPECT_TRUE(board.pin(kPowerPin).level());
}

TEST_F(AccessSpi, TellsSomeProductsWhichTheyAre)
{
    fitSpi();
    const Bytes ask = hex("5a 0c 04 00 00 00 00 6a");
    const Bytes set2 = hex("5a 15 01 02 72");
    const Bytes query2 = hex("5a 16 01 02 73");
    const Bytes set1 = hex("5a 15 01 01 71");
    const Bytes query1 = hex("5a 16 01 01 72");
    mcu->answers[22] = frames("02");
    const std::pair<const char *, Frames> cases[] = {
        {"Tamrel1K-X", {ask}},
        {"Tamrel1B", {ask, set2, query2, set2}},
        {"Tamrel3P", {ask, set2, query2, set2}},
        {"Tamrel3Q", {ask, set1, query1, set1, set1, query1, set1, set1, query1, set1}},
    };
    for (const auto &[product, sent] : cases) {
        board.hwid.product = product;
        EXPECT_EQ(start(), sent) << product;
        device.reset();
        board.unload();
    }
    EXPECT_EQ(board.logCount("set dev info fail"), 1U);
}

TEST_F(AccessSpi, BytesThatComeInDuringASendBelongToTheStream)
{
    auto &model = fitSpi();
    start();
    const Bytes event = hex("5a 04 02 07 01 68");
    for (u32 inSend = 1; inSend <= 5; ++inSend) {
        model.hold(Bytes(5 - inSend) + event);
        board.call("MCU_shutdown");  // five bytes
        emit({});
        EXPECT_EQ(key(), words({7, 1})) << inSend;
    }

    Bytes frame = hex("5a 40 00 9a");
    model.hold(hex("01 02 03 04"));
    EXPECT_EQ(board.call("MCU_FingerWrite", kType, 0, out(frame), 4), 4);
    EXPECT_EQ(frame, hex("01 02 03 04"));
}

TEST_F(AccessSpi, TheExtensionPortsHaveTheirOwnQueuesAndWakeAPoll)
{
    fitSpi(onSpi().put(1020, le32(16)));
    start();
    EXPECT_EQ(device->poll(0ms), 0);
    after(50ms, [&] { mcu->say(19, hex("05 01 02")); });
    EXPECT_EQ(device->poll(1s), POLLIN);
    EXPECT_EQ(get(12, 9, 5), hex("01 02"));
    for (u32 round = 0; round < 2; ++round) {  // the second wraps around
        say(19, hex("03") + noise(12));
        EXPECT_EQ(get(12, 99, 3), noise(12));
    }
    say(19, hex("03") + noise(12));
    say(19, hex("03") + noise(5));
    say(19, hex("04 01"));
    EXPECT_TRUE(board.logged("FIFO in fail, MSG_TYPE:19"));
    EXPECT_TRUE(board.logged("CMD_SERIAL_EXTEND ch:4 is err"));

    say(19, hex("03 01"));
    EXPECT_EQ(put(10, hex("03 60"), 3), 0);
    say(19, hex("05 01"));
    EXPECT_EQ(device->send(command(37), 5), 0);
    EXPECT_EQ(device->poll(0ms), 0);

    EXPECT_EQ(put(10, hex("00"), 4), 0);
    EXPECT_EQ(put(10, hex("00"), 6), -1);
    EXPECT_EQ(put(11, Bytes(255), 5), -1);
    EXPECT_EQ(put(11, Bytes(254), 5), 0);
    EXPECT_EQ(put(11, hex("07"), 4), 0);
    EXPECT_EQ(heard(),
              (Frames{hex("5a 03 02 03 60 c2"), hex("5a 13 ff 05") + Bytes(254) + hex("71"), hex("5a 55 01 07 b7")}));
}

TEST_F(AccessSpi, TheSmartHomePortKeeps39Messages)
{
    fitSpi();
    start();
    Bytes messages;
    for (u8 i = 0; i < 41; ++i)
        messages += AccessFirmware::frame(85, {i, 0xAB, 0xCD});
    emit(messages);
    for (u8 i = 0; i < 39; ++i)
        EXPECT_EQ(get(12, 2, 4), (Bytes{i, 0xAB}));
    EXPECT_EQ(get(12, 2, 4), Bytes{});
    say(85, noise(125));
    EXPECT_EQ(get(12, 200, 4), noise(125));
}

TEST_F(AccessSpi, TurnsTheBatterysReadingIntoALevel)
{
    fitSpi();
    Bytes battery(260);
    for (u32 i = 0; i < 36; ++i)
        battery.put(4 + 2 * i, le16(0xFFF0 - 0x100 * i)).put(76 + i, Bytes{static_cast<u8>(100 - i)});
    board.configure(zel::ModuleId::Battery, battery.put(117, hex("63 03")).put(132, le32(2)));
    start();
    mcu->answers[43] = frames("00 01");
    for (const auto &[reading, expected] : {std::pair{"40 ff ff", words({1, 100, 1})},
                                            {"40 ef 0f", words({1, 99, 1})},
                                            {"40 ee 0f", words({0, 98, 1})},
                                            {"40 00 00", words({0, 65, 1})}}) {
        mcu->answers[105] = frames(reading);
        EXPECT_EQ(device->query(command(3), Bytes(160)).slice(16, 12), expected);
        EXPECT_EQ(heard(), frames("5a 69 03 40 00 00 06 | 5a 2b 02 00 00 87"));
    }

    // A status that could not be read whole is not copied out in part.
    const auto failedStatus = [&] {
        Bytes status(160, 0xEE);
        EXPECT_EQ(device->ioctl(command(3), status.data()), -1);
        return status;
    };
    mcu->answers[43] = {};
    EXPECT_EQ(failedStatus(), Bytes(160, 0xEE));
    EXPECT_TRUE(board.logged("getPowerLinkState fail"));
    mcu->answers[43] = frames("00 01");
    mcu->answers[105] = {};
    EXPECT_EQ(failedStatus(), Bytes(160, 0xEE));
    EXPECT_TRUE(board.logged("): getBatteryAdcValue fail"));
    mcu->answers[105] = frames("41 00 00");
    EXPECT_EQ(failedStatus(), Bytes(160, 0xEE));
    EXPECT_TRUE(board.logged("getBatteryAdcValue not match"));
}

TEST_F(AccessSpi, TheProcFileReachesTheAlarmAndLedModules)
{
    fitSpi();
    board.configure(zel::ModuleId::AlarmExtend,
                    ZEL_AlarmExtendCfg{.alarmType = ZEL_ALARM_TYPE_MCU, .mask = 0x10, .mcuBits = 2});
    const auto led = [](u16 number, u16 type) {
        return ZEL_LedCfg{.gpio = number, .type = type, .ledId = number, .way = ZEL_LED_WAY_MCU};
    };
    board.configure(zel::ModuleId::Led, {led(5, 0x200), led(6, 0x204), led(7, 0x21)});
    start();
    say(1, hex("02"));
    EXPECT_EQ(writeProc("zelMcu", "a"), 1);
    EXPECT_TRUE(board.logged("alarm :0x00000010.\n"));

    for (const auto &[text, lit] : {std::pair{"L 1 0\n", "5a 0b 02 05 01 6d"},
                                    {"l 3 1\n", "5a 1f 04 06 ff 00 00 82"},
                                    {"L 9", "5a 0b 02 07 09 77"}}) {
        EXPECT_GT(writeProc("zelMcu", text), 0);
        sleep(150ms);
        EXPECT_THAT(heard(), testing::Contains(hex(lit))) << text;
    }
    writeProc("zelMcu", "L");
    EXPECT_TRUE(board.logged("The para is invalid"));
}

TEST_F(AccessSpi, AMessageFromDuringAnUpgradeIsFetchedAtItsEnd)
{
    fitSpi();
    start();
    put(7, {});
    EXPECT_EQ(get(5, 2), Bytes{});
    say(4, hex("07 01"));
    EXPECT_EQ(key(), words({0, 0}));
    put(8, {});
    sleep(20ms);
    EXPECT_EQ(key(), words({7, 1}));
}

TEST_F(AccessSpi, ReportsBusErrorsAndUnloadsWithItsPinStuck)
{
    auto &model = fitSpi();
    start();
    model.port().failAll();
    EXPECT_EQ(board.call("MCU_shutdown"), -1);
    say(4, hex("07 01"));
    get(5, 2);
    EXPECT_EQ(board.faults(), (std::set<u32>{0x50300016, 0x50300017}));
    EXPECT_LT(board.logCount("Fail to read!"), 10U);

    model.stuck = true;
    model.port().heal();
    sleep(30ms);
    EXPECT_EQ(key(), words({7, 1}));
    device.reset();
    EXPECT_EQ(board.tryUnload(), 0);
}

TEST_F(AccessSpi, WithoutItsPinEveryOperationFails)
{
    fitSpi(onSpi(0, kNoPin));
    EXPECT_THAT(start(), IsEmpty());
    EXPECT_TRUE(board.logged("MCUSPI_open is fail!"));
    EXPECT_FALSE(board.pin(0).isClaimed());
    EXPECT_EQ(board.call("MCU_shutdown"), -1);
    EXPECT_EQ(put(6, hex("01")), -1);
    EXPECT_EQ(writeProc("zelMcu", "S"), -1);
}

TEST_F(AccessSpi, TheRzLineOnlyReadsBlocks)
{
    auto &model = fitSpi();
    board.hwid[Hwid::Line] = Hwid::Rz;
    describe({descriptor(9, 5), onSpi()});
    start();
    model.hold(noise(6160));
    EXPECT_EQ(get(5, 6160, 10), noise(6160));
    EXPECT_EQ(get(5, 6161, 10), std::nullopt);
    EXPECT_EQ(put(6, hex("01 02 03")), 1);
    EXPECT_EQ(model.port().count(), 1U);

    model.port().failNext();
    EXPECT_EQ(get(5, 4, 10), Bytes(4, 0xEE)) << "nothing of the last block";
    EXPECT_TRUE(board.logged("MCUSPI_rawRead Fail to read!"));
}

}  // namespace
