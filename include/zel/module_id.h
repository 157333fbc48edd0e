/* Module identifiers: the keys of the configuration store, and the order in which modules start. */
#ifndef ZEL_MODULE_ID_H
#define ZEL_MODULE_ID_H

#include <zel/types.h>

#define ZEL_MODULE_COUNT 128u

/* Each identifier that has a name: for C, for C++, and its number. */
/* clang-format off */
#define ZEL_MODULES(X) \
    X(ZEL_MODULE_PLATFORM, Platform, 0) \
    X(ZEL_MODULE_RESET_STATE, ResetState, 1) \
    X(ZEL_MODULE_RESET_SYSTEM, ResetSystem, 2) \
    X(ZEL_MODULE_IRCUT, Ircut, 4) \
    X(ZEL_MODULE_PIR, Pir, 5) \
    X(ZEL_MODULE_SMART_IR, LegacySmartIr, 6) \
    X(ZEL_MODULE_LED, Led, 7) \
    X(ZEL_MODULE_IR_LED, IrLed, 8) \
    X(ZEL_MODULE_FLASH_LED, FlashLed, 9) \
    X(ZEL_MODULE_AF_LENS, AfLens, 10) \
    X(ZEL_MODULE_ALARM, Alarm, 11) \
    X(ZEL_MODULE_COM_PORT, ComPort, 12) \
    X(ZEL_MODULE_FPGA, Fpga, 14) \
    X(ZEL_MODULE_AUDIO, Audio, 15) \
    X(ZEL_MODULE_SENSOR, Sensor, 16) \
    X(ZEL_MODULE_RTC, Rtc, 17) \
    X(ZEL_MODULE_SD, SdCard, 18) \
    X(ZEL_MODULE_EMAC, Emac, 19) \
    X(ZEL_MODULE_WIFI, Wifi, 20) \
    X(ZEL_MODULE_FACE_BOARD, FaceBoard, 21) \
    X(ZEL_MODULE_SMART_IR_LIGHTS, SmartIr, 22) \
    X(ZEL_MODULE_WDT, Wdt, 23) \
    X(ZEL_MODULE_TEMP, Temp, 24) \
    X(ZEL_MODULE_ADC, Adc, 26) \
    X(ZEL_MODULE_TAVRO, Tavro, 27) \
    X(ZEL_MODULE_CRYPT, Crypt, 29) \
    X(ZEL_MODULE_MODEM, Modem, 32) \
    X(ZEL_MODULE_I2C2UART, I2c2Uart, 33) \
    X(ZEL_MODULE_POWER_ON, PowerOn, 34) \
    X(ZEL_MODULE_MCU, Mcu, 36) \
    X(ZEL_MODULE_PTZ_TYPE, PtzType, 38) \
    X(ZEL_MODULE_BEEP, Beep, 39) \
    X(ZEL_MODULE_MOTOR, Motor, 41) \
    X(ZEL_MODULE_SHUTDOWN, ShutDown, 43) \
    X(ZEL_MODULE_BATTERY, Battery, 44) \
    X(ZEL_MODULE_KEY, Key, 45) \
    X(ZEL_MODULE_RFCARD, Rfcard, 46) \
    X(ZEL_MODULE_TOUCHPANEL, Touchpanel, 47) \
    X(ZEL_MODULE_COIL, Coil, 48) \
    X(ZEL_MODULE_LAMP, Lamp, 49) \
    X(ZEL_MODULE_SNAP, Snap, 50) \
    X(ZEL_MODULE_SDK_IO, SdkIo, 51) \
    X(ZEL_MODULE_ALARM_EXTEND, AlarmExtend, 52) \
    X(ZEL_MODULE_LED_EX, LedEx, 53) \
    X(ZEL_MODULE_DOOR, Door, 56) \
    X(ZEL_MODULE_MIX_ALARM, MixAlarm, 57) \
    X(ZEL_MODULE_DISP_POWER, DispPower, 60) \
    X(ZEL_MODULE_CPU, Cpu, 62) \
    X(ZEL_MODULE_EEPROM, Eeprom, 64) \
    X(ZEL_MODULE_DAC, Dac, 65) \
    X(ZEL_MODULE_IRIS, Iris, 66) \
    X(ZEL_MODULE_USBDEV, UsbDev, 67) \
    X(ZEL_MODULE_FLASH, Flash, 68) \
    X(ZEL_MODULE_HEAT, Heat, 69) \
    X(ZEL_MODULE_FAN, Fan, 72) \
    X(ZEL_MODULE_INTELLIGENCE, Intelligence, 73) \
    X(ZEL_MODULE_SWITCH, Switch, 76) \
    X(ZEL_MODULE_VOL, Vol, 79) \
    X(ZEL_MODULE_IMU, Imu, 80) \
    X(ZEL_MODULE_WIFI_COLLECT, WifiCollect, 84) \
    X(ZEL_MODULE_RAIN_SENSOR, RainSensor, 85) \
    X(ZEL_MODULE_POWER_BACK, PowerBack, 89) \
    X(ZEL_MODULE_COMPASS, Compass, 90) \
    X(ZEL_MODULE_SIL9022, Sil9022, 91) \
    X(ZEL_MODULE_GPS, Gps, 92) \
    X(ZEL_MODULE_CHN_MAP, ChnMap, 94) \
    X(ZEL_MODULE_GPIO_STATE, GpioState, 99) \
    X(ZEL_MODULE_PSTN, Pstn, 100) \
    X(ZEL_MODULE_LENS_INFO, LensInfo, 101) \
    X(ZEL_MODULE_SENSOREXT, SensorExt, 103) \
    X(ZEL_MODULE_LDR, Ldr, 107) \
    X(ZEL_MODULE_FINGER, Finger, 108) \
    X(ZEL_MODULE_PA, Pa, 110) \
    X(ZEL_MODULE_ICCARD, Iccard, 111) \
    X(ZEL_MODULE_NETLINK, Netlink, 112) \
    X(ZEL_MODULE_DEV_CFG_INFO, DevCfgInfo, 113) \
    X(ZEL_MODULE_FACE_BOARD_EXT, FaceBoardExt, 114) \
    X(ZEL_MODULE_WIFI_EX, WifiEx, 115) \
    X(ZEL_MODULE_PCM, Pcm, 116) \
    X(ZEL_MODULE_SVAC, Svac, 117) \
    X(ZEL_MODULE_AUDIO_DIGITAL, AudioDigital, 118) \
    X(ZEL_MODULE_HW_VER, HwVer, 119) \
    X(ZEL_MODULE_COMM_MAP, CommMap, 121) \
    X(ZEL_MODULE_RADIOMETRY, Radiometry, 122)
/* clang-format on */

#define ZEL_C_ENUMERATOR(cName, name, number) cName = (number),
typedef enum { ZEL_MODULES(ZEL_C_ENUMERATOR) } ZEL_MODULE_ID;
#undef ZEL_C_ENUMERATOR

#ifdef __cplusplus
namespace zel {
#define ZEL_ENUMERATOR(cName, name, number) name = (number),
enum class ModuleId : uint32_t { ZEL_MODULES(ZEL_ENUMERATOR) };
#undef ZEL_ENUMERATOR
}  // namespace zel
#endif

#endif
