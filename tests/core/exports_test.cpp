// What zel.ko offers other kernel modules: each function that the interface pages list, called by a module of its own.
#include <zel/temp_value.h>

#include "tests/rig/rig.h"

using namespace rig;

namespace {

constexpr size_t kBufferSize = 4096;
constexpr u8 kFill = 0xEE;

// One call of tests/core/modules/exports.c, on a board without records but the buses': no class has started.
struct Row {
    const char *name;
    int result;
    size_t written = 0;  // the bytes of the buffer that may change; the rest must keep the fill
    Bytes prefix{};      // what the first of them become
    Bytes before{};      // what the buffer starts with, ahead of the fill
};

using Exports = BoardTest;

TEST_F(Exports, EachLoadsAfterTheDriverAndFailsWhereItsClassDidNotStart)
{
    const Row rows[] = {
        {"ZEL_cfgGet", -1, 4, le32(0)},  // an absent record's pointer is null
        {"ZEL_cfgGetSize", 0, 4, le32(0)},
        {"ZEL_MotorCheckVersion", -1},
        {"ZEL_xrUsbGetCbParams", 0, 4},  // a block without functions, without the bridge's driver
        {"ZEL_hwidGetPdtName", 0, 9, ascii("RigBoard") + hex("00")},
        {"ZEL_hwidGetHwid", 0, 216, ascii("RigBoard") + hex("00")},
        {"ZEL_hwidGetPdtInfo", 0, 44, le32(2)},
        {"ZEL_hwidGetMasterSlave", 0, 1, hex("00")},
        {"ZEL_getChipInfo", 0, 2, hex("01 00")},
        {"ZEL_hwidSetSensorId", 0},
        {"ZEL_vinGetVinCapsCfg", -1},
        {"ZEL_vinGetVinCapsExCfg", -1},
        {"ZEL_hwidForceDwdr", 0},
        {"TEMP_readTemperature", 0, 4, le32(ZEL_TEMP_INVALID), Bytes(8, kFill) + le32(0)},  // port 0
        {"ALARM_extendGetState", -1},
        {"ALARM_extendSetPirThr", -1},
        {"ZEL_comSetChange", -1},
        {"ZEL_getComPortCfg", -1},
        {"ZEL_wifiGetCfg", 0, 20, Bytes(20)},
        {"ZEL_wifiResetState", -1},
        {"ZEL_getFpgaCfg", -1},
        {"I2C2UART_readGpioState", -1},
        {"I2C2UART_readGpioChgState", -1},
        {"I2C2UART_changeGpioState", 0x80},  // of 0x01
        {"ZEL_getCoilCfg", -1},
        {"ZEL_getLampCfg", -1},
        {"ZEL_getFlashLampCfg", -1},
        {"ZEL_getSnapIoCfg", -1},
        {"ZEL_getMultiSnapIoCfg", -1},
        {"ZEL_ircutRegister", -1},
        {"ZEL_irisHallDcInit", 0},  // without an iris record there is nothing to start
        {"IMU_disableInt", 0},
        {"MCU_readTemp", -1},
        {"MCU_wdtStart", -1},
        {"MCU_wdtStop", -1},
        {"MCU_wdtFeed", -1},
        {"MCU_wdtGetRemainTime", -1},
        {"MCU_getSdPortStatus", -1},
        {"MCU_getAdcVavlue", -1},
        {"MCU_shutdown", -1},
        {"MCU_powerCtrl", -1},
        {"MCU_openDoor", -1},
        {"MCU_extPower", -1},
        {"MCU_getAlarm", -1},
        {"MCU_setAlarm", -1},
        {"MCU_setAlarmPirThr", -1},
        {"MCU_getKey", -1},
        {"MCU_readCard", -1},
        {"MCU_ledSet", -1},
        {"MCU_FingerWrite", -1},
        {"MCU_FingerRead", -1},
        {"MCU_LcdWrite", -1},
        {"ZEL_MCUSetBL", -1},
        {"TW8836_setled", -1},
        {"ZEL_tw8836Setled", -1},
    };
    board.load();
    board.provide("exports");  // which fails while one of them is not exported
    EXPECT_EQ(board.call("Exports_count"), static_cast<int>(std::size(rows)));

    for (const Row &row : rows) {
        const Bytes before = row.before + Bytes(kBufferSize - row.before.size(), kFill);
        Bytes buffer = before;
        EXPECT_EQ(board.call("Exports_call", row.name, out(buffer)), row.result) << row.name;
        EXPECT_EQ(buffer.slice(0, row.prefix.size()), row.prefix) << row.name;
        EXPECT_EQ(buffer.slice(row.written), before.slice(row.written)) << row.name;
        if (row.name == std::string_view("ZEL_xrUsbGetCbParams")) {
            EXPECT_EQ(peek(buffer.as<u32>() + 4, 12), Bytes(12)) << "the bridge's functions";
        }
    }
}

}  // namespace
