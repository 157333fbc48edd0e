// The IR-cut class, on filters that a lens-motor module moves.
#include "tests/optics/ircut_fixture.h"

using namespace rig;

namespace {

class Ircut : public IrcutTest {
protected:
    static constexpr u32 kBu24036 = 2, kMotorStep = 9;
    using Numbers = std::vector<u32>;

    static ZEL_IrcutCfg inGroup(u32 type, u8 group, u8 idCount = 0)
    {
        ZEL_IrcutCfg cfg = filter(type);
        cfg.group = group;
        cfg.idCount = idCount;
        return cfg;
    }

    // A setStatus of 0 registers a set of operations that cannot move the filter.
    int registerLens(u32 type, Address setStatus)
    {
        const Bytes ops = words({opOpen.callback(), opClose.callback(), setStatus, 0}) + Bytes(32);
        return board.call("ZEL_ircutRegister", type, in(ops));
    }

    void loadWithLens(const std::vector<ZEL_IrcutCfg> &filters)
    {
        load(filters);
        for (const u32 type : {kBu24036, kMotorStep})
            ASSERT_EQ(registerLens(type, opSet.callback()), 0);
    }

    // The lens module's handles are 100, 101 and so on.
    void openWithLens(const std::vector<ZEL_IrcutCfg> &filters)
    {
        loadWithLens(filters);
        device.emplace("zelIRCut");
        u32 handle = 100;
        for (const Call &call : opOpen.calls())
            poke(call.args[1], le32(handle++));
    }

    // The first two arguments of each call since the last look.
    static Numbers taken(const StandIn &operation)
    {
        Numbers numbers;
        for (const Call &call : operation.calls())
            numbers.insert(numbers.end(), call.args.begin(), call.args.begin() + 2);
        operation.clear();
        return numbers;
    }

