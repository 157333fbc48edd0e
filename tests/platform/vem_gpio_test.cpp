// vem.ko: pins and their interrupts.
#include "tests/platform/vem_fixture.h"

namespace rig {
namespace {

// Checks how vem.ko claims pins, sets levels and directions, and delivers interrupts, mostly on
// one pin. Calls to the module act from the inside, while a Pin object drives the line from
// outside and records its history as 0, 1 and z. An interrupt test registers a handler, enables
// it, pulses the pin and counts the calls through a StandIn. Handlers may run after the edge, so
// the tests sleep before they count.
constexpr u32 kPin = 40;

class VemGpio : public VemTest {
protected:
    int claim(u32 gpio, u32 direction) { return board.call("VEM_gpioGetPin", gpio, in(VEM_GpioRequest{direction})); }

    int registerHandler(u32 gpio, u32 trigger, Address handler, u32 argument = 0)
    {
        return board.call("VEM_gpioRegInt", gpio, in(words({trigger, handler, argument})));
    }

    // Leaves the handler registered; the caller has to unregister it, in the body or through
    // atEnd().
    void listen(Address handler, u32 argument = 0)
    {
        ASSERT_EQ(registerHandler(kPin, VEM_TRIGGER_RISING, handler, argument), 0);
        ASSERT_EQ(board.call("VEM_gpioEnableInt", kPin), 0);
    }

    // Each pulse is one rising and one falling edge. The sleep comes once, after the whole burst,
    // so the pulses of one call follow each other without a pause.
    void pulse(int times = 1) const
    {
        for (int i = 0; i < times; i++) {
            pin.drive(true);
            pin.drive(false);
        }
        sleep(1ms);
    }

    const Pin pin{kPin};
};

TEST_F(VemGpio, OnlyASecondClaimFailsAndAReleaseLeavesThePinAsItIs)
{
    // 0x3000 | 40 names the same pin as plain 40, as do the 0x1000 and 0x2000 forms below.
    ASSERT_EQ(claim(0x3000 | kPin, VEM_GPIO_OUTPUT), 0);
    EXPECT_EQ(Board::resources().at("pin"), 1);
    EXPECT_EQ(claim(kPin, VEM_GPIO_INPUT), -EBUSY);
    // 0x100 counts as high, although its low byte is zero.
    EXPECT_EQ(board.call("VEM_gpioSetLevel", 0x1000 | kPin, 0x100), 0);
    EXPECT_EQ(board.call("VEM_gpioPutPin", 0x2000 | kPin), 0);
    EXPECT_FALSE(pin.isClaimed());
    EXPECT_LT(board.call("VEM_gpioPutPin", kPin), 0);
    // The 0 comes from the claim as output, the 1 from the set level. The release adds nothing, so
    // the pin goes on driving.
    EXPECT_EQ(pin.levels(), "01");

    // Starts at a value that is no level, so the 1 read below must have been written by the call.
    u32 level = 7;
    EXPECT_EQ(board.call("VEM_gpioGetLevel", kPin, out(level)), 0);
    EXPECT_EQ(level, 1U);
    // Level and direction can be changed without a claim.
    EXPECT_EQ(board.call("VEM_gpioSetLevel", kPin, 0), 0);
    EXPECT_EQ(board.call("VEM_gpioSetDirection", kPin, VEM_GPIO_INPUT), 0);
    EXPECT_EQ(pin.levels(), "010z");
}

// The claim that the countdown reaches is refused as taken, whatever it claims, and names its kind; the next succeeds.
TEST_F(VemGpio, TheNthClaimOfAnyKindFailsAsTakenWhenAsked)
{
    if (!Board::canFailClaims())
        GTEST_SKIP() << "needs fault injection";
    // The counter may already have moved, so the test compares differences.
    const u32 before = Board::claimsSoFar();
    board.failClaim(2);
    ASSERT_EQ(claim(kPin, VEM_GPIO_OUTPUT), 0);
    atEnd("VEM_gpioPutPin", kPin);
    // The second claim since failClaim(2), and of another kind than the first.
    EXPECT_EQ(board.call("VEM_pinmuxGetPin", kPin + 1, 0, 0, 0), -EBUSY);
    EXPECT_TRUE(board.claimFailed());
    const std::optional<TracedCall> failed = failedCall(board.log(), [](Address) { return std::nullopt; });
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->kind, TracedCall::Claim);
    EXPECT_EQ(failed->text, "mux_pin claim");
    EXPECT_FALSE(Pin(kPin + 1).isClaimed());

