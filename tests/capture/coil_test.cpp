// The coil triggers and the general pins beside them.
#include "tests/rig/rig.h"

namespace rig {
namespace {

// Drives pulses onto modelled pins and checks what the coil device reports: a mask of pulsed pins
// before a trigger is set, and queued triggers afterwards. start() writes the records and the
// marker file, loads the board and opens the device, in that order. A reader of an empty queue
// waits a second before it fails, which several timing checks rely on. Requests and replies are
// 32-bit words at fixed offsets.
constexpr u32 kSetTrigger = 0xC0044300;
constexpr u32 kGetState = 0xC0044301;
constexpr u32 kGetTriggers = 0xC0044302;
constexpr u32 kSetOutput = 0xC0044303;
constexpr u32 kGetInput = 0xC0044304;
constexpr u32 kTakeMask = 0xC0044305;

class Coil : public BoardTest {
protected:
    // 0xFFFF ends a list that does not fill its 64 bytes; the test with sixteen pins fills them
    // and passes no end mark.
    void configure(u32 debounceMs, const Bytes &pins = words({212, 0x1000 + 213, 0xFFFF}))
    {
        // The debounce time lies at 64 and 77 at 68. The tests look for that 77 again in the
        // exported record and at offset 136 of the state.
        board.configure(zel::ModuleId::Coil, Bytes(124).put(0, pins).put(64, words({debounceMs, 77})));
        board.configure(zel::ModuleId::SdkIo,
                        Bytes(256).put(0, words({214, 0xFFFF})).put(64, words({0x1000 + 215, 0xFFFF})));
    }

    Device start(u32 debounceMs, const Bytes &pins = words({212, 0x1000 + 213, 0xFFFF}))
    {
        configure(debounceMs, pins);
        // The marker has to exist before the load, or there is no zelCoil to open.
        writeFile("/tmp/costRdctFrock", "");
        board.load();
        return Device("zelCoil");
    }

    // An empty queue fails the request and copies nothing out.
    static void expectNoTrigger(const Device &coil)
    {
        // The filler differs from zero, so even a reply of zeros would show as a change.
        Bytes triggers(160, 0xEE);
        EXPECT_EQ(coil.ioctl(kGetTriggers, triggers.data()), -1);
        EXPECT_EQ(triggers, Bytes(160, 0xEE));
    }

