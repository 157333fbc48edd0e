// Each step of a board class's start that can run out of memory or handles.
#include <zel/amplifier.h>
#include <zel/crypt.h>
#include <zel/eeprom.h>
#include <zel/modem.h>
#include <zel/power.h>
#include <zel/reset.h>
#include <zel/rtc.h>
#include <zel/switch.h>
#include <zel/uart_bridge.h>
#include <zel/usb_power.h>
#include <zel/wdt.h>
#include <zel/wifi.h>

#include "tests/chips/eeproms.h"
#include "tests/chips/ethernet_switch.h"
#include "tests/chips/rx_clock.h"
#include "tests/chips/uart_bridges.h"
#include "tests/rig/start_steps.h"

namespace rig {
namespace {

constexpr u32 kWatchdogStart = 0xC0105702, kWatchdogStop = 0xC0105703;
constexpr u32 kRtcWriteTime = 0xC0045203;
constexpr u32 kBridgeWrite = 0xC0044D71;
constexpr u32 kSwitchSpeed = 164, kSwitchReset = 165, kSwitchAbsent = 166;
constexpr u32 kBridgeInterrupt = 124;
constexpr u32 kLedExChannel = 6;

// The misc device's request of this number, with these leading words and zeros after.
int request(u32 number, std::initializer_list<u32> values)
{
    return Device("zelMisc").send(0xC0044D00 + number, Bytes(36).put(0, words(values)));
}

class BoardSteps;

struct Steps {
    const char *name;
    void (BoardSteps::*fit)();
    Start (BoardSteps::*start)();
};

class BoardSteps : public StepsOfAStart, public testing::WithParamInterface<Steps> {
public:
    void fitRtc()
    {
        board.configure(zel::ModuleId::Rtc,
                        ZEL_RtcCfg{.type = ZEL_RTC_RX8010, .first = {1}, .secondType = ZEL_RTC_NONE});
        board.attach<Rx8010>(1, RxClock::kAddress);
    }
    Start rtc()
    {
        return {"ZEL_rx8010Init ZEL_rtcInit",
                "ZEL_rx8010Exit ZEL_rtcExit",
                "zelRtc",
                "/proc/joq_root/zel/zelRtc",
                {"Create mutex failed !", "Create cdev failed !"},
                {"Can't get the rtc 3 !", "JOQ_kProcAddFile error"},
                [this](bool started) {
                    if (started && !board.logged("Can't get the rtc")) {
                        EXPECT_EQ(Device("zelRtc").send(kRtcWriteTime, std::array<u32, 7>{0, 0, 12, 1, 3, 2024, 5}), 0);
                    }
                },
                false,
                "JOQ_kProcAddFile error"};
    }

    void fitWdt() { board.configure(zel::ModuleId::Wdt, ZEL_WdtCfg{.typeMask = 1}); }
    Start wdt()
    {
        return {"ZEL_wdtInit",
                "ZEL_wdtExit",
                "zelWdt",
                "/proc/joq_root/zel/zelWdt",
                {"Fail to create mutex!", "Fail to create cdev"},
                {"WARN JOQ_kProcAddFile error"},
                [this](bool started) {
                    if (!started)
                        return;
                    const Device wdt("zelWdt");
                    EXPECT_EQ(wdt.send(kWatchdogStart, words({2000, 0, 0, 0})), 0);
                    EXPECT_TRUE(board.soc.watchdog().running);
                    EXPECT_EQ(wdt.ioctl(kWatchdogStop), 0);
                },
                false,
                "WARN JOQ_kProcAddFile error"};
    }

    void fitRecord() {}
    Start record()
    {
        return {"ZEL_recordInit",
                "ZEL_recordExit",
                "zelRecord",
                nullptr,
                {"Fail to create sram file", "Fail to create mutex!", "Fail to create record task!",
                 "Record cdev init failed!", "JOQ_kProcAddFile failed!"},
                {}};
    }

    // The driver runs on without the cache device.
    void fitMem() {}
    Start mem()
    {
        return {"ZEL_cmemInit", "ZEL_cmemDeinit", nullptr, nullptr, {}, {"Create Battary dev failed !"}, [this](bool) {
                    EXPECT_NE(Device::exists("zelMem"), board.logged("Create Battary dev failed !"));
                }};
    }