    const StandIn opOpen{"OpOpen"}, opClose{"OpClose"}, opSet{"OpSetStatus"};
};

TEST_F(Ircut, GroupsMoveTogetherAndEachMemberSettles)
{
    std::vector filters{inGroup(kBu24036, 1, 3), inGroup(kMotorStep, 1), inGroup(kMotorStep, 2), inGroup(kBu24036, 2)};
    filters[0].settleMs = 300;
    openWithLens(filters);
    EXPECT_EQ(device->query<u32>(kGetIdCount), 3u);

    EXPECT_EQ(run(kNight), 0);
    // The first member's settling time passes before the second member is moved.
    EXPECT_TRUE(near(opSet.calls().at(1).time - opSet.calls().at(0).time, 300ms));
    EXPECT_EQ(taken(opSet), (Numbers{100, 1, 101, 1}));

    // Ids count from 0 while groups count from 1, so id 1 is group 2, with handles 102 and 103.
    // The first record's idCount of 3 makes id 2 valid although empty, and id 3 invalid.
    EXPECT_EQ(device->ioctl(kSelect, 1), 0);
    EXPECT_EQ(device->ioctl(kSelect, 3), -1);
    EXPECT_EQ(device->query<u32>(kGetType), kMotorStep);
    // Each of the two lacks one of these modes, which does not stop the other.
    EXPECT_EQ(run(kZero), -1);
    EXPECT_EQ(run(kFog), -1);
    EXPECT_EQ(taken(opSet), (Numbers{103, 2, 102, 3}));
    u32 status = 7;
    EXPECT_EQ(device->ioctl(kGetStatus, &status), -1);
    // The failed ioctl has still replaced the 7 with 0.
    EXPECT_EQ(status, 0u);

    EXPECT_EQ(device->ioctl(kSelect, 2), 0);  // it has no member
    EXPECT_EQ(run(kDay), 0);
    EXPECT_EQ(device->query<u32>(kGetType, 7), 0u);
    EXPECT_EQ(device->query<u32>(kGetStatus, 7), 0u);

    EXPECT_EQ(Device::tryOpen("zelIRCut"), 0);
    // The filters are opened once for all users: four opens and no close so far, even after a
    // second user has come and gone. The last close releases them.
    EXPECT_EQ(opOpen.count() + opClose.count(), 4u);
    device.reset();
    EXPECT_EQ(taken(opClose), (Numbers{100, 0, 101, 0, 102, 1, 103, 1}));
}

TEST_F(Ircut, ReverseSwapsDayAndNightOfOneIdButNotForTheProcFile)
{
    openWithLens({filter(kMotorStep), filter(kMotorStep)});
    // Any non-zero value such as 2 turns the reversal on. Day then arrives as 1 and night as 0,
    // fog stays 3, and neither the proc file's day nor that of id 1 is swapped.
    EXPECT_EQ(device->send(kSetReverse, 2u), 0);
    for (const u32 mode : {kDay, kNight, kFog})
        EXPECT_EQ(run(mode), 0);
    EXPECT_EQ(writeProc("zelIRCut", "0 0\n"), 4);
    device->ioctl(kSelect, 1);
    run(kDay);
    EXPECT_EQ(taken(opSet), (Numbers{100, 1, 100, 0, 100, 3, 100, 0, 101, 0}));
}

TEST_F(Ircut, TheProcFileOpensItsOwnIdAndHasItsOwnNumbering)
{
    loadWithLens({filter(kBu24036), filter(kMotorStep)});
    EXPECT_EQ(writeProc("zelIRCut", "0x1 5"), 5);
    // Mode 5 of the proc file is fog, which the operation gets as 3. The handle is 0 because
    // nobody has written one, and the close follows as soon as the write is done.
    EXPECT_EQ(taken(opSet), (Numbers{0, 3}));
    EXPECT_EQ(taken(opClose), (Numbers{0, 1}));
    EXPECT_EQ(writeProc("zelIRCut", "1 3"), -1);
    EXPECT_TRUE(board.logged("**** turn into CW ****"));
    EXPECT_EQ(writeProc("zelIRCut", "1 6"), 3);

    for (const char *line : {"2 0", "0 7", "0", "day", "-1 0"})
        EXPECT_EQ(writeProc("zelIRCut", line), -1) << line;
    // The line has 129 characters and is refused for its length, though a valid "0 0" follows the
    // spaces.
    EXPECT_EQ(writeProc("zelIRCut", std::string(126, ' ') + "0 0"), -1);
    // The log was not cleared after the load, so the count takes in the earlier writes as well as
    // the six lines refused here.
    EXPECT_EQ(board.logCount("Useage: "), 7u);
    EXPECT_EQ(opSet.count(), 0u);
    EXPECT_EQ(readProc("zelIRCut"), "");
    EXPECT_TRUE(board.logged("[zel] Build on "));
}

TEST_F(Ircut, RefusesBadRequests)
{
    openWithLens({filter(kBu24036)});
    EXPECT_EQ(run(6), -1);
    EXPECT_EQ(device->ioctl(0xC0045206), -1);
    for (const u32 command : {kGetStatus, kSetReverse, kGetType, kGetIdCount})
        EXPECT_EQ(device->ioctl(command, kWildPointer), -1);

    EXPECT_EQ(registerLens(11, 0), -1);
    EXPECT_EQ(registerLens(3, 0), -1);
    EXPECT_TRUE(board.logged("Please register ircut priv opts [3]!"));
    EXPECT_EQ(board.call("ZEL_ircutRegister", kBu24036, nullptr), -1);
    EXPECT_EQ(board.callInternal("ZEL_bd6735Init"), -1);

    // A failure code of the lens module reaches the caller as -1, not as 5.
    opSet.returns(5);
    EXPECT_EQ(run(kDay), -1);
    EXPECT_TRUE(board.logged("bu24036 OpSetStatus is fail!"));
}

TEST_F(Ircut, AFailedOpenUndoesAllThatItOpened)
{
    loadWithLens({inGroup(kBu24036, 1, 2), inGroup(kBu24036, 2), inGroup(1, 2), inGroup(kMotorStep, 2)});
    board.pin(17).failClaim();
    EXPECT_EQ(Device::tryOpen("zelIRCut"), -1);
    EXPECT_EQ(writeProc("zelIRCut", "1 0"), -1);
    // The device opens both ids: two lens filters succeed before the pulse-driven one fails on pin
    // 17. The proc write opens id 1 only and adds one more, and each of the three is closed again.
    EXPECT_EQ(opOpen.count(), 3u);
    EXPECT_EQ(opClose.count(), 3u);
    EXPECT_FALSE(anyPinClaimed());

    // Nor does a failed close leave a count behind.
    board.pin(17).failClaim(false);
    opClose.returns(1);
    EXPECT_EQ(Device::tryOpen("zelIRCut"), 0);
    EXPECT_TRUE(board.logged("motorStep OpClose is fail!"));
    EXPECT_EQ(Device::tryOpen("zelIRCut"), 0);
    // Each of the two later opens reaches all three lens filters, 3 + 3 + 3 = 9. Had the failed
    // close left a user counted, the second would have opened nothing.
    EXPECT_EQ(opOpen.count(), 9u);
    EXPECT_EQ(opClose.count(), 9u);
}

TEST_F(Ircut, ALensModuleGetsTheRecordsParametersAndIsBoundAtTheOpen)
{
    ZEL_IrcutCfg bu = filter(kBu24036);
    bu.lensParam = 0x1234;
    const ZEL_IrcutCfg step{
        .type = kMotorStep, .daySteps = 0x10004, .nightSteps = 5, .fogSteps = 0x20006, .motorParams = {1, 2, 3}};
    load({bu, step});
    // No lens module has registered since the load, so the open fails.
    EXPECT_EQ(Device::tryOpen("zelIRCut"), -1);

    openWithLens({bu, step});
    const std::vector<Call> opens = opOpen.calls();
    EXPECT_EQ(peek(opens.at(0).args[0], 32), words({2, 0, 0x1234}) + Bytes(20));
    EXPECT_EQ(opens.at(0).args[2], 0x1234u);
    // Six 16-bit numbers follow the type: the three motor parameters, then the low halves of the
    // day, night and fog steps, 0x10004 becoming 4 and 0x20006 becoming 6. The third argument
    // keeps the fog steps whole.
    EXPECT_EQ(peek(opens.at(1).args[0], 32), words({9, 0}) + hex("0100 0200 0300 0400 0500 0600") + Bytes(12));
    EXPECT_EQ(opens.at(1).args[2], 0x20006u);

    // The open device goes on using the operations bound earlier, so day still works; the proc
    // write has to open anew and meets the incomplete set.
    registerLens(kBu24036, 0);
    EXPECT_EQ(run(kDay), 0);
    device.reset();
    EXPECT_EQ(writeProc("zelIRCut", "0 0"), -1);
    opOpen.returns(3);
    EXPECT_EQ(Device::tryOpen("zelIRCut"), -1);
    EXPECT_TRUE(board.logged("bu24036 OpOpen is fail!"));
}

TEST_F(Ircut, OneEntryWithoutADriverFailsTheClass)
{
    // The first entry is valid in both cases, yet neither the device nor the proc file may appear.
    for (const auto &[type, error] : {std::pair{3, "Can't find ircut[1] !"}, {11, "ASSERT (ZEL_ircutInit|"}}) {
        load({filter(1), filter(type)});
        EXPECT_TRUE(board.logged(error));
        EXPECT_FALSE(Device::exists("zelIRCut") || procExists("zelIRCut"));
    }
}

}  // namespace
