// The supplies of the peripherals, USB and Wi-Fi; shutdown; the amplifier and the language.
#include <sys/mount.h>
#include <zel/amplifier.h>
#include <zel/com.h>
#include <zel/crypt.h>
#include <zel/dac.h>
#include <zel/key.h>
#include <zel/power.h>
#include <zel/reset.h>
#include <zel/usb_power.h>
#include <zel/wifi.h>

#include "tests/chips/aa88347.h"

namespace {

using namespace rig;
using zel::ModuleId;

constexpr u16 kNone = 0xffff;
constexpr u32 kGetButton = 0xC0044D03;
constexpr u32 kGetWpsKey = 0xC0044D0A;
constexpr u32 kShutDown = 0xC0044D0F;
constexpr u32 kGetLanguage = 0xC0044D1B;
constexpr u32 kSetAmplifier = 0xC0044D3F;

class Power : public BoardTest {
protected:
    Aa88347 &fitDac()
    {
        const ZEL_DacChipCfg chip{.type = ZEL_DAC_AA88347, .aa88347 = {.bitLen = 16, .freq = 1'000'000}};
        board.configure(ModuleId::Dac, ZEL_DacCfg{.chips = {chip}, .chipCount = 1});
        return board.attach<Aa88347>(0, 0);
    }

    static int switchSupply(u32 number, u32 state, u32 ptzIndex = 0)
    {
        return Device("zelPoweron").send(0xC0045000 + number, PowerOnRequest{state, ptzIndex});
    }

