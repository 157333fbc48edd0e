// /dev/zelMisc: the commands that are answered from the configuration, by a pin, or by the link drivers.
#include "tests/core/misc_fixture.h"

using namespace rig;

namespace {

using MiscAnswers = MiscTest;

Bytes entries(size_t size, std::initializer_list<u32> firstWords)
{
    Bytes all;
    for (const u32 word : firstWords)
        all += noise(size).put(0, le32(word));
    return all;
}

TEST_F(MiscAnswers, RecordsAreCopiedWholeOrNotAtAll)
{
    const struct {
        u32 number;
        u32 id;
        size_t size;
    } cases[] = {
        {9, 20, 20},   {11, 32, 160}, {14, 18, 20},   {25, 29, 16},  {28, 15, 148},  {37, 73, 64},
        {49, 92, 160}, {60, 101, 84}, {65, 111, 128}, {66, 112, 28}, {76, 116, 240}, {77, 118, 136},
    };
    loadBare();
    for (const auto &[number, id, size] : cases) {
        SCOPED_TRACE(number);
        EXPECT_EQ(ask(number, size), Bytes());
        plant({{id, noise(size - 4)}});
        EXPECT_EQ(ask(number, size), Bytes());
        plant({{id, noise(2 * size)}});
        EXPECT_EQ(ask(number, size), noise(2 * size).slice(0, size));
        EXPECT_EQ(sendWild(number), -1);
    }
}

TEST_F(MiscAnswers, ValuesAreDerivedFromRecordsOrHaveADefault)
{
    const Bytes fails;
    const Bytes motor = Bytes(508).put(84, le32(11)).put(124, le32(33));
    const Address focus = kernelCopy(Bytes(364).put(80, le32(44)));
    const struct {
        u32 number;
        size_t size;
        Records records;
        Bytes reply;
    } cases[] = {
        {30, 4, {}, fails},
        {30, 4, {{41, Bytes(motor).put(0, le32(1))}}, le32(11)},
        {30, 4, {{41, Bytes(motor).put(0, le32(2))}}, fails},
        {30, 4, {{41, Bytes(motor).put(0, le32(3))}}, le32(33)},
        {30, 4, {{41, Bytes(motor).put(0, words({4, focus}))}}, le32(44)},
        {30, 4, {{41, Bytes(motor).put(0, words({4, 0}))}}, fails},
        {42, 4, {}, le32(0)},
        {42, 4, {{84, entries(32, {77})}}, le32(77)},
        {52, 1, {}, fails},
        {52, 1, {{43, entries(260, {0x50001})}}, hex("01")},
        {52, 1, {{43, entries(260, {0x0101})}}, hex("00")},
        {58, 4, {}, le32(0)},
        {58, 4, {{100, entries(296, {0, 1, 2, 3})}}, le32(3)},
        {58, 4, {{100, entries(296, {2, 0xFFFF, 0, 3})}}, le32(1)},
        {67, 64, {}, Bytes(64)},
        {67, 64, {{113, entries(32, {0x1234})}}, Bytes(64).put(0, hex("34"))},
        {68, 1, {}, fails},
        {68, 1, {{36, Bytes(1116).put(44, le32(1))}}, hex("01")},
        {68, 1, {{36, Bytes(1116).put(44, le32(2))}}, hex("00")},
        {80, 20, {{64, noise(172) + noise(172).put(88, words({5, 6}))}}, words({2, 5, 6, 0, 0})},
        {80, 20, {{64, noise(100)}}, Bytes(20)},
    };
    loadBare();
    EXPECT_EQ(ask(80, 20), untouched(20));

    for (auto [number, size, records, reply] : cases) {
        SCOPED_TRACE(number);
        records[127] = Bytes(4);  // the store refuses to be empty
        plant(records);
        EXPECT_EQ(ask(number, size), reply);
        EXPECT_EQ(sendWild(number), -1);
    }
}

TEST_F(MiscAnswers, AsManyLedsAreDescribedAsTheFaceBoardAndTheRecordBothHave)
{
    loadBare();
    EXPECT_EQ(send(19, {}).result, -1);

    const Bytes leds = noise(2 * 448);
    const Bytes both = leds.slice(0, 18) + Bytes(14) + leds.slice(448, 18) + Bytes(14);
    for (const auto &[count, described] : {std::pair<u8, size_t>{0, 0}, {0x80, 0}, {1, 1}, {127, 2}}) {
        plant({{21, Bytes(36).put(21, Bytes{count})}, {53, leds}});
        board.callInternal("ZEL_faceBoardInit");
        const Reply reply = send(19, untouched(32 * described));
        EXPECT_EQ(reply.result, 0);
        EXPECT_EQ(reply.bytes, both.slice(0, 32 * described));
        EXPECT_EQ(sendWild(19), described ? -1 : 0);
    }
}

TEST_F(MiscAnswers, TheMicrophoneBiasFollowsItsActiveLevel)
{
    const auto bias = [](u16 gpio, u16 level) { return Records{{15, Bytes(148).put(112, le16(gpio) + le16(level))}}; };
    loadBare();
    EXPECT_EQ(send(39, le32(1)).result, -1);
    board.call("VEM_gpioSetDirection", 50, 0);

    for (const auto &[activeLevel, on, level] : {std::array<u16, 3>{1, 9, 1}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}}) {
        plant(bias(0x2000 | 50, activeLevel));
        EXPECT_EQ(send(39, le32(on)).result, 0);
        EXPECT_EQ(board.pin(50).level(), level);
    }
    EXPECT_EQ(sendWild(39), -1);

