// The platform record's buses and chip selects, and the pins of the USB serial bridge.
#include <gmock/gmock.h>
#include <zel/platform.h>

#include "tests/rig/rig.h"

using namespace rig;

namespace {

constexpr u32 kEnd = 0xFFFF;

class PlatformBuses : public BoardTest {
protected:
    void load(const std::vector<u32> &spi, const std::vector<u32> &i2c)
    {
        for (size_t i = 0; i < spi.size(); ++i)
            cfg.spi[i].params.busId = spi[i];
        for (size_t i = 0; i < i2c.size(); ++i)
            cfg.i2c[i].params.busId = i2c[i];
        board.configure(zel::ModuleId::Platform, cfg);
        board.load();
    }

    // As a chip driver would.
    bool i2cBusIsUp(u32 bus)
    {
        Address device = 0;
        if (board.call("VEM_i2cDevCreate", in(VEM_I2cDevParams{bus, 1, 0x32}), out(device)) != 0)
            return false;
        return board.call("VEM_i2cDevDelete", device) == 0;
    }

    ZEL_PlatformCfg cfg{};
};

TEST_F(PlatformBuses, ComeUpUntilTheEndMarkAndGoAtUnload)
{
    load({2, 0x10000, 1}, {3, 1, kEnd, 2});
    EXPECT_TRUE(board.logged("[zel] Init spiBus2  Successed!\n"));
    EXPECT_TRUE(board.logged("[zel] Init I2CBus3  Successed!\n"));
    EXPECT_EQ(board.logCount("Successed!"), 3u);
    EXPECT_TRUE(i2cBusIsUp(1));
    EXPECT_FALSE(i2cBusIsUp(2));

    board.unload();
    EXPECT_FALSE(i2cBusIsUp(1));
}

TEST_F(PlatformBuses, ListsWithoutAnEndMarkStopAtTheirCapacity)
{
    cfg.spi[15].hasChipSelects = 1;
    load(std::vector<u32>(16, 1), std::vector<u32>(16, 1));
    EXPECT_EQ(board.logCount("Init spiBus"), 16u);
    EXPECT_EQ(board.logCount("init cs gpio"), 8u);
    EXPECT_EQ(board.logCount("Init I2CBus"), 16u);
}

TEST_F(PlatformBuses, ChipSelectsAreLeftIdleAndUnclaimed)
{
    cfg.spi[0] = {.hasChipSelects = 1, .chipSelects = {{10, 0}, {11, 0}, {12, 1}, {0x3000 | 13, 2}, {kEnd}, {14, 0}}};
    cfg.spi[1] = {.hasChipSelects = 2, .chipSelects = {{15, 0}, {kEnd}}};
    board.pin(11).failClaim();
    board.pin(12).drive(true);
    load({0, 1, kEnd}, {kEnd});

    for (const auto &[number, level] : {std::pair{10, true}, {12, false}, {13, true}}) {
        const Pin pin = board.pin(number);
        EXPECT_TRUE(pin.isOutput() && !pin.isClaimed()) << number;
        EXPECT_EQ(pin.level(), level) << number;
    }
    for (const u32 untouched : {11, 14, 15})
        EXPECT_EQ(board.pin(untouched).levels(), "") << untouched;
    EXPECT_TRUE(board.logged("[zel] init cs gpio13 to 1!\n"));
    EXPECT_TRUE(board.logged("Fail to get cs gpio11!"));
    EXPECT_TRUE(board.logged("ZEL Driver Initial OK !"));
}

TEST_F(PlatformBuses, AFailingBusKeepsTheEarlierOnesAndSkipsAllThatFollows)
{
    board.provide("usb_bridge");
    load({kEnd}, {1, 99, 2, kEnd});
    EXPECT_TRUE(board.logged("Fail to init I2C99"));
    EXPECT_TRUE(board.logged("ZEL Driver Initial Failed !"));
    EXPECT_TRUE(i2cBusIsUp(1));
    EXPECT_FALSE(i2cBusIsUp(2));
    EXPECT_FALSE(procExists("xrUsb"));

    board.unload();
    load({99}, {1, kEnd});
    EXPECT_FALSE(i2cBusIsUp(1));
}

class XrUsb : public BoardTest {
protected:
    std::string answerTo(std::string_view command)
    {
        board.clearLog();
        EXPECT_EQ(writeProc("xrUsb", command), static_cast<int>(command.size()));
        return board.log();
    }

