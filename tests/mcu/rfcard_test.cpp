// The card-reader class and its two serial readers. The microcontroller's reader is in access_test.cpp.
#include <vem_records.h>
#include <zel/rfcard.h>

#include "tests/chips/card_readers.h"
#include "tests/sweep/not_started.h"

namespace {

using namespace rig;

constexpr u32 kRead = 0xC0045200;
constexpr u32 kFm17550 = 5;
constexpr u32 kHid = 6;
constexpr u32 kResetPin = 105;

Bytes record(u32 reader)
{
    return Bytes(272).put(0, words({reader, 3, kResetPin, 2, 9600, 1, 0, 8, 106, 107}) + le16(4) + le16(5));
}

Bytes card(u32 kind, const Bytes &number) { return Bytes(56).put(0, words({0, kind, number.size()}) + number); }

class Rfcard : public BoardTest {
protected:
    void load(const Bytes &bytes)
    {
        board.configure(zel::ModuleId::Rfcard, bytes);
        board.load();
    }

    // Empty without a card.
    static Bytes check()
    {
        Bytes bytes(56, 0xEE);
        return Device("zelRfcard").ioctl(kRead, bytes.data()) == 0 ? bytes : Bytes{};
    }

    void expectDropped(const Bytes &frame, const char *reason)
    {
        board.clearLog();
        line.send(frame);
        EXPECT_EQ(check(), Bytes{}) << reason;
        EXPECT_TRUE(board.logged(reason));
    }