    // Only the proc file is needed: without the module's second address, or the thread, the switch still starts.
    void fitSwitch()
    {
        board.attach<Switch6240>(5, 0x70, kSwitchReset, kSwitchSpeed);
        board.attach<MdioDevice>(5, 0x63);
        board.attach<Sfp>(5, 0x50, kSwitchAbsent);
        board.attach<I2cRegisterModel>(5, 0x51);
        board.provide("ethernet");
        board.provide("ethernet_lock");
        board.configure(zel::ModuleId::Switch, ZEL_SwitchCfg{.speedGpio = kSwitchSpeed,
                                                             .resetGpio = kSwitchReset,
                                                             .smiAddress = 0x10,
                                                             .sfpAbsentGpio = kSwitchAbsent,
                                                             .sfpBus = 5,
                                                             .sfpAddress = 0x50});
    }
    Start ethernetSwitch()
    {
        return {"ZEL_SWInit",
                "ZEL_SWExit",
                nullptr,
                "/proc/joq_root/zel/ZELSwitch",
                {"JOQ_mutexCreate failed!", "JOQ_kProcAddFile is failed!"},
                {"Fail to init I2C5 Device81", "JOQ_thrCreate ZEL_SwitchPthread failed!"},
                [this](bool started) {
                    EXPECT_EQ(board.logged("switch init ok"), started);
                    for (const u32 pin : {kSwitchSpeed, kSwitchReset, kSwitchAbsent})
                        EXPECT_EQ(board.pin(pin).isClaimed(), started) << pin;
                }};
    }

    // The SC16IS752's channels run without the proc file; the WK2168's do not.
    template <typename Chip>
    void fitBridge()
    {
        board.attach<OnI2c<Chip>>(4, 0x48, kBridgeInterrupt);
        board.configure(zel::ModuleId::I2c2Uart,
                        ZEL_I2C2UartParamsCfg{.channels = {{.deviceNumber = 3, .termios = {9600, 8, 0, 1}},
                                                           {.deviceNumber = 4, .termios = {115200, 8, 0, 1}}},
                                              .busKind = ZEL_BRIDGE_BUS_I2C,
                                              .device = {.i2c = {4, 1, 0x48}},
                                              .irqGpio = kBridgeInterrupt,
                                              .irqRequest = {1},
                                              .expanderDirection = 0xff,
                                              .chip = std::is_same_v<Chip, Wk2168>});
    }
    Start sc16is752()
    {
        return {"ZEL_i2c2uartInit",
                "ZEL_i2c2uartExit",
                "zelUart3",
                "/proc/joq_root/zel/I2C2UART",
                {},
                {"Fail to I2C2UART_procInit!"},
                [this](bool started) {
                    EXPECT_EQ(board.pin(kBridgeInterrupt).isClaimed(), started);
                    if (started) {
                        const Bytes data = hex("5a");
                        const I2C2UartXferReq write{.buffer = reinterpret_cast<uintptr_t>(data.data()), .length = 1};
                        EXPECT_EQ(Device("zelUart3").send(kBridgeWrite, write), 1);
                    }
                },
                false,
                "Fail to I2C2UART_procInit!"};
    }
    Start wk2168()
    {
        return {"ZEL_i2c2uartInitWk2168",
                "ZEL_i2c2uartExitWk2168",
                "zelUart3",
                "/proc/joq_root/zel/I2C2UART",
                {"Fail to I2C2UART_procInit!"},
                {},
                [this](bool started) { EXPECT_EQ(board.pin(kBridgeInterrupt).isClaimed(), started); }};
    }

    // A flash light among them, on a smart IR channel.
    void fitLed()
    {
        const auto lamp = [](u32 channel, u32 level) { return Bytes(320).put(0, words({0, channel, 0, level})); };
        board.configureSection(zel::ModuleId::SmartIr, 5, 320,
                               lamp(2, 1) + lamp(3, 1).put(196, le32(2)) + lamp(4, 1) + lamp(5, 0) +
                                   Bytes(320).put(0, le32(255)));
        const auto led = [](u16 type, u16 pin) {
            return Bytes(152).put(0, le16(pin) + le16(0xFFFF) + le16(type) + le16(0) + le16(1) + le16(type));
        };
        board.configureSection(zel::ModuleId::Led, 2, 152, led(1, 60) + led(45, 0xFFFF));
    }
    // A class that did not start ignores requests.
    Start led()
    {
        return {"ZEL_ledInit",
                "ZEL_ledExit",
                nullptr,
                nullptr,
                {"JOQ_mutexCreate failed !", "Get led pins failed !", "Fail to create led check thread!"},
                {},
                [this](bool started) {
                    EXPECT_EQ(board.pin(60).isClaimed(), started);
                    EXPECT_EQ(board.pwm(4).isClaimed(), started);
                    EXPECT_EQ(request(0, {1, 1, 0, 0}), 0);
                }};
    }