    Bytes firstWordsOfTheBlock()
    {
        Address block = 0;
        EXPECT_EQ(board.call("ZEL_xrUsbGetCbParams", out(block)), 0);
        return peek(block, 16);
    }
};

TEST_F(XrUsb, OtherModulesGetTheFunctionsOfABridgeThatIsHeldUntilUnload)
{
    board.load();
    EXPECT_FALSE(procExists("xrUsb"));
    EXPECT_EQ(firstWordsOfTheBlock(), Bytes(16));
    EXPECT_EQ(board.call("ZEL_xrUsbGetCbParams", nullptr), -1);
    EXPECT_TRUE(board.logged("params pCbParams is null!"));

    board.provide("usb_bridge");
    board.provide("usb_bridge_levels");
    board.reload();
    EXPECT_EQ(firstWordsOfTheBlock(),
              words({0, board.address("xr_usb_set_gpio_func"), board.address("xr_usb_set_gpio_level"),
                     board.address("xr_usb_get_gpio_level")}));
    EXPECT_EQ(readProc("xrUsb"), "");
    EXPECT_NE(board.withdraw("usb_bridge"), 0);
    board.unload();
    EXPECT_EQ(board.withdraw("usb_bridge"), 0);
    EXPECT_EQ(board.withdraw("usb_bridge_levels"), 0);
}

TEST_F(XrUsb, CommandsReachTheBridgeAndTellHowItWent)
{
    const struct {
        const char *command, *function;
        std::array<u32, 4> args;
        const char *success, *failure;
    } cases[] = {
        {"f 3 1\n", "xr_usb_set_gpio_func", {3, 1}, "xrUsbSetGpioFunc gio 3, dir 1 success.", "SetGpioFunc failed!"},
        {"F4 0", "xr_usb_set_gpio_func", {4, 0}, "xrUsbSetGpioFunc gio 4, dir 0 success.", "SetGpioFunc failed!"},
        {"s 5 1\n", "xr_usb_set_gpio_level", {5, 1}, "xrUsbSetUpioLevel gio 5, lvl 1 success.", "UpioLevel failed!"},
        {"S 6 -1", "xr_usb_set_gpio_level", {6, ~0u}, "xrUsbSetUpioLevel gio 6, lvl -1 success.", "UpioLevel failed!"},
        {"g 12\n", "xr_usb_get_gpio_level", {12}, "xrUsbGetGpioLevel gio 12, lvl 0 success.", "GetGpioLevel failed!"},
        {"G 13", "xr_usb_get_gpio_level", {13}, "xrUsbGetGpioLevel gio 13, lvl 1 success.", "GetGpioLevel failed!"},
    };
    board.provide("usb_bridge");
    board.provide("usb_bridge_levels");
    board.load();
    for (const auto &[command, function, args, success, failure] : cases) {
        SCOPED_TRACE(command);
        const StandIn bridge(function);
        bridge.returns(0);
        EXPECT_THAT(answerTo(command), testing::HasSubstr(success));
        EXPECT_EQ(bridge.calls().back().args, args);
        bridge.returns(-5);
        EXPECT_THAT(answerTo(command), testing::HasSubstr(failure));
    }
}

TEST_F(XrUsb, IncompleteCommandsGetHelpAndAbsentFunctionsAreNotCalled)
{
    board.provide("usb_bridge");
    board.load();
    for (const char *command : {"x 1 1\n", "\n", " f 1 1", "f 1\n", "f x 1", "s 1", "g\n"})
        EXPECT_THAT(answerTo(command), testing::HasSubstr("[zel] support below cmd\n")) << command;
    EXPECT_EQ(board.logCount("[zel] cmd:"), 3u);
    EXPECT_EQ(StandIn("xr_usb_set_gpio_func").count(), 0u);

    EXPECT_EQ(answerTo("s 1 1"), "");
    EXPECT_EQ(answerTo("g 1"), "");
}

// A proc root that cannot be made costs the driver its proc files and nothing else.
TEST_F(XrUsb, WithoutTheProcRootTheBridgeIsStillHandedOutAndHeld)
{
    Address taken = 0;
    ASSERT_EQ(board.call("JOQ_kProcCreate", "zel", out(taken)), 0);
    board.provide("usb_bridge");
    board.load();
    EXPECT_TRUE(board.logged("JOQ_kProcCreate error"));
    EXPECT_TRUE(board.logged("JOQ_kProcAddFile error"));
    EXPECT_FALSE(procExists("xrUsb"));
    EXPECT_NE(firstWordsOfTheBlock(), Bytes(16));
    EXPECT_NE(board.withdraw("usb_bridge"), 0);
    EXPECT_TRUE(Device::exists("zelMisc"));

    board.unload();
    EXPECT_FALSE(board.logged("JOQ_kProcDelete OK"));
    EXPECT_EQ(board.withdraw("usb_bridge"), 0);
    EXPECT_EQ(board.call("JOQ_kProcDelete", taken), 0);
}

}  // namespace