    SerialModel &line = board.attach<SerialModel>("/dev/ttyS2");
};

class SerialRfcard : public Rfcard, public testing::WithParamInterface<u32> {
protected:
    static bool isHid() { return GetParam() == kHid; }
    static Bytes frame(const Bytes &number)
    {
        return isHid() ? HidReader::frame(number) : Fm17550Reader::frame(number);
    }
};

INSTANTIATE_TEST_SUITE_P(Readers, SerialRfcard, testing::Values(kFm17550, kHid),
                         [](const auto &info) { return info.param == kHid ? "Hid" : "Fm17550"; });

TEST_P(SerialRfcard, ACardArrivesOnceWithEveryByte)
{
    load(record(GetParam()));
    EXPECT_EQ(board.pin(kResetPin).levels(), "01");
    EXPECT_TRUE(waited(board.pin(kResetPin).pulses(false).at(0), 10ms));
    EXPECT_EQ(board.pin(106).mux(), (PinMux{4, 0}));
    EXPECT_EQ(board.pin(107).mux(), (PinMux{5, 0}));
    EXPECT_EQ(line.baud(), 9600U);

    line.send(isHid() ? hex("00 12 00 00 00 00 00 00 00 00 00 00 01 05 00 0d 11 13 ff 99 81 1c")
                      : hex("a6 00 0d 00 00 00 04 0d 11 13 ff 99 01 00 c7"));
    EXPECT_EQ(check(), card(0, hex("0d 11 13 ff")));
    const Bytes longest = noise(isHid() ? 44 : 22);
    line.send(frame(longest));
    EXPECT_EQ(check(), card(1, longest));

    const Time begin = now();
    EXPECT_EQ(check(), Bytes{});
    EXPECT_TRUE(near(now() - begin, 1s));

    line.send(frame(hex("0a bc")));
    writeProc("zelRfcard", "p");
    EXPECT_TRUE(board.logged("card No:a bc \n"));
    EXPECT_EQ(board.logCount("card num:0x0a 0xbc \n"), isHid() ? 0U : 1U);
    EXPECT_EQ(readProc("zelRfcard"), isHid() ? "this module is HID!\n" : "");
}

TEST_P(SerialRfcard, AFrameMayBeSplitAnywhere)
{
    load(record(GetParam()));
    check();
    const Bytes whole = frame(hex("01 02 03 04"));
    for (u32 cut = 1; cut < whole.size(); ++cut) {
        // Each first half is found at the end of one of the reader's sleeps, by turns its first and its second.
        for (const Duration idle : {50ms, 150ms}) {
            sleep(idle);
            line.send(whole.slice(0, cut));
            sleep(90ms);
            line.send(whole.slice(cut));
            EXPECT_EQ(check(), card(1, hex("01 02 03 04"))) << cut;
        }
    }
}

TEST_P(SerialRfcard, FourCardsWaitAndTheFifthIsDropped)
{
    load(record(GetParam()));
    check();
    for (u8 i = 0; i < 5; ++i)
        line.send(frame({i}));
    EXPECT_TRUE(board.waitForLog("JOQ_queGet hRfcardFreeQue fail"));
    for (u8 i = 0; i < 4; ++i)
        EXPECT_EQ(check(), card(1, {i}));
    EXPECT_EQ(check(), Bytes{});
}

TEST_P(SerialRfcard, RecoversFromNoiseAndUnloadsWithAHungUpLine)
{
    load(record(GetParam()));
    line.send(noise(2000));
    EXPECT_EQ(check(), Bytes{});
    line.send(frame(hex("07")));
    EXPECT_EQ(check(), card(1, hex("07")));

    line.hangUp();
    EXPECT_EQ(check(), Bytes{});
    EXPECT_EQ(board.tryUnload(), 0);
}

TEST_P(SerialRfcard, OnlyTheFm17550IsResetWithoutItsClaim)
{
    load(record(GetParam()).put(8, le32(106)).put(32, le32(0xFFFF)));
    board.unload();
    board.pin(106).clearHistory();
    board.pin(106).failClaim();
    board.load();
    EXPECT_TRUE(board.logged(isHid() ? "HID get gpio error" : "VEM_gpioGetPin failed"));
    EXPECT_EQ(board.pin(106).levels(), isHid() ? "" : "01");
    EXPECT_TRUE(Device::exists("zelRfcard"));
}

TEST_F(Rfcard, TheHidReaderDropsUnsoundFrames)
{
    load(record(kHid));
    Bytes swapped = HidReader::frame(hex("01 02"));
    std::swap(swapped[swapped.size() - 2], swapped.back());
    expectDropped(swapped, "check error");
    expectDropped(hex("00 0c") + Bytes(6), "read data len = 12 error");
    expectDropped(hex("00 fd") + Bytes(6), "read data len = 253 error");
    expectDropped(swapped.slice(0, 5), "read data len error");
    expectDropped(swapped.slice(0, 12), "read data and tail error");
    expectDropped(HidReader::sealed(Bytes(20)), "card number len = -1 error");
    expectDropped(HidReader::sealed(Bytes(15).put(11, hex("04"))), "card number len = 3 error");
    expectDropped(HidReader::frame(Bytes(45)), "card number len = 45 error");
}

TEST_F(Rfcard, TheFm17550SkipsNoiseAndDropsUnsoundFrames)
{
    load(record(kFm17550).put(44, hex("01")));
    Bytes frame = Fm17550Reader::frame(hex("01 02"));
    line.send(hex("00 13 ff") + frame + hex("77"));
    EXPECT_EQ(check(), card(1, hex("01 02")));

    frame.back() ^= 0xA6;
    expectDropped(frame, "check error");
    expectDropped(hex("a6 00 1f 00 00 00"), "read data len = 31 error");
    expectDropped(hex("a6 00 03 00 00 00"), "read data len = 3 error");
    expectDropped(Fm17550Reader::sealed(hex("00 00 00 03 01 02 02 00")), "card number len = 3 error");
}

TEST_F(Rfcard, TheHidReaderMayBeOnUsb)
{
    auto &usb = board.attach<HidReader>("/dev/ttyUSB2");
    load(record(kHid).put(44, hex("01")).put(160, le32(1)));
    usb.send(HidReader::frame(hex("07")));
    usb.send(HidReader::frame(hex("08")));
    EXPECT_EQ(Device("zelRfcard").ioctl(kRead + 1, kWildPointer), 0);
    EXPECT_EQ(Device("zelRfcard").ioctl(kRead, kWildPointer), -1);
    EXPECT_EQ(check(), card(1, hex("08")));
    EXPECT_EQ(Device("zelMisc").send(0xC0044D53, Bytes(64).put(0, hex("0a 00 01"))), 0);
}

TEST_F(Rfcard, ABadRecordLeavesNothing)
{
    const std::pair<Bytes, const char *> cases[] = {
        {record(0), "Can't get the rfcard type 0 !"},
        {record(7), "Can't get the rfcard type 7 !"},
        {record(kHid).put(4, le32(4)), "Unknow RF Interface TYPE :4."},
        {record(kFm17550).put(4, le32(2)), "Unsupport RF Interface TYPE :02."},
        {record(kHid).put(16, le32(14400)), "unsupported baudrate 14400"},
        {record(kHid).put(44, hex("01")), "open /dev/ttyUSB2 err"},
        {record(kFm17550).put(12, le32(77)), "open ttyS(AMA)77 error"},
    };
    for (const auto &[bytes, reason] : cases) {
        load(bytes);
        EXPECT_TRUE(board.logged(reason));
        EXPECT_FALSE(Device::exists("zelRfcard") || procExists("zelRfcard") || board.pin(kResetPin).isClaimed());
        board.unload();
    }
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    // Its key request reaches the reader, whose microcontroller gives 0 while there is none.
    NotStarted{
        "CardReaderWithoutAMicrocontroller",
        [](Board &board) { board.configure(zel::ModuleId::Rfcard, ZEL_RfcardCfg{.readerId = 2, .takesKeyInfo = 1}); },
        {"zelRfcard"}},
    NotStarted{"CardReaderWhoseReaderDidNotStart",
               [](Board &board) {
                   board.configure(zel::ModuleId::Rfcard, ZEL_RfcardCfg{.readerId = 5,
                                                                        .interface = 2,
                                                                        .resetGpio = VEM_GPIO_NONE,
                                                                        .secondMuxPin = VEM_GPIO_NONE,
                                                                        .firstMuxPin = VEM_GPIO_NONE,
                                                                        .takesKeyInfo = 1});
               },
               {},
               {},
               -1},
};

INSTANTIATE_TEST_SUITE_P(Mcu, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
