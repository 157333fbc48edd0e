// Each step of a sensor class's start that can run out of memory or handles.
#include <zel/adc.h>
#include <zel/compass.h>
#include <zel/dac.h>
#include <zel/heat.h>
#include <zel/imu.h>
#include <zel/ircut.h>
#include <zel/ldr.h>
#include <zel/pcm.h>
#include <zel/radiometry.h>
#include <zel/rain_sensor.h>
#include <zel/smart_ir.h>
#include <zel/temp.h>

#include "tests/chips/aa88347.h"
#include "tests/chips/inertial.h"
#include "tests/chips/magnetometers.h"
#include "tests/chips/rain_sensor.h"
#include "tests/chips/thermal_arrays.h"
#include "tests/rig/start_steps.h"

namespace rig {
namespace {

// One board carries every class in the table, so each class is swept while the others are loaded
// beside it. The configuration below has to give each start something to set up, because sweep()
// also requires every message in a class's lists to turn up at least once. A step that its
// configuration leaves out would therefore fail the test.
TEST_F(StepsOfAStart, SensorClassesFailOnlyForWhatTheirUsersNeed)
{
    // Without injected failures the first start would count as the whole one, and the sweep would
    // then report every listed message as unseen.
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    // The address is repeated in the class's configuration below and again, in decimal, in its
    // expected message: 0x48 is the 72 of "I2C7 Device72".
    board.attach<RainSensor>(7, 0x48);
    board.attach<Ak09915c>(7, 0x0c);
    board.configure(zel::ModuleId::Ldr, ZEL_LdrCfg{.ldrDrvType = 0, .thresholdSet = 1});
    board.configure(zel::ModuleId::Adc, ZEL_AdcCfg{.adcId = 3});
    board.configure(zel::ModuleId::Pcm, ZEL_PcmCfg{.totalPower = 100});
    board.configure(zel::ModuleId::SmartIr, ZEL_SmartIrCfg{.pwm = {0, 0, 1}});
    board.configure(zel::ModuleId::Temp, ZEL_TempCfg{.at = {8, 0x48}});
    board.configure(zel::ModuleId::Heat, ZEL_HeatCfg{.type = 2, .gpio = {38, 1, 0, 0xffff, 1, 0}});
    // Bus, address and interrupt GPIO must agree with the port configuration that follows. The
    // address 0x68 is the 104 in "Fail to init I2C7 Device104".
    board.attach<Mpu6500>(7, 0x68, 192);
    const ZEL_ImuPortCfg imu{
        .instance = 9, .imuId = ZEL_IMU_MPU6500, .bus = 7, .address = 0x68, .intGpio = 192, .rate = 100};
    board.configure(zel::ModuleId::Imu, ZEL_ImuCfg{1, imu});
    board.configure(zel::ModuleId::Compass, ZEL_CompassCfg{.compassId = 0, .bus = 7, .address = 0x0c});
    board.configure(zel::ModuleId::RainSensor, ZEL_RainSensorCfg{.bus = 7, .address = 0x48});
    // Fills each pin field of the IR-cut configuration other than the four bridge GPIOs.
    constexpr u16 kNone = 0xFFFF;
    board.configure(zel::ModuleId::Ircut, ZEL_IrcutCfg{.type = 1,
                                                       .bridgeGpios = {16, 17, 18, 19},
                                                       .enableGpio = kNone,
                                                       .controlGpio = kNone,
                                                       .irCtlGpio = kNone,
                                                       .detectorGpios = {kNone, kNone}});
    // This section is given as raw bytes, 160 for its one entry, with five words at offset 0.
    board.configureSection(zel::ModuleId::Iris, 1, 160, Bytes(160).put(0, words({0, 2, 0, 0, 1})));
    board.attach<Aa88347>(0, 0);
    // With a chipCount of 1 only chips[0] is filled in, and it is the "chip 0" of the expected
    // message.
    ZEL_DacCfg dac{.chipCount = 1};
    dac.chips[0].aa88347.bitLen = 16;
    dac.chips[0].aa88347.freq = 2'000'000;
    board.configure(zel::ModuleId::Dac, dac);
    board.attach<HtpaEeprom>(7, 0x50);
    board.configure(zel::ModuleId::Radiometry, {ZEL_RadioCfg{3, 1, {7, 1, 0x1a}}, ZEL_RadioCfg{0xffff}});
    board.load();

    // The order inside the lists matters. For each failed allocation sweep() notes only the first
    // line of a list that was logged, so if one failure logs two lines of the same list, the later
    // one does not count as seen. A null device or proc path skips that check, which leaves the
    // DAC judged by its results, messages and resources alone.
    const Start starts[] = {
        {"ZEL_ldrInit",
         "ZEL_ldrDeinit",
         "zelLdr",
         "/proc/joq_root/zel/zelLdr",
         {"mutex Create failed!", "Create cdev failed !", "LDR_procInit err!"},
         {"ldr 0 OpCreate failed!"}},
        {"ZEL_adcInit",
         "ZEL_adcDeinit",
         "zelAdc",
         "/proc/joq_root/zel/zelAdc",
         {"Create adc mutex failed !", "Create ADC dev failed !"},
         {"JOQ_kProcAddFile error"}},
        {"ZEL_pcmInit", "ZEL_pcmExit", "zelPcm", nullptr, {"Create pcm mutex failed !", "Fail to create cdev"}, {}},
        {"ZEL_smartIrInit",
         "ZEL_smartIrDeinit",
         "zelSmartIR",
         "/proc/joq_root/zel/zelSmartIR",
         {"Create smartIr spinlock failed !", "Create cdev failed !"},
         {"JOQ_kProcAddFile error"}},
        {"ZEL_tempInit",
         "ZEL_tempExit",
         "zelTemp",
         "/proc/joq_root/zelTemp",
         {"Fail to create mutex!", "Fail to create cdev"},
         {"Open temperature failed !", "JOQ_kProcCreate failed!", "JOQ_kProcAddFile failed!"}},
        {"ZEL_heatInit",
         "ZEL_heatDeinit",
         "zelHeat",
         "/proc/joq_root/zel/zelHeat",
         {"mutex Create failed!", "Create cdev failed !", "Fail to create temp heat run thread!"},
         {"heat OpCreate failed!", "JOQ_kProcAddFile error"}},
        {"ZEL_imuInit",
         "ZEL_imuExit",
         "zelIMU",
         nullptr,
         {"Fail to JOQ_kWaitCreate.", "Fail to create mutex.", "Fail to create RawRead kWorkque.",
          "Fail to init I2C7 Device104", "Open Imu", "Fail to create mutex!", "Fail to create cdev"},
         {}},
        {"ZEL_compassInit",
         "ZEL_compassExit",
         "zelCompass",
         "/proc/joq_root/zelCompass",
         {"Fail to create mutex!", "Fail to create cdev"},
         {"Open compass failed !", "JOQ_kProcCreate failed!", "JOQ_kProcAddFile failed!"}},
        {"ZEL_rainSensorInit",
         "ZEL_rainSensorExit",
         "zelRainSensor",
         nullptr,
         {"Fail to init I2C7 Device72", "mutex Create failed!", "Create cdev failed !"},
         {}},
        {"ZEL_ircutInit",
         "ZEL_ircutExit",
         "zelIRCut",
         "/proc/joq_root/zel/zelIRCut",
         {"JOQ_mutexCreate failed!", "Fail to create ircut cdev!"},
         {"JOQ_kProcAddFile error"}},
        {"ZEL_irisInit",
         "ZEL_irisExit",
         "zelIris",
         "/proc/joq_root/zel/zelIris",
         {"no Iris dev found ", "Create iris mutex failed !", "Fail to create cdev"},
         {"JOQ_kProcAddFile error"}},
        {"ZEL_dacInit", "ZEL_dacDeinit", nullptr, nullptr, {"Fail to init Dac(aa88347) chip 0"}, {}},
        {"ZEL_radioMetryModuleInit",
         "ZEL_radioMetryModuleExit",
         "zelRadioMetryModule",
         nullptr,
         {"radioMetry Module open fail !", "Create mutex failed !", "Create cdev failed !"},
         {}},
    };
    // Each sweep first calls the class's exit and takes what is then in use as its own baseline,
    // so the other classes may stay up. It ends on the start in which no allocation failed, which
    // leaves the class running again. A failed ASSERT returns from that sweep only, and the next
    // class is still tried.
    for (const Start &start : starts)
        sweep(start);
}

}  // namespace
}  // namespace rig