    plant(bias(0xFFFF, 1));
    EXPECT_EQ(send(39, le32(1)).result, 0);
    EXPECT_TRUE(board.logged("micInBiasVolGpio is invalid !"));
    plant(bias(4000, 1));
    EXPECT_EQ(send(39, le32(1)).result, -1);
}

TEST_F(MiscAnswers, APinIsDrivenWithoutTakingAnotherModulesClaim)
{
    const auto drive = [&](u32 gpio, u32 level) { return send(73, words({gpio, level}) + noise(24)).result; };
    const Pin pin = board.pin(51);
    load();

    EXPECT_EQ(drive(51, 1), 0);
    EXPECT_TRUE(pin.isOutput() && pin.level() && !pin.isClaimed());

    ASSERT_EQ(board.call("VEM_gpioGetPin", 51, in(Bytes(16))), 0);
    EXPECT_EQ(drive(51, 0), 0);
    EXPECT_TRUE(board.logged("VEM_gpioGetPin failed!"));
    EXPECT_TRUE(!pin.level() && pin.isClaimed());
    EXPECT_EQ(board.call("VEM_gpioPutPin", 51), 0);

    EXPECT_EQ(drive(0xFFFF, 1), -1);
    EXPECT_TRUE(board.logged("VEM_gpioSetLevel failed!"));
    EXPECT_EQ(sendWild(73), -1);
}

TEST_F(MiscAnswers, WithoutTheLinkDriversOnlyThePoeQueryAnswers)
{
    load();
    for (const u32 number : {46, 47, 64, 78})
        EXPECT_EQ(send(number, le32(1)).result, -1) << number;
    EXPECT_EQ(ask(48, 4), le32(0));
}

TEST_F(MiscAnswers, ThePhyIsNotSwitchedTwiceAtOnce)
{
    const StandIn force("bcm54811_force_mode");
    const StandIn mark("bcm54811_set_switch_flag");
    board.provide("link_drivers");
    load();

    EXPECT_EQ(send(47, le32(5)).result, 0);
    EXPECT_EQ(force.calls().at(0).args[0], 5u);
    EXPECT_LT(mark.calls().at(0).time, force.calls().at(0).time);
    force.returns(3);
    EXPECT_EQ(send(47, le32(6)).result, -1);
    EXPECT_TRUE(board.logged("Fail to set bcm54811, modeAndSpeed=6"));
    StandIn("bcm54811_get_switch_flag").returns(1);
    EXPECT_EQ(send(47, le32(7)).result, -1);
    EXPECT_EQ(force.count() + mark.count(), 4u);

    poke(board.address("link_drivers:phy_mode"), le32(0x21));
    StandIn("bcm54811_get_longPoe").returns(2);
    StandIn("getRtl8367NetLinkStatus").returns(0x15);
    EXPECT_EQ(ask(46, 4) + ask(48, 4) + ask(64, 4), words({0x21, 2, 0x15}));
    for (const u32 number : {46, 47, 48, 64, 78})
        EXPECT_EQ(sendWild(number), -1) << number;
    StandIn("bcm54811_get_cur_mode").returns(1);
    EXPECT_EQ(ask(46, 4), Bytes());
}

TEST_F(MiscAnswers, TheSecondSwitchLogsEachChangeOfAPortOnce)
{
    const struct {
        int status;
        u32 up;
        std::vector<const char *> lines;
    } steps[] = {
        {0, 0, {}},
        {2, 0, {"current status:0x2, previous status:0x0", "[zel] RTL8364 UTP_PORT3 Link up"}},
        {2, 0, {}},
        {6, 0, {"current status:0x6, previous status:0x2"}},
        {5, 1, {"status changed", "[zel] RTL8364 UTP_PORT0 Link up", "): RTL8364 UTP_PORT3 Link down"}},
        {12, 1, {"status changed", "): RTL8364 UTP_PORT0 Link down", "[zel] RTL8364 EXT_PORT1 Link up"}},
    };
    board.provide("link_drivers");
    load();
    for (const auto &[status, up, lines] : steps) {
        SCOPED_TRACE(status);
        board.clearLog();
        StandIn("rtl8364_get_all_port_link_status").returns(status);
        EXPECT_EQ(ask(78, 4), le32(up));
        EXPECT_EQ(board.logCount("RTL8364"), lines.size());
        for (const char *line : lines)
            EXPECT_TRUE(board.logged(line));
    }
}

}  // namespace
