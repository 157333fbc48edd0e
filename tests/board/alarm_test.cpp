// Alarm inputs and outputs: on pins, behind the microcontroller, and mixed with the FPGA's.
#include "tests/board/panel_fixture.h"

namespace rig {
namespace {

// Builds alarm configurations as raw bytes, loads the driver with them and compares what the misc
// device's commands report or switch with the levels of modelled pins and the frames of a modelled
// microcontroller. The configuration has to be in place before the load. Inputs are sampled over
// time, so most tests of inputs let time pass between moving a pin and asking, and a short alarm
// is used up by the command that reports it.
class Alarm : public PanelTest {
protected:
    static constexpr u32 kGet = 1;
    static constexpr u32 kSet = 2;
    static constexpr u32 kGetExtended = 17;
    static constexpr u32 kSetExtended = 18;
    static constexpr u32 kSetMixed = 23;
    static constexpr u32 kSetPirThresholds = 69;

    // Level is the one at which the contact is in alarm or switched on, so an input with level 0
    // alarms when low. Mask holds the bits it stands for. In a list where all masks are 0 the bit
    // follows the position, so the 32nd input is 0x80000000.
    struct Contact {
        u16 pin;
        u16 level = 1;
        u32 mask = 0;
    };
    using Contacts = std::vector<Contact>;

    static Bytes record(const Contacts &inputs, const Contacts &outputs = {})
    {
        // Pins start at 0, levels at 128 and masks at 256, each with room for 32 inputs and then
        // 32 outputs. The mirror pins start at 516, after their count at 512. Unused pins are
        // 0xFFFF.
        Bytes bytes = Bytes(836).put(0, Bytes(128, 0xFF)).put(516, Bytes(64, 0xFF));
        for (size_t list = 0; const Contacts &contacts : {inputs, outputs}) {
            // Inputs start at entry 0 and outputs at entry 32, so the first output has its pin at
            // byte 64, its level at 192 and its mask at 384. A list of more than 32 inputs would
            // run into the outputs.
            for (size_t i = list++ * 32; const Contact &contact : contacts) {
                bytes.put(2 * i, le16(contact.pin)).put(128 + 2 * i, le16(contact.level));
                bytes.put(256 + 4 * i++, le32(contact.mask));
            }
        }
        return bytes;
    }

    void start(const Bytes &record)
    {
        board.configure(zel::ModuleId::Alarm, record);
        board.load();
    }

    // A direction of 0 is an input and 1 an output. Bits selects from the microcontroller's
    // answer, and invert turns their meaning round.
    static Bytes extended(u32 type, u32 direction, u32 mask, u32 bits = 0, u32 invert = 0)
    {
        return Bytes(268).put(0, words({type, direction, mask, 0, bits, invert}));
    }

    I2cMcu &fitMcu(const Bytes &entries)
    {
        describe({onI2c(1)});
        board.configureSection(zel::ModuleId::AlarmExtend, entries.size() / 268, 268, entries);
        return board.attach<I2cMcu>(kBus, I2cMcu::kAddress);
    }

    // The buffer starts as 0xEE, so a command that leaves it unwritten does not look like one that
    // reports no alarm.
    static u32 get(u32 number = kGet) { return Device("zelMisc").query(command(number), Bytes(16, 0xEE)).as<u32>(); }
    static int set(u32 mask, u32 number = kSet)
    {
        return Device("zelMisc").send(command(number), words({mask, 0, 0, 0}));
    }

    // What is reported once the samples from before now are gone.
    static u32 settled()
    {
        // The first reading uses up an alarm left from before, and the second wait gives the
        // driver new samples to report.
        sleep(500ms);
        get();
        sleep(500ms);
        return get();
    }