    // Ends low.
    static void pulses(u32 pin, u32 count)
    {
        // An even step drives the pin high and an odd one low, so one pulse takes at least 400 us.
        for (u32 i = 0; i < 2 * count; ++i) {
            Pin(pin).drive(i % 2 == 0);
            sleep(200us);
        }
    }
};

TEST_F(Coil, StartsOnlyWithTheMarkerFile)
{
    configure(0);
    board.load();
    EXPECT_FALSE(Device::exists("zelCoil"));
    Bytes record(124);
    // The record can be fetched although the device was not created.
    EXPECT_EQ(board.call("ZEL_getCoilCfg", out(record)), 0);
    EXPECT_EQ(record.as<u32>(68), 77U);
}

TEST_F(Coil, CollectsAMaskUntilATriggerIsConfigured)
{
    const Device coil = start(20);
    pulses(213, 3);
    // Pin 213 is second in the list, so its bit is 1 << 1 = 2, however many pulses came. Reading
    // clears the mask, and the next read returns zeros.
    EXPECT_EQ(coil.query(kTakeMask, Bytes(128, 9)), Bytes(128).put(0, le32(2)));
    EXPECT_EQ(coil.query(kTakeMask, Bytes(128, 9)), Bytes(128));

    // Both are refused: pin 99 is not in the list, and 4 lies beyond the modes 0 to 3 that the
    // other tests set.
    EXPECT_EQ(coil.send(kSetTrigger, words({99, 1, 0, 0})), -1);
    EXPECT_EQ(coil.send(kSetTrigger, words({212, 4, 0, 0})), -1);
    EXPECT_FALSE(board.pin(212).interruptEnabled());
    Bytes state(320);
    // The words at 68 tell for each pin whether its interrupt is on: 0 for 212 after the refused
    // mode, 1 for 213.
    state.put(0, words({2, 212, 213})).put(68, words({0, 1})).put(132, words({20, 77, 1, 214}));
    EXPECT_EQ(coil.query(kGetState, Bytes(320, 9)), state.put(208, words({1, 215})));
}

TEST_F(Coil, DebouncesABurstIntoOneTrigger)
{
    const Device coil = start(20);
    EXPECT_EQ(coil.send(kSetTrigger, words({213, 2, 0, 0})), 0);
    // 80 pulses last at least 32 ms, longer than the debounce time of 20 ms. Since one trigger
    // comes, 20 ms after the last edge, each edge must start the wait anew.
    pulses(213, 80);
    const Time last = board.pin(213).drive(true);
    EXPECT_EQ(coil.query(kGetTriggers, Bytes(160)), Bytes(160).put(0, le32(213)).put(64, le32(2)).put(128, le32(1)));
    EXPECT_TRUE(near(now() - last, 20ms, 3ms));

    // Neither a level that fell back nor a pin that was switched off meanwhile counts.
    pulses(213, 2);
    pulses(212, 1);
    // Mode 0 switches the pin off, and has to arrive before the 20 ms of the pulse above are over.
    EXPECT_EQ(coil.send(kSetTrigger, words({212, 0, 0, 0})), 0);
    expectNoTrigger(coil);
}

TEST_F(Coil, LosesNoTriggerUntilTheQueueIsFull)
{
    const Device coil = start(0);
    EXPECT_EQ(coil.send(kSetTrigger, words({212, 3, 0, 0})), 0);
    // Mode 3 takes both edges, so 70 pulses make 140 triggers. The queue keeps 128, which eight
    // reads of 16 empty, and the other 12 are lost.
    pulses(212, 70);
    for (u32 batch = 0; batch < 8; ++batch)
        EXPECT_EQ(coil.query(kGetTriggers, Bytes(160)).as<u32>(128), 16U);

    const Time before = now();
    expectNoTrigger(coil);
    EXPECT_TRUE(near(now() - before, 1s));
}

// The first reader is woken for a trigger that a second one takes before it, and then waits only for the rest of its
// second.
TEST_F(Coil, AReaderThatFindsItsTriggerTakenWaitsOnlyForTheRestOfItsSecond)
{
    const Device coil = start(0);
    EXPECT_EQ(coil.send(kSetTrigger, words({212, 3, 0, 0})), 0);
    Bytes taken;
    const Time begin = now();
    {
        // The second user raises the pin and reads at once, so it can get to the trigger before
        // the woken first reader does.
        const SecondUser second(600ms, [&] {
            Pin(212).drive(true);
            taken = Device("zelCoil").query(kGetTriggers, Bytes(160));
        });
        expectNoTrigger(coil);
        // A wait that began again at the wake-up would end after about 1.6 s.
        EXPECT_TRUE(waited(now() - begin, 1s));
    }
    // The block above has ended the second user, so taken is complete here.
    EXPECT_EQ(taken, Bytes(160).put(0, le32(212)).put(64, le32(3)).put(128, le32(1)));
}

TEST_F(Coil, SixteenPinsDebounceEachOnItsOwnAndAFullQueueLosesTheRest)
{
    Bytes pins;
    std::vector<u32> numbers;
    Bytes falling;
    for (u32 pin = 240; pin < 256; ++pin) {
        pins += le32(pin);
        numbers.push_back(pin);
        falling += le32(1);
    }
    const Device coil = start(20, pins);
    pulses(255, 1);
    // Pin 255 is the sixteenth in the list, hence bit 15.
    EXPECT_EQ(coil.query(kTakeMask, Bytes(128)), Bytes(128).put(0, le32(0x8000)));
    for (u32 pin = 240; pin < 256; ++pin)
        ASSERT_EQ(coil.send(kSetTrigger, words({pin, 1, 0, 0})), 0);

    // Each round is one falling edge on every pin; the queue holds eight rounds.
    for (u32 round = 0; round < 9; ++round) {
        // Mode 1 counts the falling edge, so the rise only prepares the next one.
        for (const bool level : {true, false}) {
            for (u32 pin = 240; pin < 256; ++pin)
                Pin(pin).drive(level);
        }
        // Longer than the debounce time, so the triggers of one round are queued before the pins
        // rise again.
        sleep(30ms);
    }
    // Nine rounds of 16 make 144 triggers for 128 places, so the ninth round is dropped.
    EXPECT_TRUE(board.logged("Lost io Triger."));
    for (u32 round = 0; round < 8; ++round) {
        const Bytes taken = coil.query(kGetTriggers, Bytes(160));
        std::vector<u32> order;
        for (u32 i = 0; i < 16; ++i)
            order.push_back(taken.as<u32>(4 * i));
        std::ranges::sort(order);  // the timers that expire together may run in any order
        ASSERT_EQ(order, numbers) << round;
        // The slice holds sixteen modes in 64 bytes, the count of 16 in four, and 28 zero bytes.
        ASSERT_EQ(taken.slice(64, 96), falling + le32(16) + Bytes(28));
    }
    expectNoTrigger(coil);
}

// A pin that cannot be claimed stops the start; one without its interrupt leaves the others theirs.
TEST_F(Coil, StartsWithoutAPinsInterruptButNotWithoutThePin)
{
    board.pin(213).failClaim();
    configure(0);
    writeFile("/tmp/costRdctFrock", "");
    board.load();
    EXPECT_FALSE(Device::exists("zelCoil"));
    EXPECT_TRUE(board.logged("Fail to request coilGpio 213."));
    EXPECT_TRUE(board.logged("Fail to request coilGpio."));
    // Pin 212 comes first in the list and has to be given back when 213 fails.
    EXPECT_FALSE(board.pin(212).isClaimed());
    board.unload();
    board.pin(213).failClaim(false);

    board.pin(213).failInterrupt();
    board.load();
    const Device coil("zelCoil");
    EXPECT_TRUE(board.logged("Fail to request irq for Gpio213."));
    // Pin 213 stays in the list with its interrupt shown as off, and so a trigger for it is
    // refused below.
    EXPECT_EQ(coil.query(kGetState, Bytes(320)).slice(68, 8), words({1, 0}));
    EXPECT_EQ(coil.send(kSetTrigger, words({213, 1, 0, 0})), -1);
    pulses(212, 1);
    pulses(213, 1);
    // Both pins were pulsed, yet bit 0 alone is set, which is pin 212.
    EXPECT_EQ(coil.query(kTakeMask, Bytes(128)), Bytes(128).put(0, le32(1)));
}

TEST_F(Coil, TouchesOnlyListedGeneralPins)
{
    // Other modules give these pins their direction.
    board.configure(zel::ModuleId::Lamp, Bytes(384).put(24, words({215, 216, 0xFFFF})));
    const Device coil = start(0);
    board.pin(214).drive(true);
    // The second word is replaced by the level and the other words come back as sent. For pin 212,
    // which is no general pin, even the 9 stays.
    EXPECT_EQ(coil.query(kGetInput, words({214, 9, 8, 7})), words({214, 1, 8, 7}));
    EXPECT_EQ(coil.query(kGetInput, words({212, 9, 8, 7})), words({212, 9, 8, 7}));
    // Both requests succeed, but 216 is not in the list and keeps its level.
    for (const u32 pin : {215, 216})
        EXPECT_EQ(coil.send(kSetOutput, words({pin, 1, 0, 0})), 0);
    EXPECT_TRUE(board.pin(215).level());
    EXPECT_FALSE(board.pin(216).level());
    EXPECT_EQ(coil.ioctl(0xC0044306), 0);
}

}  // namespace
}  // namespace rig