    EXPECT_EQ(claim(kPin + 1, VEM_GPIO_INPUT), 0);
    atEnd("VEM_gpioPutPin", kPin + 1);
    // The refused claim counts too: one granted, one refused, one granted.
    EXPECT_EQ(Board::claimsSoFar() - before, 3U);
}

TEST_F(VemGpio, ANewOutputKeepsItsLevelOrTakesOneSetJustBefore)
{
    // Sets the line high beforehand; a claim that first drove low would show up as a 0 in
    // levels().
    pin.drive(true);
    ASSERT_EQ(claim(kPin, VEM_GPIO_OUTPUT), 0);
    atEnd("VEM_gpioPutPin", kPin);
    EXPECT_EQ(pin.levels(), "1");

    board.call("VEM_gpioSetDirection", kPin, VEM_GPIO_INPUT);
    // On an input the level is only remembered, so no entry appears until the direction changes to
    // output.
    board.call("VEM_gpioSetLevel", kPin, 0);
    board.call("VEM_gpioSetDirection", kPin, VEM_GPIO_OUTPUT);
    EXPECT_EQ(pin.levels(), "1z0");

    // That level is used up.
    board.call("VEM_gpioSetDirection", kPin, VEM_GPIO_INPUT);
    // With no remembered level left, the output takes the line's present level again, which is 1.
    board.call("VEM_gpioSetDirection", kPin, VEM_GPIO_OUTPUT);
    EXPECT_EQ(pin.levels(), "1z0z1");
}

TEST_F(VemGpio, ALevelThatWasNeverDrivenGoesWithTheDriver)
{
    board.provide("vem_probe");
    board.call("VEM_gpioSetLevel", kPin, 1);
    ASSERT_EQ(board.withdraw("vem_probe"), 0);

    // Had the level set above outlived the withdrawal, the pin would now show 1.
    board.call("VEM_gpioSetDirection", kPin, VEM_GPIO_OUTPUT);
    EXPECT_EQ(pin.levels(), "0");
}

TEST_F(VemGpio, RefusesWhatDoesNotExistAndUndoesWhatFails)
{
    const Address handler = StandIn("edge").callback();
    // Cut to a byte, 256 would become pin 0, so the whole number has to be checked.
    for (const u32 gpio : {256U, 511U, 512U, 0xFFFU, 0xFFFFU, 0xFFFFFFFFU}) {
        SCOPED_TRACE(gpio);
        u32 level = 0;
        EXPECT_LT(claim(gpio, VEM_GPIO_INPUT), 0);
        EXPECT_LT(board.call("VEM_gpioGetLevel", gpio, out(level)), 0);
        EXPECT_LT(registerHandler(gpio, VEM_TRIGGER_BOTH, handler), 0);
        for (const char *call : {"PutPin", "SetLevel", "SetDirection", "EnableInt", "DisableInt", "UnregInt"})
            EXPECT_LT(board.call(std::string("VEM_gpio") + call, gpio, 0), 0) << call;
    }
    EXPECT_LT(claim(kPin, 2), 0);
    EXPECT_LT(registerHandler(kPin, 3, handler), 0);
    EXPECT_LT(registerHandler(kPin, VEM_TRIGGER_BOTH, 0), 0);

    pin.failLevel();
    EXPECT_EQ(claim(kPin, VEM_GPIO_OUTPUT), -EIO);
    // The claim succeeded before the level failed, so it has to be given back.
    EXPECT_FALSE(pin.isClaimed());
    pin.failInterrupt();
    EXPECT_EQ(registerHandler(kPin, VEM_TRIGGER_BOTH, handler), -EIO);
    // -ENOENT shows that the failed registration left no handler behind.
    EXPECT_EQ(board.call("VEM_gpioEnableInt", kPin), -ENOENT);
}

TEST_F(VemGpio, AnInterruptIsOffUntilEnabledAndNeitherNestsNorReplays)
{
    const StandIn edge("edge");
    ASSERT_EQ(registerHandler(0x1000 | kPin, VEM_TRIGGER_RISING, edge.callback(), 77), 0);
    atEnd("VEM_gpioUnregInt", kPin);
    EXPECT_EQ(registerHandler(kPin, VEM_TRIGGER_BOTH, edge.callback()), -EBUSY);
    // This pulse comes before the first enable and must be neither delivered now nor made up for
    // later.
    pulse();
    board.call("VEM_gpioEnableInt", kPin);
    board.call("VEM_gpioEnableInt", kPin);
    pulse();
    ASSERT_EQ(edge.count(), 1U);
    // The handler gets the bare pin number, although it was registered with 0x1000 added.
    EXPECT_EQ(edge.calls()[0].args[0], kPin);
    EXPECT_EQ(edge.calls()[0].args[2], 77U);

    board.call("VEM_gpioDisableInt", kPin);
    // Two disables are undone by the single enable below, since the calls do not add up.
    board.call("VEM_gpioDisableInt", kPin);
    // Changing the trigger must not switch a disabled interrupt back on.
    EXPECT_EQ(board.call("VEM_gpioChangeIntType", kPin, VEM_TRIGGER_FALLING), 0);
    EXPECT_FALSE(pin.interruptEnabled());
    pulse();
    board.call("VEM_gpioEnableInt", kPin);
    pin.drive(true);
    sleep(1ms);
    EXPECT_EQ(edge.count(), 1U);
    pin.drive(false);
    sleep(1ms);
    EXPECT_EQ(edge.count(), 2U);

    EXPECT_EQ(board.call("VEM_gpioChangeIntType", kPin, VEM_TRIGGER_BOTH), 0);
    pulse();
    // Both edges of the pulse count now: 2 + 2 = 4.
    EXPECT_EQ(edge.count(), 4U);
}

TEST_F(VemGpio, AnEdgeUnderWayAtADisableIsNotReplayed)
{
    board.provide("vem_probe");
    const StandIn edge("edge");
    listen(edge.callback());
    atEnd("VEM_gpioUnregInt", kPin);

    board.call("VEM_gpioDisableInt", kPin);
    board.call("Probe_lateEdge", kPin);
    board.call("VEM_gpioEnableInt", kPin);
    // Leaves time for a wrongly replayed edge to reach the handler before the count.
    sleep(100ms);
    EXPECT_EQ(edge.count(), 0U);
    edge.clear();
    pulse();
    EXPECT_EQ(edge.count(), 1U);
}

TEST_F(VemGpio, ASleepingHandlerGetsEveryEdgeUpToItsBacklog)
{
    board.provide("vem_probe");
    const StandIn handled("Probe_slowHandler");
    listen(board.address("Probe_slowHandler"), 500);
    atEnd("VEM_gpioUnregInt", kPin);

    pulse(5);
    sleep(5s);
    EXPECT_EQ(handled.count(), 5U);

    handled.clear();
    // The first pulse gets the handler running. Of the next 100 edges 64 wait in the backlog and
    // 36 are dropped; at 500 ms each, 65 calls take 32.5 s, well within the sleep.
    pulse();
    pulse(100);
    sleep(60s);
    EXPECT_EQ(handled.count(), 1U + 64U);
}

TEST_F(VemGpio, DisablingDoesNotWaitForTheHandlerButUnregisteringDoes)
{
    board.provide("vem_probe");
    const StandIn handled("Probe_slowHandler");
    listen(board.address("Probe_slowHandler"), 100);

    const Time began = now();
    pulse(3);
    EXPECT_EQ(board.call("VEM_gpioDisableInt", kPin), 0);
    // The handler is still asleep, so a disable that waited for it would already show a count of
    // 1.
    EXPECT_EQ(handled.count(), 0U);
    EXPECT_EQ(board.call("VEM_gpioUnregInt", kPin), 0);
    // The call under way was finished; the two edges waiting behind it were dropped.
    EXPECT_EQ(handled.count(), 1U);
    EXPECT_GE(now() - began, 100ms) << "the handler's sleep was cut short";
}

TEST_F(VemGpio, AHandlerThatDisablesItselfIsSparedTheBounces)
{
    board.provide("vem_probe");
    const StandIn handled("Probe_debouncingHandler");
    listen(board.address("Probe_debouncingHandler"));
    atEnd("VEM_gpioUnregInt", kPin);

    pulse(3);
    sleep(20ms);
    // Enabling again must not bring back the bounces that came while the handler had the interrupt
    // off.
    board.call("VEM_gpioEnableInt", kPin);
    sleep(100ms);
    ASSERT_EQ(handled.count(), 1U);
    EXPECT_EQ(handled.calls()[0].args[0], 0U);
}

}  // namespace
}  // namespace rig