    static Timer bounce(u32 pin)
    {
        // The level flips every 15 ms, so it never stands still for longer than that.
        return every(15ms, [pin] { Pin(pin).drive(!Pin(pin).level()); });
    }
};

TEST_F(Alarm, ReportsASteadyInputAndNotABouncingOne)
{
    // Input 1 alarms when low, so it is held high before the load to keep it quiet.
    board.pin(1).drive(true);
    Timer bouncing = bounce(0);
    // Pin 0x1000 is the board's pin 0: the upper bits are not part of the number.
    start(record({{0x1000}, {1, 0}, {2, 7, 0x300}}));
    sleep(3s);
    EXPECT_EQ(get(), 0U);

    bouncing.cancel();
    board.pin(0).drive(true);
    EXPECT_EQ(settled(), 1U);
    board.pin(1).drive(false);
    board.pin(2).drive(true);
    // Pin 0 gives 0x1, pin 1 gives 0x2 now that it is low, and pin 2 gives its mask of 0x300.
    EXPECT_EQ(settled(), 0x303U);
    EXPECT_EQ(get(), 0x303U) << "the last sample stands until there is another";

    board.pin(1).failLevel();
    EXPECT_EQ(settled(), 0x301U) << "an input that cannot be read is in no alarm, whatever its level";
    board.pin(1).failLevel(false);
}

TEST_F(Alarm, ReportsAShortAlarmOnceAfterItHasEnded)
{
    // Access-control terminals take a shorter one.
    for (const auto &[line, length] : {std::pair{Hwid::Elu, 420ms}, {Hwid::Qe, 150ms}}) {
        // The line is set before each load, and the unload at the end of the round lets the next
        // one take effect.
        board.hwid[Hwid::Line] = line;
        start(record({{0}}));
        sleep(10s);
        board.pin(0).drive(true);
        sleep(length);
        board.pin(0).drive(false);
        sleep(1s);

        EXPECT_EQ(get(), 1U);
        EXPECT_EQ(get(), 0U);
        EXPECT_EQ(board.logCount("Que "), 0U);
        board.unload();
    }
}

TEST_F(Alarm, ReportsEitherOfTwoInputsThatShareABit)
{
    // Only pin 0 is driven. Pin 1 stays out of alarm and must not clear the bit they share.
    start(record({{0, 1, 2}, {1, 1, 2}}));
    board.pin(0).drive(true);
    EXPECT_EQ(settled(), 2U);
}

TEST_F(Alarm, ConfirmsAllOfThirtyTwoInputs)
{
    Contacts inputs;
    for (u16 pin = 0; pin < 32; ++pin)
        inputs.push_back({pin});
    // The last input is the one that bounces, so a confirmation that covered fewer than 32 would
    // let bit 31 through.
    Timer bouncing = bounce(31);
    start(record(inputs));
    EXPECT_EQ(settled(), 0U);

    bouncing.cancel();
    board.pin(31).drive(true);
    EXPECT_EQ(settled(), 0x80000000U);
}

TEST_F(Alarm, ReportsTheReservedInputWithoutConfirmingIt)
{
    board.configure(zel::ModuleId::FaceBoard, Bytes(36).put(0, le32(1)).put(15, hex("01")));
    bounce(2);
    board.pin(0).drive(true);
    start(record({{0}, {1}, {2}}));
    sleep(3s);
    // Pin 0 is steady and gives bit 0. Pin 2 bounces all the while and still gives bit 2, unlike
    // the bouncing inputs of the other tests.
    EXPECT_EQ(get(), 0b101U);

    board.unload();
    start(record({}));
    EXPECT_EQ(settled(), 0U);
}

TEST_F(Alarm, ReadsThePinsDirectlyOnTrafficCameras)
{
    board.hwid[Hwid::Line] = Hwid::Omu;
    start(record({{0, 0}, {1, 1, 0x10}, {2}}));
    // There is no wait before this reading. Pin 0 has level 0 and is low, so it is in alarm at
    // once.
    EXPECT_EQ(get(), 0b1U);
    board.pin(0).drive(true);
    board.pin(1).drive(true);
    board.pin(2).drive(true);
    EXPECT_EQ(get(), 0x22U) << "input 0 shifts the bits of the others";
}

TEST_F(Alarm, SwitchesOutputsAndTheirMirrors)
{
    start(record({}, {{8}, {9, 0, 0x10}, {10}, {11}}).put(512, le32(1) + le16(12) + le16(13)));
    EXPECT_EQ(levels({8, 9, 10, 11, 12, 13}), "010000");

    // Pin 9 has level 0 and rests high. For 0x22 it goes low, because output 0 moves its mask from
    // 0x10 to 0x20, and pin 10 answers to bit 1. For 0x10 it therefore stays high.
    for (const auto &[request, expected] : {std::pair{0b101U, "110111"}, {0x22U, "001000"}, {0x10U, "010001"}}) {
        EXPECT_EQ(set(request), 0);
        EXPECT_EQ(levels({8, 9, 10, 11, 12, 13}), expected) << request;
    }
}

TEST_F(Alarm, KeepsWhatItClaimedBeforeAPinFailed)
{
    board.pin(9).failClaim();
    start(record({{0}}, {{8}, {0x2009}, {10}}));

    EXPECT_TRUE(board.logged("Get gpio 9 failed !"));
    EXPECT_EQ(set(0b111), 0);
    // Pin 10 comes after the failed pin 9 and stays low although its bit was set, while pin 8,
    // claimed before the failure, switches.
    EXPECT_EQ(levels({8, 9, 10}), "100");
    EXPECT_EQ(get(), 0U);
}

TEST_F(Alarm, LogsEdgesAfterAPauseWhenTheMarkerFileExists)
{
    // The file is written before the load, and so are the inputs configured, as the edges are
    // logged from then on.
    writeFile("/mnt/mtd/input2Vd", "");
    start(record({{3}, {4}}));
    for (const Duration pause : {2000ms, 1100ms, 900ms, 900ms, 1100ms}) {
        sleep(pause);
        board.pin(3).drive(true);
        board.pin(3).drive(false);
    }
    board.pin(4).drive(true);
    sleep(10ms);
    EXPECT_EQ(board.logCount("Nelvar AlarmIn IRQ FALL"), 2U);
    EXPECT_EQ(board.logCount("Nelvar AlarmIn IRQ RISE"), 1U);

    board.unload();
    // This load asks for the interrupt of pin 3 again, which would fail if the unload had kept it.
    start(record({{3}}));
    EXPECT_EQ(board.logCount("Fail to reg irq"), 0U);
}

TEST_F(Alarm, MergesTheMicrocontrollersInputsAndKeepsThemOverAFailedRead)
{
    I2cMcu &mcu = fitMcu(extended(2, 0, 0x100, 1) + extended(0, 0, 0x400) + extended(2, 0, 0x200, 2, 1) +
                         extended(4, 0, 0) + extended(2, 0, 0x800));
    board.pin(0).drive(true);
    start(record({{0}}));

    mcu.answers[41] = hex("03");
    // The answer 03 has bits 0 and 1 set. Bit 0 gives 0x100, and bit 1 belongs to the inverted
    // entry, which is therefore quiet.
    EXPECT_EQ(get(kGetExtended), 0x100U);
    mcu.answers[41] = hex("01");
    // With bit 1 clear the inverted entry adds 0x200, and pin 0 adds 0x1.
    EXPECT_EQ(settled(), 0x301U);

    mcu.nextAnswer = Bytes{};
    Bytes state(16);
    EXPECT_EQ(board.call("ALARM_extendGetState", out(state)), 0);
    EXPECT_EQ(state.as<u32>(), 0x300U);
}

TEST_F(Alarm, HandsOutputsAndThresholdsToTheMicrocontrollerWithoutPinsOfItsOwn)
{
    I2cMcu &mcu = fitMcu(extended(2, 1, 0x100));
    board.load();
    // Forgets what the load itself sent, so that only the two commands below are compared.
    mcu.requests.clear();

    EXPECT_EQ(set(0x300), 0);
    EXPECT_EQ(Device("zelMisc").send(command(kSetPirThresholds), Bytes(16).put(4, hex("11 22"))), 0);
    // Of 0x300 only the entry's own 0x100 goes out, low byte first. The thresholds 11 22 go out in
    // reverse order. The byte before aa is the sum of those before it: 5a + 06 + 2a + 01 = 8b.
    EXPECT_EQ(mcu.requests, frames("5a 00 06 2a 00 00 01 00 00 8b aa | 5a 00 03 28 22 11 b8 aa"));

    mcu.port().failAll();
    // The plain command succeeds even though the microcontroller does not answer; only the
    // extended one reports the failure.
    EXPECT_EQ(set(0x100), 0);
    EXPECT_EQ(set(0x100, kSetExtended), -1);
    EXPECT_TRUE(board.logged("OpAlarmSet Fail,Type: 2  !"));
}

TEST_F(Alarm, HasNoRoomForAThirtyThirdMicrocontrollerEntry)
{
    Bytes entries;
    // The 33rd entry has a mask of its own, so if it were accepted, bit 1 would show in the
    // reading below.
    for (u32 i = 0; i < 33; ++i)
        entries += extended(2, 0, i < 32 ? 1 : 2);
    fitMcu(entries);
    board.load();

    EXPECT_EQ(board.logCount("OpAlarmOpen fail"), 1U);
    EXPECT_EQ(get(), 1U);
}

TEST_F(Alarm, AnswersOnABoardWithoutAlarms)
{
    board.load();
    Bytes state(16);

    EXPECT_EQ(get(), 0U);
    EXPECT_EQ(set(1), 0);
    EXPECT_EQ(board.call("ALARM_extendGetState", out(state)), -1);
    EXPECT_EQ(board.call("ALARM_extendSetPirThr", in(state)), -1);
    EXPECT_EQ(board.call("ALARM_extendGetState", nullptr), -1);
    EXPECT_EQ(board.call("ALARM_extendSetPirThr", nullptr), -1);
}

TEST_F(Alarm, DrivesMixedOutputsOnlyWhenTheFpgaIsThere)
{
    // Pin 8, FPGA output 1, and pin 9, which the plain alarms hold.
    const Bytes pins = le16(8) + le16(1) + le16(9) + le16(0xFFFF);
    board.configure(zel::ModuleId::MixAlarm,
                    Bytes(224).put(0, pins).put(16, hex("00 00 01 00 01 00")).put(32, words({0, 8, 0})));
    start(record({}, {{9}}));
    EXPECT_TRUE(board.logged("gpio 9 has ben inited,but no problem !"));
    // The 1 in the record is the number of an FPGA output, so the board's pin 1 must be left
    // alone.
    EXPECT_FALSE(board.pin(1).isClaimed());

    EXPECT_EQ(set(0b111, kSetMixed), -1);
    // Pin 8 is switched on by a low level, so 10 means that both pins are still off.
    EXPECT_EQ(levels({8, 9}), "10");

    const StandIn fpga("fpga");
    constexpr u32 kFpgaSlotOffset = 44 * 4;
    poke(board.callInternal<Address>("ZEL_miscGetCbParams") + kFpgaSlotOffset, le32(fpga.callback()));
    EXPECT_EQ(set(0b111, kSetMixed), 0);
    EXPECT_EQ(levels({8, 9}), "01");
    EXPECT_EQ(fpga.calls().at(0).args[0], 1U);
    EXPECT_EQ(fpga.calls().at(0).args[1], 1U);
}

}  // namespace
}  // namespace rig
