// The sensors' requests that reach a chip and copy data out, each with its transfers failed in turn; the request sweep
// fails the others.
#include <zel/adc.h>
#include <zel/compass.h>
#include <zel/heat.h>
#include <zel/mcu.h>
#include <zel/radiometry.h>
#include <zel/rain_sensor.h>
#include <zel/temp.h>

#include "tests/chips/generic_mcu.h"
#include "tests/demo/demo.h"
#include "tests/rig/failed_transfers.h"

using namespace rig;

namespace {

// A failed read of the sensor is told in the value, and the command succeeds.
void readsAsUnknown(const Try &made)
{
    EXPECT_EQ(made.result, 0);
    EXPECT_EQ(made.got.at<TempValue>().degrees, 65535);
    EXPECT_TRUE(made.board.logged("Fail to read"));
}

const Request kRequests[] = {
    {"TempRead", "zelTemp", Bus::I2c, 6, 0x48, record(TempValue{.portId = 0}), command(ZEL_TEMP_READ), readsAsUnknown},
    {"CompassReadFirst", "zelCompass", Bus::I2c, 7, 0x0c, record(CompassData{.portId = 0}), command(ZEL_COMPASS_READ)},
    {"CompassReadSecond", "zelCompass", Bus::I2c, 7, 0x0e, record(CompassData{.portId = 1}), command(ZEL_COMPASS_READ)},
    {"AdcReadConverter", "zelAdc", Bus::I2c, 6, 0x4d, record(AdcValueParam{.channel = 2}),
     command(ZEL_ADC_GET_CHANNEL_VALUE)},
    {"RainRead", "zelRainSensor", Bus::I2c, 7, 0x48, none, command(ZEL_RAIN_SENSOR_READ)},
    {"RadiometryReadRaw", "zelRadioMetryModule", Bus::I2c, 7, 0x33,
     withBuffer(RadioMetryRawParam{.length = 4, .address = 0x8000}, &RadioMetryRawParam::buffer),
     command(ZEL_RADIO_READ_RAW)},
    // The converters are set up at the device's first open.
    firstOpen("AdcFirstOpen", "zelAdc", Bus::I2c, 6, 0x4d),
};

class OpticsRequests : public FailedTransfers {};

TEST_P(OpticsRequests, FailEachTransferInTurnAndCopyNothing)
{
    demo::fit(board);
    board.load();
    failEach();
}

INSTANTIATE_TEST_SUITE_P(FailedTransfers, OpticsRequests, testing::ValuesIn(FailedTransfers::of(kRequests)),
                         FailedTransfers::name);

// A heater behind the generic microcontroller, which switches it and reads its temperature.
constexpr u32 kMcuBus = 2;

const Request kHeaterRequests[] = {
    {"HeaterProcSwitchOn", "zelHeat", Bus::I2c, kMcuBus, I2cMcu::kAddress, none, procWrite("zelHeat", "s 0 1"),
     failsAndLogs("MCU_heaterOpen!")},
    {"HeaterProcSwitchOff", "zelHeat", Bus::I2c, kMcuBus, I2cMcu::kAddress, none, procWrite("zelHeat", "s 0 0"),
     failsAndLogs("MCU_heaterClose!")},
    // The report shows a temperature that could not be read as 65535.
    procCommand("HeaterProcReport", "zelHeat", Bus::I2c, kMcuBus, I2cMcu::kAddress, "zelHeat", "r",
                "temperature : 65535."),
};

class HeaterRequests : public FailedTransfers {};

TEST_P(HeaterRequests, FailEachTransferInTurnAndCopyNothing)
{
    board.attach<I2cMcu>(kMcuBus, I2cMcu::kAddress).answers[1] = hex("00 19");
    board.configure<McuInterfaceCfg>(
        zel::ModuleId::Mcu,
        {{.type = 1,
          .interface = ZEL_MCU_INTERFACE_I2C,
          .i2c = {{kMcuBus, VEM_I2C_MODE_DEFAULT, I2cMcu::kAddress}, VEM_GPIO_NONE, ZEL_MCU_I2C_GENERIC}},
         {.type = ZEL_MCU_TYPE_END}});
    // On commands only, so that no regulation comes between.
    board.configure(zel::ModuleId::Heat, ZEL_HeatCfg{.type = ZEL_HEAT_MCU,
                                                     .upperTemp = 30,
                                                     .floorTemp = 25,
                                                     .mcuChannel = 0x103,
                                                     .disableSetStatus = 1,
                                                     .capBits = 1,
                                                     .noThread = 1});
    board.load();
    failEach();
}

INSTANTIATE_TEST_SUITE_P(FailedTransfers, HeaterRequests, testing::ValuesIn(FailedTransfers::of(kHeaterRequests)),
                         FailedTransfers::name);

}  // namespace
