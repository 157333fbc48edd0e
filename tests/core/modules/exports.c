/*
 * Calls each function that the interface pages say zel.ko offers other kernel modules, so that this module does not
 * load while one of them is not exported. A test calls each by its name, with a buffer for its records.
 */
#include <linux/errno.h>
#include <linux/kernel.h>
#include <linux/string.h>
#include <zel/alarm.h>
#include <zel/cfg.h>
#include <zel/coil.h>
#include <zel/com.h>
#include <zel/fpga.h>
#include <zel/hwid.h>
#include <zel/imu.h>
#include <zel/ircut.h>
#include <zel/iris.h>
#include <zel/lamp.h>
#include <zel/mcu.h>
#include <zel/platform.h>
#include <zel/temp.h>
#include <zel/uart_bridge.h>
#include <zel/video.h>
#include <zel/wifi.h>

#include "tests/rig/kernel/rig.h"

/* A record of configuration that no class of a bare board has: the clock's. */
#define ABSENT_RECORD 17u

static const IrcutOps noOps;

static int productName(void *buffer)
{
    const char *name = ZEL_hwidGetPdtName();

    if (!name)
        return -EFAULT;
    memcpy(buffer, name, strnlen(name, 31) + 1); /* the name has at most 31 characters */
    return 0;
}

/* The configuration store and the platform (configuration.md). */
static int cfgGet(void *buffer) { return ZEL_cfgGet(ABSENT_RECORD, buffer); }
static int cfgGetSize(void *buffer) { return ZEL_cfgGetSize(ABSENT_RECORD, buffer); }
static int motorCheckVersion(void *buffer) { return ZEL_MotorCheckVersion(0); }
static int xrUsbGetCbParams(void *buffer) { return ZEL_xrUsbGetCbParams(buffer); }
/* Identification (identification.md) and video (video.md). */
static int hwidGetHwid(void *buffer) { return ZEL_hwidGetHwid(buffer); }
static int hwidGetPdtInfo(void *buffer) { return ZEL_hwidGetPdtInfo(buffer); }
static int hwidGetMasterSlave(void *buffer) { return ZEL_hwidGetMasterSlave(buffer); }
static int getChipInfo(void *buffer) { return ZEL_getChipInfo(buffer); }
static int hwidSetSensorId(void *buffer) { return ZEL_hwidSetSensorId(0, 0); }
static int vinGetVinCapsCfg(void *buffer) { return ZEL_vinGetVinCapsCfg(buffer, 0); }
static int vinGetVinCapsExCfg(void *buffer) { return ZEL_vinGetVinCapsExCfg(buffer, 0); }
static int hwidForceDwdr(void *buffer) { return ZEL_hwidForceDwdr(); }
/* The classes (climate.md, alarms.md, serial.md, power.md, fpga.md, triggers.md, ircut.md, iris.md, imu.md). */
static int readTemperature(void *buffer) { return TEMP_readTemperature(buffer); }
static int extendGetState(void *buffer) { return ALARM_extendGetState(buffer); }
static int extendSetPirThr(void *buffer) { return ALARM_extendSetPirThr(buffer); }
static int comSetChange(void *buffer) { return ZEL_comSetChange(buffer); }
static int getComPortCfg(void *buffer) { return ZEL_getComPortCfg(buffer); }
static int wifiGetCfg(void *buffer) { return ZEL_wifiGetCfg(buffer); }
static int wifiResetState(void *buffer) { return ZEL_wifiResetState(10); }
static int getFpgaCfg(void *buffer) { return ZEL_getFpgaCfg(buffer); }
static int readGpioState(void *buffer) { return I2C2UART_readGpioState(buffer); }
static int readGpioChgState(void *buffer) { return I2C2UART_readGpioChgState(buffer); }
static int changeGpioState(void *buffer) { return I2C2UART_changeGpioState(0x01); }
static int getCoilCfg(void *buffer) { return ZEL_getCoilCfg(buffer); }
static int getLampCfg(void *buffer) { return ZEL_getLampCfg(buffer); }
static int getFlashLampCfg(void *buffer) { return ZEL_getFlashLampCfg(buffer); }
static int getSnapIoCfg(void *buffer) { return ZEL_getSnapIoCfg(buffer); }

static int getMultiSnapIoCfg(void *buffer)
{
    u32 room = 1;

    return ZEL_getMultiSnapIoCfg(buffer, &room);
}

static int ircutRegister(void *buffer) { return ZEL_ircutRegister(2, &noOps); }
static int irisHallDcInit(void *buffer) { return ZEL_irisHallDcInit(ZEL_IRIS_TYPE_HALL); }
static int imuDisableInt(void *buffer) { return IMU_disableInt(); }
/* The microcontrollers: the MCU_ functions of their header and ZEL_MCUSetBL (mcu.md), and the TW8836's LED (tw88xx.md).
 */