    // Three pins and a PWM channel.
    void fitLedEx()
    {
        const Bytes entry = Bytes(448)
                                .put(24, le32(3))
                                .put(288, le32(1))
                                .put(320, le32(10))
                                .put(28, le16(3) + le16(70) + le16(71) + le16(72))
                                .put(68, words({0xFF0000, 0xFF00, 0xFF}))
                                .put(140, le16(1))
                                .put(142, le16(1000) + words({kLedExChannel, 0, 1}));
        board.configureSection(zel::ModuleId::LedEx, 1, 448, entry);
    }
    // Every step but the proc file is needed.
    Start ledEx()
    {
        return {"ZEL_ledExInit",
                "ZEL_ledExExit",
                nullptr,
                "/proc/joq_root/zel/ledex",
                {"Mem alloc failed !", "Fail to create led SetStateEx Mutex!", "Fail to create led check thread!"},
                {"Failed to create proc entry aud"},
                [this](bool started) {
                    EXPECT_EQ(board.pin(70).isClaimed(), started);
                    EXPECT_EQ(board.pwm(kLedExChannel).isClaimed(), started);
                    if (started) {
                        EXPECT_EQ(request(20, {0, 0, 0x010080, 0, 0}), 0);
                        const Lock lock;
                        EXPECT_TRUE(board.pin(70).level() && !board.pin(71).level() && board.pin(72).level());
                    }
                }};
    }

    // A chip on each bus; one that does not start leaves the other running.
    void fitEeprom()
    {
        board.attach<Cat24c256>(5, 0x54);
        board.attach<Gt25c64>(2, 1);
        board.configure(zel::ModuleId::Eeprom,
                        std::vector<ZEL_EepromCfg>{
                            {.eepromId = 0, .i2c = {5, 1, 0x54}, .pageSize = 64, .pageCount = 512},
                            {.eepromId = 1, .pageSize = 32, .pageCount = 256, .spi = {2, 1, 8, 1000000, 0}}});
    }
    Start eeprom() { return {"ZEL_eepromInit", "ZEL_eepromExit", nullptr, nullptr, {}, {}, {}, true}; }

    void fitModem() { board.configure(zel::ModuleId::Modem, ZEL_3gCfg{{{130, 1, 131, 1}, {0xffff, 0, 0xffff}}}); }
    Start modem() { return {"ZEL_3gInit", "ZEL_3gExit", nullptr, nullptr, {}, {}}; }

    void fitReset() { board.configure(zel::ModuleId::ResetSystem, ZEL_RstSysCfg{ZEL_REBOOT_PIN, 0xFFFF}); }
    // Without its mutex it fails, but keeps its pins parked.
    Start reset() { return {"ZEL_rebootInit", "ZEL_rebootExit", nullptr, nullptr, {}, {}, {}, true}; }

    // On a pin, and on a PWM channel.
    void fitBeepOnPin()
    {
        board.configureSection(zel::ModuleId::Beep, 1, 200, Bytes(200).put(0, le16(0x1000 | 90) + le16(0)));
    }
    void fitBeepOnPwm() { board.configureSection(zel::ModuleId::Beep, 1, 200, Bytes(200).put(4, words({1, 3, 0, 1}))); }
    Start beep() { return {"ZEL_beepInit", "ZEL_beepExit", nullptr, "/proc/joq_root/zel/Beep", {}, {}}; }

    // An input and an output.
    void fitAlarm()
    {
        board.configure(zel::ModuleId::Alarm, Bytes(836)
                                                  .put(0, Bytes(128, 0xFF))
                                                  .put(516, Bytes(64, 0xFF))
                                                  .put(0, le16(100))
                                                  .put(128, le16(0))
                                                  .put(256, le32(1))
                                                  .put(64, le16(101))
                                                  .put(192, le16(1))
                                                  .put(384, le32(1)));
    }
    // What was set up before a failure goes on working.
    Start alarm() { return {"ZEL_alarmInit", "ZEL_alarmExit", nullptr, nullptr, {}, {}, {}, true}; }

    void fitPowerBack() { board.configure(zel::ModuleId::PowerBack, ZEL_PowerBackCfg{131, 1}); }
    Start powerBack() { return {"ZEL_powerBackInit", "ZEL_powerBackExit", nullptr, nullptr, {}, {}}; }

