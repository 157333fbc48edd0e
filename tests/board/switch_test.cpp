// The Ethernet switch and its SFP cage, through the kernel's MDIO bus.
#include <gmock/gmock.h>
#include <zel/switch.h>

#include "tests/chips/ethernet_switch.h"

namespace rig {
namespace {

constexpr u32 kSpeed = 164, kReset = 165, kAbsent = 166;
using Words = std::vector<u16>;

class Switch : public BoardTest {
protected:
    Switch()
    {
        chip.portRegister(5, 0) = 0x0009;
        chip.portRegister(6, 0) = 0x0007;
    }

    void load(const std::string &ethernet = "")
    {
        board.provide("ethernet", ethernet);
        board.provide("ethernet_lock");
        board.configure(zel::ModuleId::Switch, cfg);
        board.load();
    }

    void unload()
    {
        board.unload();
        board.withdraw("ethernet");
        board.withdraw("ethernet_lock");
    }

    Words ofEachPort(u32 reg)
    {
        const Lock lock;
        Words values;
        for (u32 port = 0; port < 7; ++port)
            values.push_back(chip.portRegister(port, reg));
        return values;
    }

    // What the command logs.
    std::string run(const std::string &line)
    {
        board.clearLog();
        EXPECT_EQ(writeProc("ZELSwitch", line), static_cast<int>(line.size()));
        return board.log();
    }