static int mcuReadTemp(void *buffer) { return MCU_readTemp(buffer); }
static int mcuWdtStart(void *buffer) { return MCU_wdtStart(60); }
static int mcuWdtStop(void *buffer) { return MCU_wdtStop(); }
static int mcuWdtFeed(void *buffer) { return MCU_wdtFeed(); }
static int mcuWdtGetRemainTime(void *buffer) { return MCU_wdtGetRemainTime(0); }
static int mcuGetSdPortStatus(void *buffer) { return MCU_getSdPortStatus(0, buffer); }
static int mcuGetAdcValue(void *buffer) { return MCU_getAdcVavlue(buffer); }
static int mcuShutdown(void *buffer) { return MCU_shutdown(); }
static int mcuPowerCtrl(void *buffer) { return MCU_powerCtrl(1, 1); }
static int mcuOpenDoor(void *buffer) { return MCU_openDoor(0, 1); }
static int mcuExtPower(void *buffer) { return MCU_extPower(0, 1); }
static int mcuGetAlarm(void *buffer) { return MCU_getAlarm(buffer); }
static int mcuSetAlarm(void *buffer) { return MCU_setAlarm(buffer); }
static int mcuSetAlarmPirThr(void *buffer) { return MCU_setAlarmPirThr(buffer); }
static int mcuGetKey(void *buffer) { return MCU_getKey(buffer); }
static int mcuReadCard(void *buffer) { return MCU_readCard(buffer); }
static int mcuLedSet(void *buffer) { return MCU_ledSet(buffer, 1); }
static int mcuFingerWrite(void *buffer) { return MCU_FingerWrite(0, 0, buffer, 16); }
static int mcuFingerRead(void *buffer) { return MCU_FingerRead(0, 0, buffer, 16); }
static int mcuLcdWrite(void *buffer) { return MCU_LcdWrite(0, 0, buffer, 16); }
static int mcuSetBL(void *buffer) { return ZEL_MCUSetBL(0, 1); }
static int tw8836SetledOld(void *buffer) { return TW8836_setled(0, 1); }
static int tw8836Setled(void *buffer) { return ZEL_tw8836Setled(0, 1); }

static const struct {
    const char *name;
    int (*call)(void *buffer);
} calls[] = {
    {"ZEL_cfgGet", cfgGet},
    {"ZEL_cfgGetSize", cfgGetSize},
    {"ZEL_MotorCheckVersion", motorCheckVersion},
    {"ZEL_xrUsbGetCbParams", xrUsbGetCbParams},
    {"ZEL_hwidGetPdtName", productName},
    {"ZEL_hwidGetHwid", hwidGetHwid},
    {"ZEL_hwidGetPdtInfo", hwidGetPdtInfo},
    {"ZEL_hwidGetMasterSlave", hwidGetMasterSlave},
    {"ZEL_getChipInfo", getChipInfo},
    {"ZEL_hwidSetSensorId", hwidSetSensorId},
    {"ZEL_vinGetVinCapsCfg", vinGetVinCapsCfg},
    {"ZEL_vinGetVinCapsExCfg", vinGetVinCapsExCfg},
    {"ZEL_hwidForceDwdr", hwidForceDwdr},
    {"TEMP_readTemperature", readTemperature},
    {"ALARM_extendGetState", extendGetState},
    {"ALARM_extendSetPirThr", extendSetPirThr},
    {"ZEL_comSetChange", comSetChange},
    {"ZEL_getComPortCfg", getComPortCfg},
    {"ZEL_wifiGetCfg", wifiGetCfg},
    {"ZEL_wifiResetState", wifiResetState},
    {"ZEL_getFpgaCfg", getFpgaCfg},
    {"I2C2UART_readGpioState", readGpioState},
    {"I2C2UART_readGpioChgState", readGpioChgState},
    {"I2C2UART_changeGpioState", changeGpioState},
    {"ZEL_getCoilCfg", getCoilCfg},
    {"ZEL_getLampCfg", getLampCfg},
    {"ZEL_getFlashLampCfg", getFlashLampCfg},
    {"ZEL_getSnapIoCfg", getSnapIoCfg},
    {"ZEL_getMultiSnapIoCfg", getMultiSnapIoCfg},
    {"ZEL_ircutRegister", ircutRegister},
    {"ZEL_irisHallDcInit", irisHallDcInit},
    {"IMU_disableInt", imuDisableInt},
    {"MCU_readTemp", mcuReadTemp},
    {"MCU_wdtStart", mcuWdtStart},
    {"MCU_wdtStop", mcuWdtStop},
    {"MCU_wdtFeed", mcuWdtFeed},
    {"MCU_wdtGetRemainTime", mcuWdtGetRemainTime},
    {"MCU_getSdPortStatus", mcuGetSdPortStatus},
    {"MCU_getAdcVavlue", mcuGetAdcValue},
    {"MCU_shutdown", mcuShutdown},
    {"MCU_powerCtrl", mcuPowerCtrl},
    {"MCU_openDoor", mcuOpenDoor},
    {"MCU_extPower", mcuExtPower},
    {"MCU_getAlarm", mcuGetAlarm},
    {"MCU_setAlarm", mcuSetAlarm},
    {"MCU_setAlarmPirThr", mcuSetAlarmPirThr},
    {"MCU_getKey", mcuGetKey},
    {"MCU_readCard", mcuReadCard},
    {"MCU_ledSet", mcuLedSet},
    {"MCU_FingerWrite", mcuFingerWrite},
    {"MCU_FingerRead", mcuFingerRead},
    {"MCU_LcdWrite", mcuLcdWrite},
    {"ZEL_MCUSetBL", mcuSetBL},
    {"TW8836_setled", tw8836SetledOld},
    {"ZEL_tw8836Setled", tw8836Setled},
};

/* The result of the function of that name, called with `buffer` for its records; -ENOENT for a name not listed. */
int Exports_call(const char *name, void *buffer)
{
    size_t i;

    for (i = 0; i < ARRAY_SIZE(calls); i++) {
        if (strcmp(calls[i].name, name) == 0)
            return calls[i].call(buffer);
    }
    return -ENOENT;
}
EXPORT_SYMBOL_GPL(Exports_call);

int Exports_count(void) { return ARRAY_SIZE(calls); }
EXPORT_SYMBOL_GPL(Exports_count);

MODULE_LICENSE("GPL");