    void fitShutDown()
    {
        board.configure(zel::ModuleId::ShutDown, ZEL_ShutDownCfg{.type = 0, .backend = {.pin = {130, 0}}});
    }
    Start shutDown()
    {
        return {"ZEL_shutDownByGpioInit ZEL_shutDownInit",
                "ZEL_shutDownExit ZEL_shutDownByGpioExit",
                nullptr,
                nullptr,
                {},
                {}};
    }

    void fitPa()
    {
        board.configure(zel::ModuleId::Pa, ZEL_PaCfg{.gpio = 130, .pulseCount = 3, .delay = 2500, .onLevel = 1});
    }
    Start pa() { return {"ZEL_paInit", "ZEL_paDeinit", nullptr, nullptr, {}, {}}; }

    void fitCrypt() { board.configure(zel::ModuleId::Crypt, ZEL_CryptCfg{.mode = 1, .level = 1, .gpio = 60}); }
    Start crypt() { return {"ZEL_cryptInit", "ZEL_cryptExit", nullptr, nullptr, {}, {}}; }

    void fitUsbDev()
    {
        board.configure(zel::ModuleId::UsbDev, ZEL_UsbDevCfg{.by = {.list = {{130, 131, 0xFFFF}, {1, 2}}}, .mode = 2});
    }
    Start usbDev() { return {"ZEL_UsbDevInit", "ZEL_UsbDevExit", nullptr, nullptr, {}, {}}; }

    void fitWifi() { board.configure(zel::ModuleId::Wifi, ZEL_WifiCfg{.on = {.usb = {0, {4, 5}, {0, 1}}}, .kind = 1}); }
    Start wifi() { return {"ZEL_wifiInit", "ZEL_wifiExit", nullptr, nullptr, {}, {}}; }

    // Powered on by a pin, from a thread of its own, without which it still starts.
    void fitWifiOnPins()
    {
        board.configure(zel::ModuleId::Wifi, ZEL_WifiCfg{.on = {.pins = {130, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
                                                         .powerOnLevel = 1,
                                                         .kind = ZEL_WIFI_ON_PINS});
    }
    Start wifiOnPins()
    {
        return {"ZEL_wifiInit", "ZEL_wifiExit", nullptr, nullptr, {}, {"wifi thread create failed!"}};
    }
};

const Steps kClasses[] = {
    {"Rtc", &BoardSteps::fitRtc, &BoardSteps::rtc},
    {"Wdt", &BoardSteps::fitWdt, &BoardSteps::wdt},
    {"Record", &BoardSteps::fitRecord, &BoardSteps::record},
    {"Mem", &BoardSteps::fitMem, &BoardSteps::mem},
    {"Switch", &BoardSteps::fitSwitch, &BoardSteps::ethernetSwitch},
    {"Sc16is752", &BoardSteps::fitBridge<Sc16is752>, &BoardSteps::sc16is752},
    {"Wk2168", &BoardSteps::fitBridge<Wk2168>, &BoardSteps::wk2168},
    {"Led", &BoardSteps::fitLed, &BoardSteps::led},
    {"LedEx", &BoardSteps::fitLedEx, &BoardSteps::ledEx},
    {"Eeprom", &BoardSteps::fitEeprom, &BoardSteps::eeprom},
    {"Modem", &BoardSteps::fitModem, &BoardSteps::modem},
    {"Reset", &BoardSteps::fitReset, &BoardSteps::reset},
    {"BeepOnPin", &BoardSteps::fitBeepOnPin, &BoardSteps::beep},
    {"BeepOnPwm", &BoardSteps::fitBeepOnPwm, &BoardSteps::beep},
    {"Alarm", &BoardSteps::fitAlarm, &BoardSteps::alarm},
    {"PowerBack", &BoardSteps::fitPowerBack, &BoardSteps::powerBack},
    {"ShutDown", &BoardSteps::fitShutDown, &BoardSteps::shutDown},
    {"Pa", &BoardSteps::fitPa, &BoardSteps::pa},
    {"Crypt", &BoardSteps::fitCrypt, &BoardSteps::crypt},
    {"UsbDev", &BoardSteps::fitUsbDev, &BoardSteps::usbDev},
    {"Wifi", &BoardSteps::fitWifi, &BoardSteps::wifi},
    {"WifiOnPins", &BoardSteps::fitWifiOnPins, &BoardSteps::wifiOnPins},
};

INSTANTIATE_TEST_SUITE_P(Classes, BoardSteps, testing::ValuesIn(kClasses),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(BoardSteps, FailOnlyForWhatTheirUsersNeed)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    (this->*GetParam().fit)();
    board.load();
    sweep((this->*GetParam().start)());
}

}  // namespace
}  // namespace rig
