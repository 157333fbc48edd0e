// Classes that did not start, or whose chip is absent: every device that stays fails each request of its header.
#include <zel/adc.h>
#include <zel/audio.h>
#include <zel/compass.h>
#include <zel/eeprom.h>
#include <zel/flash.h>
#include <zel/imu.h>
#include <zel/misc.h>
#include <zel/radiometry.h>
#include <zel/rain_sensor.h>
#include <zel/rfcard.h>
#include <zel/rtc.h>
#include <zel/sil9022.h>

#include "tests/sweep/callers.h"
#include "tests/sweep/commands.h"

namespace sweep {
namespace {

using rig::Board;
using rig::Bytes;
using rig::Device;
using rig::u32;
using rig::u8;

constexpr size_t kBufferSize = 4096;
constexpr u8 kFill = 0xEE;  // what no reply has

// A board whose one class did not start, or started without its chip: the devices that stay, and what they answer.
struct NotStarted {
    const char *name;
    void (*setUp)(Board &board);
    std::set<std::string> devices{};  // those that stay
    std::set<u32> succeed{};          // the commands of their headers that the class answers all the same
    int keyRequest = 0;               // the misc device's answer to a card key, which is 0 without a card reader
};

const NotStarted kCases[] = {
    {"ClockWithoutItsChip",
     [](Board &board) {
         board.configure(zel::ModuleId::Rtc,
                         ZEL_RtcCfg{.type = ZEL_RTC_RX8010, .first = {1}, .secondType = ZEL_RTC_NONE});
     },
     {"zelRtc"}},
    {"InertialSensorWithoutItsChip",
     [](Board &board) {
         board.configure(
             zel::ModuleId::Imu,
             ZEL_ImuCfg{
                 .fitted = 1,
                 .port = {.imuId = ZEL_IMU_MPU6500, .bus = 7, .address = 0x68, .intGpio = VEM_GPIO_NONE, .rate = 10}});
     },
     {}},
    {"InertialSensorNotFitted",
     [](Board &board) {
         board.configure(zel::ModuleId::Imu, ZEL_ImuCfg{.fitted = 0, .port = {.imuId = ZEL_IMU_MPU6500, .bus = 7}});
     },
     {"zelIMU"}},
    {"InertialSensorWithoutADriver",
     [](Board &board) { board.configure(zel::ModuleId::Imu, ZEL_ImuCfg{.fitted = 1, .port = {.imuId = 1, .bus = 7}}); },
     {"zelIMU"}},
    {"CardReaderWithoutAMicrocontroller",
     [](Board &board) { board.configure(zel::ModuleId::Rfcard, ZEL_RfcardCfg{.readerId = 2, .takesKeyInfo = 1}); },
     {"zelRfcard"}},  // its key request reaches the reader, whose microcontroller gives 0 while there is none
    {"CompassesWithoutTheirChips",
     [](Board &board) {
         board.configure(zel::ModuleId::Compass,
                         {ZEL_CompassCfg{0, ZEL_COMPASS_AK09915C, 7, 0x0c, 0x02, 0, VEM_GPIO_NONE},
                          ZEL_CompassCfg{1, ZEL_COMPASS_IST8308, 7, 0x0e, 0x02, 0, VEM_GPIO_NONE}});
     },
     {"zelCompass"}},
    {"RainSensorWithoutItsChip",
     [](Board &board) { board.configure(zel::ModuleId::RainSensor, ZEL_RainSensorCfg{.bus = 7, .address = 0x48}); },
     {"zelRainSensor"}},
    {"ThermalArrayWithoutADriver",
     [](Board &board) {
         board.configure(zel::ModuleId::Radiometry,
                         ZEL_RadioCfg{2, ZEL_RADIO_INTF_I2C, {7, VEM_I2C_MODE_DEFAULT, 0x33}});
     },
     {"zelRadioMetryModule"},
     {ZEL_RADIO_GET_CFG}},
    {"HdmiWithoutItsChip",
     [](Board &board) {
         board.configure(zel::ModuleId::Sil9022, ZEL_Sil9022Cfg{.i2cBus = 1, .resetPin = 252, .intPin = VEM_GPIO_NONE});
     },
     {}},
    {"EepromWithoutItsChip",
     [](Board &board) {
         board.configure(zel::ModuleId::Eeprom, ZEL_EepromCfg{.eepromId = 0, .i2c = {1, VEM_I2C_MODE_DEFAULT, 0x50}});
     },
     {}},
    {"FlashWithoutADriver",
     [](Board &board) {
         board.configure(zel::ModuleId::Flash, ZEL_FlashCfg{.type = 1, .device = {1, 0, 8, 1000000, 0}});
     },
     {"qv_flash"},
     {ZEL_FLASH_UPDATE_BEGIN, ZEL_FLASH_UPDATE_END, ZEL_FLASH_GET_INFO}},
    {"CodecWithoutItsChip",
     [](Board &board) {
         const SpfCodecCfg codec{.i2cAddr = 0x1a, .channelCount = 1, .channels = {{ZEL_SPF_INPUT_MIC}}};
         board.configure(
             zel::ModuleId::Audio,
             ZEL_SpfCfg{.codecMask = ZEL_SPF_NAU8822L, .codecs = {codec}, .controlGpio = 240, .micInBiasVolGpio = 241});
     },
     {}},
    {"ConverterWithoutItsChip",
     [](Board &board) {
         board.configure<ZEL_AdcCfg>(zel::ModuleId::Adc, {{.type = ZEL_ADC_TYPE_ADS111X, .bus = 6, .address = 0x4d}});
     },
     {"zelAdc"}},
    {"CardReaderWhoseReaderDidNotStart",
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

class Unstarted : public rig::BoardTest, public testing::WithParamInterface<NotStarted> {};

TEST_P(Unstarted, EveryDeviceThatStaysFailsEachRequestAndCopiesNothing)
{
    board.load();
    const std::set<std::string> bare = Callers::devicesNow();
    board.unload();
    GetParam().setUp(board);
    board.load();

    const Callers callers(bare);
    std::set<std::string> stayed;
    for (const Target &target : callers.devices) {
        stayed.insert(target.path.substr(std::strlen("/dev/")));
        if (Device::tryOpen(target.path) != 0) {
            continue;  // which fails every request as well
        }
        const Device device(target.path);
        for (const u32 command : target.commands) {
            // Zeros make a request that a running class would take, such as one for port 0 or for no bytes.
            for (const u8 fill : {kFill, u8{0}}) {
                Bytes buffer(kBufferSize, fill);
                const int result = device.ioctl(command, buffer.data());
                if (!GetParam().succeed.contains(command)) {
                    EXPECT_NE(result, 0) << target.path << std::hex << " 0x" << command << " filled with 0x" << +fill;
                    EXPECT_EQ(buffer, Bytes(kBufferSize, fill)) << target.path << std::hex << " 0x" << command;
                }
            }
        }
    }
    EXPECT_EQ(stayed, GetParam().devices);

    Bytes key(sizeof(IccardKeyInfo), kFill);
    key[0] = ZEL_ICCARD_MESSAGE_ENCRYPTION;
    EXPECT_EQ(Device("zelMisc").ioctl(ZEL_MISC_SET_ICCARD_KEY, key.data()), GetParam().keyRequest);
}

INSTANTIATE_TEST_SUITE_P(Classes, Unstarted, testing::ValuesIn(kCases),
                         [](const auto &info) { return info.param.name; });

}  // namespace
}  // namespace sweep
