// What the access-control microcontroller does on both links, with the card reader and the fingerprint module behind
// it.
#include "tests/mcu/access_fixture.h"

namespace {

using namespace rig;
using testing::IsEmpty;

class Access : public AccessTest, public testing::WithParamInterface<bool> {
protected:
    Access()
    {
        if (onSpiLink())
            fitSpi();
        else
            fitTty();
    }

    static bool onSpiLink() { return GetParam(); }
    void fitCardReader() { board.configure(zel::ModuleId::Rfcard, Bytes(272).put(0, le32(2)).put(160, le32(1))); }
};

INSTANTIATE_TEST_SUITE_P(Links, Access, testing::Bool(), [](const auto &info) { return info.param ? "Spi" : "Tty"; });

TEST_P(Access, ACardReachesTheReaderOnceWithEveryByte)
{
    fitCardReader();
    start();
    const Device reader("zelRfcard");
    // An empty queue fails the read, which copies nothing out.
    const auto failedRead = [&reader] {
        Bytes card(56, 0xEE);
        EXPECT_EQ(reader.ioctl(0xC0045200, card.data()), -1);
        return card;
    };
    const struct {
        u8 type;
        const char *payload;
        u32 kind;
        const char *number;
    } cases[] = {
        {14, "01 12 34 56 78", 1, "12 34 56 78"},
        {14, "02 01 02 03 04 05 06 07 08 09 0a 5a", 3, "01 02 03 04 05 06 07 08 09 0a 5a"},
        {6, "de ad be ef", 0, "de ad be ef"},
        {6, "01 02 03 04 05 06 07 08 09 0a", 0, "01 02 03 04 05 06 07 08 09 0a"},
        {6, "01 02 03 04 05 06 07", 3, "01 02 03 04 05 06 07"},
    };
    for (const auto &card : cases) {
        say(card.type, hex(card.payload));
        const Bytes number = hex(card.number);
        EXPECT_EQ(reader.query(0xC0045200, Bytes(56, 0xEE)),
                  Bytes(56).put(0, words({1, card.kind, number.size()}) + number));
        EXPECT_EQ(failedRead(), Bytes(56, 0xEE));
    }

    // A number that does not fit takes the queue with it.
    say(14, Bytes(13, 1));
    say(14, hex("01 12 34 56 78"));
    EXPECT_EQ(failedRead(), Bytes(56, 0xEE));
    EXPECT_EQ(failedRead(), Bytes(56, 0xEE));
    EXPECT_EQ(board.logCount("Buf size is not enough! type:14,len:13 rlen:12"), onSpiLink() ? 1U : 0U);
    EXPECT_EQ(readProc("zelRfcard"), "this module is rf mcu!\n");
}

TEST_P(Access, TheEncryptionFlagIsSentAndGivenAgainOnRequest)
{
    fitCardReader();
    start();
    const Device misc("zelMisc");
    EXPECT_EQ(misc.send(0xC0044D53, Bytes(64).put(0, hex("09 00 01"))), 0);
    EXPECT_EQ(misc.send(0xC0044D53, Bytes(64).put(0, hex("0a 00 ff"))), 0);
    EXPECT_EQ(heard(), frames("5a 22 02 01 ff 7e"));

    say(34, hex("00"));
    say(34, hex("01"));
    EXPECT_EQ(heard(), frames("5a 22 02 01 ff 7e"));
}

TEST_P(Access, FindsFramesThatAreRunTogetherOrAmongNoise)
{
    start();
    emit(hex("00 ff 13  5a 04 02 07 01 68  5a 04 02 08 01 00  5a 08 00 62  5a 04 02 5a 00 ba  77"));
    EXPECT_EQ(key(), words({7, 1}));
    EXPECT_EQ(key(), words({0x5A, 0}));
    EXPECT_EQ(key(), words({0, 0}));
    EXPECT_EQ(board.logCount("check sum wrong"), onSpiLink() ? 0U : 1U);

    // SPI gives a frame up at a bad type or a length above 125; the tty reads on to its end, up to 132.
    const Bytes inner = hex("5a 04 02 09 01 6a");
    for (const Bytes &outer : {AccessFirmware::frame(44, inner), AccessFirmware::frame(8, inner + Bytes(120))}) {
        emit(outer);
        EXPECT_EQ(key(), onSpiLink() ? words({9, 1}) : words({0, 0}));
    }
    EXPECT_EQ(board.logCount("cmd not register(0x2c)!"), onSpiLink() ? 0U : 1U);
    emit(hex("5a 04 85") + inner);
    EXPECT_EQ(key(), words({9, 1}));
    EXPECT_EQ(board.logCount("uart mcu rx too long(133)!"), onSpiLink() ? 0U : 1U);
}

TEST_P(Access, SurvivesRandomBytesAndRandomMessages)
{
    fitCardReader();
    start();
    writeProc("zelMcu", onSpiLink() ? "o" : "-r");
    emit(noise(1000) + Bytes(140));
    for (const u32 type : {1, 2, 4, 5, 6, 12, 14, 15, 19, 22, 27, 28, 33, 34, 42, 43, 64, 85, 103, 105})
        emit(AccessFirmware::frame(type, {}) + AccessFirmware::frame(type, noise(3 + type * 7 % 80, type)));
    for (u32 round = 0; round < 2; ++round) {
        Device("zelRfcard").send(0xC0045200, Bytes(56));
        get(29, 8);
        key();
        device->send(command(31), Bytes(56));
    }
    say(4, hex("07 01"));
    EXPECT_EQ(key(), words({7, 1}));
}

TEST_P(Access, AFullQueueIsEmptied)
{
    start();
    Bytes events;
    for (u32 i = 0; i < (onSpiLink() ? 23U : 44U); ++i)
        events += AccessFirmware::frame(4, {static_cast<u8>(i), 1});
    emit(events);
    EXPECT_EQ(key(), words({onSpiLink() ? 22U : 43U, 1}));
    EXPECT_TRUE(board.logged(onSpiLink() ? "WARN  : FIFO full, MSG_TYPE:4\n" : "WARN  : FIFO full, MSG_TYPE:0x4\n"));
}

TEST_P(Access, APasswordReachesItsReaderAndNeverTheLog)
{
    start();
    writeProc("zelMcu", onSpiLink() ? "O" : "-r");
    board.clearLog();
    const Bytes password = hex("5a 1c 06 00 04 c1 c2 c3 c4 8a");
    emit(password);
    EXPECT_EQ(get(29, 8), hex("c1 c2 c3 c4"));
    EXPECT_EQ(get(29, 8), std::nullopt);

    // Nor when it is taken for another frame's payload, or for noise after a pause.
    say(8, password);
    emit(password.slice(0, 4));
    sleep(300ms);
    emit(password.slice(4));
    put(30, hex("01 02"));
    EXPECT_TRUE(board.logged("Wiegand config len:2 buf:0x1 0x2 0x0 0x0 0x0 0x0 0x0 0x0\n"));
    EXPECT_TRUE(board.logged(onSpiLink() ? "0x5a 0x1c 0x06 \n" : "MCUUARTQE rx: 1c .\n"));
    for (const char *secret : {"c1 ", "c2 ", "c3 ", "c4 ", "8a "})
        EXPECT_FALSE(board.logged(secret));

    get(29, 8);  // whatever the link has made of the last one
    say(28, hex("00 04 c1"));
    EXPECT_EQ(get(29, 8), hex("c1 00 00 00"));
    say(28, hex("00 ff"));
    EXPECT_EQ(get(29, 8), std::nullopt);
}

TEST_P(Access, AlarmsAndWiegandCardsComeInAndGoOut)
{
    start();
    Bytes bits(4, 0xEE);
    EXPECT_EQ(board.call("MCU_getAlarm", out(bits)), onSpiLink() ? 0 : -1);
    EXPECT_EQ(bits, Bytes(4));
    EXPECT_EQ(board.call("MCU_getAlarm", out(bits)), -1);
    say(1, hex("05 01"));
    EXPECT_EQ(board.call("MCU_getAlarm", out(bits)), 0);
    EXPECT_EQ(bits, hex("05 01 00 00"));

    say(103, hex("00 00 01 0a 0b 0c 0d"));
    EXPECT_EQ(device->query(command(31), Bytes(56, 0xEE)), Bytes(56).put(8, le32(4) + hex("0a 0b 0c 0d")));
    EXPECT_EQ(device->query(command(31), Bytes(56, 0xEE)), Bytes(56));

    EXPECT_EQ(board.call("MCU_setAlarm", in(hex("03 00 00 00"))), 0);
    EXPECT_EQ(device->send(command(32), 0x102), 0);
    EXPECT_EQ(put(30, hex("01 02")), 0);
    EXPECT_EQ(heard(), frames("5a 01 04 03 00 00 00 62 | 5a 67 01 02 c4 | 5a 1d 02 01 02 7c"));
}

TEST_P(Access, TheWiegandOutputReportsItsOutcome)
{
    start();
    const auto outcome = [&](Bytes data) {
        Request request{kType, 0, data.size(), data.data()};
        EXPECT_EQ(device->ioctl(command(28), &request), 0);
        return data.as<s32>();
    };
    say(27, hex("02"));  // stale
    for (const auto &[reply, result] : {std::pair{"00", 0}, {"01", -2}, {"02", -1}, {"09 00 00", 3}}) {
        mcu->answers[27] = frames(reply);
        EXPECT_EQ(outcome(hex("02 11 22 33 44")), result);
        EXPECT_EQ(heard(), frames("5a 1b 05 02 11 22 33 44 26"));
    }
    EXPECT_EQ(outcome(hex("03 11 22 33")), -1);
    EXPECT_EQ(outcome(Bytes(11)), -1);
    EXPECT_THAT(heard(), IsEmpty());

    mcu->answers[27] = {};
    const Time begin = now();
    EXPECT_EQ(outcome(Bytes(4)), -1);
    EXPECT_TRUE(near(now() - begin, 1s));
}

TEST_P(Access, AColourIsSentOnceAndAnUpgradeForgetsOnlyTheVersion)
{
    start();
    EXPECT_EQ(version(), hex("01 02 03 04"));
    EXPECT_EQ(version(), hex("01 02 03 04"));
    EXPECT_EQ(heard(), frames("5a 0c 04 00 00 00 00 6a"));
    for (const u32 state : {1, 1, 2, 3, 4, 0})
        EXPECT_EQ(setLed(2, 0x204, state), 0);
    EXPECT_EQ(setLed(2, 0x200, 1), 0);
    EXPECT_EQ(heard(), frames("5a 1f 04 02 00 00 ff 7e | 5a 1f 04 02 00 ff 00 7e | 5a 1f 04 02 ff 00 00 7e |"
                              "5a 1f 04 02 00 00 00 7f | 5a 0b 02 02 01 6a"));

    EXPECT_EQ(put(7, {}), 0);
    EXPECT_EQ(setLed(2, 0x204, 1), onSpiLink() ? 0 : -1);
    emit(hex("43 06"));  // the boot loader
    EXPECT_EQ(get(5, 2), hex("43 06"));
    EXPECT_THAT(heard(), IsEmpty());

    mcu->answers[12] = frames("05 06 07 08");
    EXPECT_EQ(put(8, {}), 0);
    EXPECT_EQ(version(), hex("05 06 07 08"));
    EXPECT_EQ(setLed(2, 0x204, 1), 0);
    EXPECT_EQ(heard(), frames("5a 0c 04 00 00 00 00 6a | 5a 1f 04 02 00 00 ff 7e"));
}

TEST_P(Access, Com2IsAStreamAndASendNeverWrapsItsLength)
{
    start();
    say(2, hex("01 02 03"));
    say(2, hex("04"));
    EXPECT_EQ(get(12, 2, 2), hex("01 02"));
    EXPECT_EQ(get(12, 9, 2), hex("03 04"));

    const u32 longest = onSpiLink() ? 255 : 132;
    EXPECT_EQ(put(11, Bytes(longest + 1), 2), -1);
    EXPECT_EQ(put(11, Bytes(300), 2), -1);
    EXPECT_TRUE(board.logged("data too long(300)!"));
    EXPECT_EQ(put(11, noise(longest), 2), 0);
    EXPECT_EQ(heard(), Frames{AccessFirmware::frame(2, noise(longest))});
}

TEST_P(Access, PassesWholeFaultCodesOn)
{
    start();
    say(42, hex("09 09 09"));
    say(42, hex("01 02 03 04"));
    EXPECT_EQ(board.faults(), std::set<u32>{0x04030201});
}

TEST_P(Access, TheProcFileTriesTheLink)
{
    start();
    const std::string option = onSpiLink() ? "P" : "-p";
    writeProc("zelMcu", option + " 3\n");
    EXPECT_EQ(board.logCount("version:1,2,3,4 \n"), 3U);
    EXPECT_TRUE(board.logged("total:3,succ:3,fail:0"));

    mcu->answers[12] = {};
    writeProc("zelMcu", option + " 1\n");
    EXPECT_TRUE(board.logged("total:1,succ:0,fail:1"));
    for (const char *rest : {"", " 1x\n"})
        writeProc("zelMcu", option + rest);
    EXPECT_EQ(board.logCount("total:0,succ:0,fail:0"), 2U);
    writeProc("zelMcu", option + " 1234567\n");
    EXPECT_TRUE(board.logged("Para is more than 9!"));
}

TEST_P(Access, CarriesTheFingerprintModulesMessages)
{
    board.configure(zel::ModuleId::Finger, Bytes(40).put(0, words({0, 2, 0, kNoPin})));
    start();
    const Device finger("zelFinger");
    const auto write = [&](const Bytes &data) {
        return finger.send(0xCE475201, Request{kType, 0, data.size(), data.data()});
    };
    writeProc("zelFinger", "-o");
    EXPECT_EQ(write(hex("01 02")), 2);
    EXPECT_TRUE(board.logged("Finger tx: 5a 40 02 01 02 9f .\n"));
    EXPECT_EQ(write(noise(252)), 252);
    EXPECT_EQ(write(noise(253)), -1);
    EXPECT_EQ(finger.send(0xCE475201, Request{kType, 0, 2, kWildPointer}), -1);
    EXPECT_EQ(heard(), (Frames{hex("5a 40 02 01 02 9f"), AccessFirmware::frame(64, noise(252))}));

    Bytes message(125);
    const Request request{kType, 0, ~0U, message.data()};
    say(64, noise(125));
    EXPECT_EQ(finger.send(0xCE475202, request), 125);
    EXPECT_EQ(message, noise(125));
    EXPECT_EQ(finger.send(0xCE475202, request), -1);
}

}  // namespace