    // What the Wi-Fi reset makes of this list of USB devices.
    int resetWifi(std::string_view devices)
    {
        const char *const list = "/proc/bus/usb/devices";
        writeFile("/tmp/devices", devices);
        EXPECT_EQ(mount("/tmp/devices", list, nullptr, MS_BIND, nullptr), 0);
        const int result = board.call("ZEL_wifiResetState", 400);
        EXPECT_EQ(umount2(list, MNT_DETACH), 0);
        return result;
    }
};

TEST_F(Power, SwitchesEachSupplyByItsOwnWay)
{
    auto &dac = fitDac();
    auto &first = board.attach<I2cRegisterModel>(4, 0x10);
    auto &second = board.attach<I2cRegisterModel>(4, 0x11);
    board.configure<ZEL_SpecialPowerOnCfg>(ModuleId::PowerOn,
                                           {{1, 0, 0, 1, {.pin = {0x1000 | 130}}, 1, 50},
                                            {8, 1, 1, 0, {.dac = {0, 3}}},
                                            {19, 2, 0, 0, {.i2c = {4, 0x10, {1, 2}, {3, 4}, {5, 6}}}},
                                            {30, 2, 0, 0, {.i2c = {4, 0x11, {1, 2}, {3, 4}, {5, 6}}}},
                                            {2, 0, 1, 1, {.pin = {3, 1}}},
                                            {40},
                                            {3, 0, 1, 1, {.pin = {131}}}});
    board.load();
    EXPECT_TRUE(waited(board.pin(130).pulses(true).at(0), 50ms));
    EXPECT_FALSE(board.pin(130).level() || board.pin(3).isClaimed() || board.pin(131).isClaimed());

    EXPECT_EQ(switchSupply(0x01, 0), 0);
    EXPECT_TRUE(board.pin(130).level());
    EXPECT_EQ(switchSupply(0x05, 1), 0);
    EXPECT_EQ(dac.output(3), 255);
    EXPECT_EQ(switchSupply(0x0A, 1), 0);
    EXPECT_EQ(switchSupply(0x22, 0), 0);
    EXPECT_EQ(first.regs.slice(1, 2) + second.regs.slice(1, 2), hex("03 04 05 06"));

    dac.port().failNext();
    first.port().failNext();
    for (const u32 failing : {0x05, 0x0A, 0x02 /* no bridge */, 0x03 /* past the end */})
        EXPECT_EQ(switchSupply(failing, 0), -1) << failing;
    EXPECT_EQ(switchSupply(0x19, 0), 0);
}

TEST_F(Power, FindsTheSupplyOfAPtzPort)
{
    const auto port = [](u32 function, u32 id) {
        return ZEL_ComPort{{{kNone}, {kNone}}, kNone, function, id, 0, kNone};
    };
    board.configure(ModuleId::ComPort, ZEL_ComPortCfg{{port(1, 2), port(0, 3), port(1, 4), port(1, 10)}});
    board.configure<ZEL_SpecialPowerOnCfg>(
        ModuleId::PowerOn,
        {{9, 0, 1, 0, {.pin = {130}}, 0, 0, 2}, {9, 0, 1, 0, {.pin = {131}}, 0, 0, 4}, {10, 0, 1, 0, {.pin = {0, 1}}}});
    board.load();
    EXPECT_EQ(switchSupply(6, 1, 1), 0);
    EXPECT_EQ(board.pin(130).levels() + "|" + board.pin(131).levels(), "0|01");
    EXPECT_EQ(switchSupply(6, 1, 2), -1);
    EXPECT_EQ(switchSupply(7, 1, 0), -1);
}

TEST_F(Power, ShutsDownByPinOnlyWhenAsked)
{
    board.configure(ModuleId::PowerBack, ZEL_PowerBackCfg{131, 1});
    board.configure(ModuleId::ShutDown, ZEL_ShutDownCfg{.type = 0, .backend = {.pin = {130, 0}}});
    board.load();
    EXPECT_TRUE(board.pin(131).level());
    EXPECT_EQ(board.pin(130).levels(), "1");
    {
        const Device misc("zelMisc");
        const Time start = now();
        EXPECT_EQ(misc.ioctl(kShutDown), 0);
        EXPECT_EQ(board.pin(130).levels(), "10");
        EXPECT_TRUE(waited(board.pin(130).history().back().time - start, 100ms));
    }

    board.configure(ModuleId::ShutDown, ZEL_ShutDownCfg{.type = 1, .backend = {.pin = {132, 1}}});
    board.reload();
    EXPECT_EQ(Device("zelMisc").ioctl(kShutDown), 0);
    EXPECT_EQ(board.pin(132).levels(), "");
}

TEST_F(Power, RunsTheUsbSequence)
{
    board.configure(
        ModuleId::UsbDev,
        ZEL_UsbDevCfg{.gpio = 9,
                      .by = {.sequence = {{31, 72, 31, 9, 9, 9}, {0, 0xf1, 1, 1, 0, 1}, {0, 0, 0, 30, 200}}},
                      .mode = 3});
    board.load();
    EXPECT_EQ(board.pin(9).levels(), "0101");
    EXPECT_TRUE(near(board.pin(9).pulses(true).at(0), 300ms));
    EXPECT_TRUE(near(board.pin(9).pulses(false).back(), 2s));
    EXPECT_LT(board.pin(72).history().back().time, board.pin(31).history().back().time);
    EXPECT_EQ(board.pin(72).driveStrength(), 15U);
    EXPECT_FALSE(board.logged("VEM_gpioGetPin"));
}

TEST_F(Power, CyclesUsbPortsByPinAndByDac)
{
    auto &dac = fitDac();
    board.configure(ModuleId::UsbDev, ZEL_UsbDevCfg{.by = {.list = {{130, 131, kNone}, {1, 2}}}, .mode = 2});
    board.load();
    EXPECT_TRUE(near(board.pin(130).pulses(false).at(0), 200ms));
    EXPECT_EQ(board.pin(131).levels(), "0");

    board.configure(ModuleId::UsbDev, ZEL_UsbDevCfg{.by = {.dac = {0, {2, 0xff, 3}}}, .mode = 1});
    board.reload();
    const auto transfers = dac.port().transfers();
    EXPECT_TRUE(near(transfers.back().time - transfers.at(transfers.size() - 2).time, 1s));
    EXPECT_EQ(dac.outputs.slice(0, 3), hex("00 ff 00"));
}

TEST_F(Power, PulsesTheAmplifierOn)
{
    board.configure(ModuleId::Pa, ZEL_PaCfg{.gpio = 130, .pulseCount = 3, .delay = 2500, .onLevel = 1});
    board.load();
    const Device misc("zelMisc");
    EXPECT_EQ(misc.send(kSetAmplifier, AmplifierParam{1}), 0);
    EXPECT_EQ(misc.send(kSetAmplifier, AmplifierParam{0}), 0);
    EXPECT_EQ(board.pin(130).levels(), "0101010");

    // The wait can be preempted, which only lengthens it: the shortest shows what was asked for.
    const std::vector<PinChange> edges = board.pin(130).history();
    const auto half = [&edges](size_t n) { return edges.at(n + 1).time - edges.at(n).time; };
    EXPECT_TRUE(waited(std::min({half(1), half(2), half(3), half(4)}), 2500us));
}

TEST_F(Power, TellsTheLanguage)
{
    const std::pair<ZEL_CryptCfg, std::string> cases[] = {
        {{.mode = 0, .level = 1, .gpio = 130}, "SimpChinese"},
        {{.mode = 1, .level = 1, .gpio = 131}, "English"},
        {{.mode = 2, .language = 1}, "English"},
        {{.mode = 2, .language = 5}, ""},
    };
    board.load();
    for (const auto &[cfg, name] : cases) {
        board.configure(ModuleId::Crypt, cfg);
        board.reload();
        EXPECT_EQ(Device("zelMisc").query(kGetLanguage, Bytes(16, 0xEE)), Bytes(16).put(0, ascii(name))) << name;
    }
    EXPECT_TRUE(near(board.pin(130).pulses(false).at(0), 800ms));
}

TEST_F(Power, PowersWifiUpAndReadsItsKey)
{
    const ZEL_WifiCfg wifi{.on = {.pins = {130}}, .hasWps = 1, .wpsGpio = 131, .wpsKeyLevel = 1, .powerOnLevel = 1};
    const auto keyState = [] { return bytesOf(Device("zelMisc").query<WpsKeyState>(kGetWpsKey)).slice(0, 6); };
    board.configure(ModuleId::Wifi, wifi);
    board.load();
    ASSERT_TRUE(board.waitForLog("wifi module power on"));
    EXPECT_TRUE(near(board.pin(130).pulses(false).at(0), 3s));
    EXPECT_TRUE(board.pin(131).isClaimed());
    EXPECT_EQ(keyState(), hex("01000000 0000"));
    ZEL_WifiCfg copy{};
    EXPECT_EQ(board.call("ZEL_wifiGetCfg", out(copy)), 0);
    EXPECT_EQ(bytesOf(copy), bytesOf(wifi));

    board.pin(131).drive(true);
    board.configure(ModuleId::ResetState, ZEL_RstStateCfg{131});
    board.reload();
    EXPECT_EQ(keyState(), hex("00000000 0100"));

    board.configureSection(ModuleId::ResetState, 0, 0, {});
    board.configure<ZEL_KeyCfg>(ModuleId::Key, {{.type = 1, .item = {1, 132}}, {.type = 1, .item = {2, 131}}, {7}});
    board.reload();
    EXPECT_EQ(keyState(), hex("00000000 0100"));
}

TEST_F(Power, CyclesThePortOfTheWifiAdapter)
{
    auto &dac = fitDac();
    board.configure(ModuleId::Wifi, ZEL_WifiCfg{.on = {.usb = {0, {4, 5}, {0, 1}}}, .kind = 1});
    board.load();
    dac.port().clear();
    EXPECT_EQ(resetWifi("Bus=01 ProdID=0002\nBus=02"), -1);
    EXPECT_EQ(resetWifi("Bus=03 ProdID=818b"), -1);
    EXPECT_EQ(dac.port().count(), 0U);

    const char *const onBus2 = "Bus=01 ProdID=0002\nBus=02 ProdID=8179\n";
    EXPECT_EQ(resetWifi(onBus2), 0);
    const auto transfers = dac.port().transfers();
    EXPECT_EQ(transfers.at(0).written.back(), 0);
    EXPECT_TRUE(near(transfers.at(1).time - transfers.at(0).time, 400ms));
    EXPECT_EQ(dac.output(5), 255);

    dac.port().failNext();
    EXPECT_EQ(resetWifi(onBus2), -1);
    EXPECT_EQ(dac.port().count(), 4U);
    EXPECT_EQ(board.logCount("Reset Usb2 Port success."), 1U);
}

// The reset button, the WPS key and the language are each read from a pin when asked.
TEST_F(Power, AnUnreadablePinGivesNoStateAndNoLanguage)
{
    board.configure(ModuleId::ResetSystem, ZEL_RstSysCfg{ZEL_REBOOT_PIN, 0xFFFF});
    const struct {
        ModuleId module;
        Bytes record;
        u32 command;
        u32 pin;
    } cases[] = {
        {ModuleId::ResetState, bytesOf(ZEL_RstStateCfg{60, 0}), kGetButton, 60},
        {ModuleId::ResetState, bytesOf(ZEL_RstStateCfg{60, 1, ZEL_RESET_TWO_PINS, 61, 0}), kGetButton, 61},
        {ModuleId::Wifi, bytesOf(ZEL_WifiCfg{.hasWps = 1, .wpsGpio = 60}), kGetWpsKey, 60},
    };
    for (const auto &[module, record, command, pin] : cases) {
        SCOPED_TRACE(command);
        board.configureSection(module, 1, record.size(), record);
        board.load();
        board.pin(pin).failLevel();
        Bytes state(64, 0xEE);
        EXPECT_EQ(Device("zelMisc").ioctl(command, state.data()), -1);
        EXPECT_EQ(state, Bytes(64, 0xEE));
        board.pin(pin).failLevel(false);
        EXPECT_EQ(Device("zelMisc").send(command, Bytes(64)), 0);
        board.unload();
        board.configureSection(module, 0, 0, {});
    }

    board.configure(ModuleId::Crypt, ZEL_CryptCfg{.mode = 1, .level = 1, .gpio = 60});
    board.load();
    board.pin(60).failLevel();
    EXPECT_EQ(Device("zelMisc").query(kGetLanguage, Bytes(16, 0xEE)), Bytes(16)) << "the command succeeds";
    board.pin(60).failLevel(false);
    EXPECT_EQ(Device("zelMisc").query<LanguageInfo>(kGetLanguage).name, std::string("English"));
}

}  // namespace