    ZEL_SwitchCfg cfg{.speedGpio = kSpeed,
                      .resetGpio = kReset,
                      .smiAddress = 0x10,
                      .sfpAbsentGpio = kAbsent,
                      .sfpBus = 5,
                      .sfpAddress = 0x50};
    Switch6240 &chip = board.attach<Switch6240>(5, 0x70, kReset, kSpeed);
    MdioDevice &phy = board.attach<MdioDevice>(5, 0x63);
    Sfp &sfp = board.attach<Sfp>(5, 0x50, kAbsent);
    I2cRegisterModel &diagnostics = board.attach<I2cRegisterModel>(5, 0x51);
};

using testing::HasSubstr;

TEST_F(Switch, FollowsModulesAsTheyArePluggedAndPulled)
{
    load();
    EXPECT_TRUE(Pin(kSpeed).level());
    EXPECT_EQ(ofEachPort(4), Words(7, 0x007f));
    EXPECT_EQ(ofEachPort(1), (Words{3, 3, 3, 3, 3, 0x003e, 0xc03e}));
    EXPECT_EQ(chip.serdesControlWrites, (Words{0x1c40, 0x1340}));
    EXPECT_EQ((Words{chip.phys[15][22], chip.phys[4][9], chip.phys[4][0]}), (Words{1, 0x0e00, 0x1340}));
    EXPECT_TRUE(board.logged("port5 is linked serdes, type = 0x9"));
    EXPECT_EQ(phy.port().count(), 0u) << "an unknown PHY is left alone";

    // The rate, the speed, port 5's control, and whether the switch must be reset for it.
    const std::tuple<u8, u32, u16, bool> modules[] = {
        {2, 100, 0x3d, true}, {13, 1000, 0x3e, true}, {12, 1000, 0x3e, false}, {6, 1000, 0x3e, false}};
    for (const auto &[rate, mbps, control, resets] : modules) {
        SCOPED_TRACE(int{rate});
        Pin(kReset).clearHistory();
        diagnostics.port().clear();
        chip.partnerMbps = mbps;
        sfp.plug(rate);
        sleep(10s);
        EXPECT_EQ(Pin(kSpeed).level(), mbps == 1000);
        EXPECT_EQ(ofEachPort(1)[5], control);
        EXPECT_EQ(diagnostics.port().writes(), frames("6e 40 | 6e 20"));
        ASSERT_EQ(Pin(kReset).levels(), resets ? "01" : "");
        if (resets) {
            EXPECT_TRUE(near(Pin(kReset).pulses(false)[0], 500ms));
        }
        sfp.pull();
        sleep(200ms);
    }
    chip.port().clear();
    sleep(10s);
    EXPECT_EQ(chip.port().count(), 0u) << "an empty cage needs no supervision";
}

TEST_F(Switch, TriesBothSpeedsForAnUnknownModuleUntilALinkComes)
{
    load();
    sfp.plug(0x01);
    ASSERT_TRUE(board.waitForLog("detct unkown SFP type(0x01)!! Set to 100M default"));
    ASSERT_TRUE(board.waitForLog("Trying 100M", 20s));
    EXPECT_EQ(board.logCount("Trying 1000M"), 1u);
    // The reset and the SERDES take 1.8 s, and the 64 ticks 6.4.
    EXPECT_TRUE(near(Pin(kSpeed).pulses(false).back(), 8200ms));

    chip.partnerMbps = 1000;
    sleep(30s);
    EXPECT_TRUE(Pin(kSpeed).level());
    EXPECT_EQ(board.logCount("Trying"), 3u);
    EXPECT_EQ(diagnostics.port().count(), 0u);
    EXPECT_TRUE(Pin(kAbsent).interruptEnabled());

    chip.phys[15][22] = 0;
    sleep(7s);
    EXPECT_EQ(board.logCount("serdes firber page reg changed"), 1u);
    EXPECT_EQ(board.logCount("Trying"), 3u);
}

TEST_F(Switch, AKnownModuleWithoutALinkGetsOneMoreCheckForEachPlugging)
{
    sfp.plug(13);
    load();
    sleep(20s);
    EXPECT_EQ(board.logCount("Detct 1000M SFP in, type(0xd)"), 2u);
    sfp.pull();
    sleep(200ms);
    sfp.plug(13);
    sleep(20s);
    EXPECT_EQ(board.logCount("Detct 1000M SFP in, type(0xd)"), 4u);

    sfp.port().clear();
    sfp.port().failAll();
    run("tr\n");
    EXPECT_TRUE(board.waitForLog("detct unkown SFP type(0x30)"));
    EXPECT_EQ(sfp.port().count(), 10u);
}

TEST_F(Switch, SetsUpTheExternalPhysThatItKnows)
{
    const std::tuple<const char *, size_t, const char *> cases[] = {
        {"phy_id=0x001cc816", 0,
         "1f 0007 | 11 713f | 13 710c | 1f 0000 | 1f 0004 | 10 4004 | 1f 0000 | "
         "0d 0007 | 0e 003c | 0d 4007 | 0e 0000 | 00 1200"},
        {"phy_id=0x03625e6a", 0,
         "18 7007 | 18 f017 | 04 7d04 | 0d 0007 | 0e 003c | 0d 4007 | 0e 0000 | "
         "0d 0007 | 0e 803d | 0d 4007 | 0e 0000 | 18 04c2 | 00 7304"},
        {"phy_id=0x001cc810", 2,  // the read of register 17 fails
         "1f 0007 | 13 710c | 1f 0000 | 1f 0004 | 10 4004 | 1f 0000 | 0d 0007 | 0e 003c | 0d 4007 | 0e 0000 | 00 1200"},
    };
    for (const auto &[id, failing, writes] : cases) {
        phy.regs.fill(0x7104);
        phy.port().clear();
        if (failing != 0)
            phy.port().failNth(failing);
        load(id);
        EXPECT_EQ(phy.port().writes(), frames(writes)) << id;
        unload();
    }
}

TEST_F(Switch, PortsFollowTheirModesAndTheProductAndSurviveAFailedRead)
{
    chip.portRegister(5, 0) = 0x0002;
    chip.portRegister(6, 0) = 0x0008;
    chip.port().failNth(2);  // the command that reads port 0's control
    load();
    EXPECT_EQ(ofEachPort(1), (Words{3, 3, 3, 3, 3, 0x003d, 0xc03d}));
    EXPECT_EQ(ofEachPort(4), (Words{0x7c, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f, 0x7f}));
    unload();

    board.hwid.product = "Molvek";
    chip.portRegister(5, 0) = chip.portRegister(6, 0) = 0x0003;
    chip.portRegister(4, 22) = 0x1277;
    load();
    EXPECT_EQ(ofEachPort(1), (Words{3, 3, 3, 3, 3, 0x003e, 0x003d}));
    EXPECT_EQ(chip.portRegister(4, 22), 0x9288);
}

TEST_F(Switch, ProcCommandsReachEveryLevelOfASlowSwitch)
{
    load();
    chip.busyPolls = 2;
    chip.port().clear();
    EXPECT_THAT(run("read 0x15 0\n"), HasSubstr("iValue: 0x9\n"));
    EXPECT_THAT(chip.port().trace(), testing::EndsWith("w 00 9a a0 | w 00 r 9a a0 | w 00 r 9a a0 | w 00 r 1a a0 | "
                                                       "w 01 r 00 09"));
    run("write 0x11 7 0x1234");
    run("writephy 2 010 4661\n");
    run("miiwrite 3 31 0xbeef\n");
    EXPECT_EQ((Words{chip.portRegister(1, 7), chip.phys[2][8], phy.regs[31]}), (Words{0x1234, 0x1235, 0xbeef}));
    EXPECT_THAT(run("readphy 2 8\n"), HasSubstr("iValue: 0x1235\n"));
    EXPECT_THAT(run("miiread 3 31\n"), HasSubstr("iValue: 0xbeef\n"));

    chip.busyPolls = 0;
    EXPECT_THAT(run("show 0x11\n"), HasSubstr("0x7:         0x1234\n"));
    EXPECT_EQ(board.logCount(":         "), 25u);
    EXPECT_THAT(run("showphy 2\n"), HasSubstr("0x8:         0x1235\n"));

    EXPECT_THAT(run("i2cwrite 1 0x20 0xab\n"), HasSubstr("i2c write reg 0x20 0xab success!"));
    EXPECT_THAT(run("i2cread 1 0x10 17\n"), HasSubstr("i2c read reg 0x10 17bytes: "));
    EXPECT_TRUE(board.logged("0x00 \n0xab \n"));
    EXPECT_THAT(run("i2cread 0 0 256\n"), HasSubstr("I2C read reg 0x0 error!"));
    EXPECT_THAT(run("i2cwrite 0 1 2\n"), HasSubstr("I2C write reg 0x1 0x2 error!"));

    chip.busyPolls = 1000;
    chip.port().clear();
    EXPECT_THAT(run("read 0x15 0\n"), testing::Not(HasSubstr("iValue")));
    EXPECT_EQ(chip.port().count(), 3 + 100 + 1u);
}

TEST_F(Switch, BadProcLinesMakeNoAccess)
{
    load();
    chip.port().clear();
    EXPECT_THAT(run("write 0x10 4\n"), HasSubstr("cmd write or para count 3 invalid"));
    EXPECT_THAT(run("jump\n"), HasSubstr("cmd jump or para count 1 invalid"));
    for (const char *line : {"read 32 0", "write 16 32 0", "writephy 1 1 0x10000", "miiread 999 0", "i2cread 2 0 1",
                             "i2cread 0 257 1", "i2cread 0 0 257"})
        EXPECT_THAT(run(line), HasSubstr("Invalid args!"));
    EXPECT_EQ(writeProc("ZELSwitch", "sw" + std::string(255, ' ')), -1);
    EXPECT_EQ(chip.port().count() + sfp.port().count(), 0u);
}

TEST_F(Switch, SharesTheLockWithTheEthernetDriver)
{
    chip.partnerMbps = 100;
    sfp.plug(0x01);
    load();
    sleep(1s);
    chip.port().clear();
    board.clearLog();
    board.call("ethernet_hold_lock", 8000);
    EXPECT_EQ(writeProc("ZELSwitch", "sw\n"), -1);
    sleep(7s);
    EXPECT_EQ(board.logCount("failed to get phy lock!"), 2u) << "the command, and one look at the link";
    EXPECT_FALSE(board.logged("Trying"));
    EXPECT_EQ(chip.port().count(), 0u);

    sleep(1s);
    board.call("ethernet_hold_lock", 100);
    run("sw\n");
    EXPECT_TRUE(Pin(kSpeed).level());
    EXPECT_EQ(ofEachPort(1)[5], 0x003e);
}

TEST_F(Switch, AnUnloadLetsAResetRunItsCourse)
{
    load();
    sfp.plug(2);
    ASSERT_TRUE(waitUntil([] { return !Pin(kReset).level(); }));
    board.unload();
    EXPECT_TRUE(near(Pin(kReset).pulses(false).back(), 500ms));
    EXPECT_EQ(ofEachPort(4), Words(7, 0x007f));
}

TEST_F(Switch, StartsWithWhatTheBoardHas)
{
    board.configure(zel::ModuleId::Switch, cfg);
    board.load();
    EXPECT_TRUE(board.logged("Fail to get symbol gPHYDEV!"));
    board.unload();

    load("phy_id=0");
    EXPECT_TRUE(board.logged("gPHYDEV is NULL, NO 88E6240!"));
    EXPECT_FALSE(procExists("ZELSwitch") || Pin(kReset).isClaimed());
    EXPECT_EQ(board.logCount("ZEL Driver Initial OK !"), 2u);
    EXPECT_EQ(board.withdraw("ethernet"), 0);
    unload();

    board.provide("ethernet");
    board.configure(zel::ModuleId::Switch, ZEL_SwitchCfg{.speedGpio = 0xffff,
                                                         .resetGpio = 0xffff,
                                                         .smiAddress = 0xff,
                                                         .sfpAbsentGpio = 0xffff,
                                                         .sfpBus = 77,
                                                         .sfpAddress = 0x50});
    board.load();
    for (const char *text : {"Fail to get symbol gSW6240_lock!", "Fail to init I2C77 Device81",
                             "VEM_gpioRegInt failed!", "Failed to get switch reset pin!", "switch init ok"})
        EXPECT_TRUE(board.logged(text));
    EXPECT_THAT(run("miiread 3 0\n"), HasSubstr("iValue: 0x0\n"));
}

}  // namespace
}  // namespace rig
