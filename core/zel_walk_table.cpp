// Which modules each configuration record starts and stops.
//
// Git merges this file by keeping the lines of both sides (see .gitattributes). For that to work, keep one include a
// line, and never give a brace of a row a line to itself. Both lists are sorted for the reader only.
#include "core/zel_walk_table.h"

#include <algorithm>

// clang-format off
#include "board/alarm/zel_alarm.h"
#include "board/alarm/zel_extendAlarm.h"
#include "board/amplifier/zel_pa.h"
#include "board/beep/zel_beep.h"
#include "board/bridge/zel_i2c2uart.h"
#include "board/com/zel_com.h"
#include "board/crypt/zel_crypt.h"
#include "board/door/zel_door.h"
#include "board/eeprom/zel_eeprom.h"
#include "board/flash/zel_flash.h"
#include "board/key/zel_key.h"
#include "board/led/zel_led.h"
#include "board/ledex/zel_ledEx.h"
#include "board/modem/zel_3g.h"
#include "board/power/zel_powerOn.h"
#include "board/power/zel_shutDown.h"
#include "board/reset/zel_pin.h"
#include "board/reset/zel_reboot.h"
#include "board/rtc/zel_rtc.h"
#include "board/sdcard/zel_sdCard.h"
#include "board/switch/zel_switch.h"
#include "board/usb/zel_usbDev.h"
#include "board/voltage/zel_vol.h"
#include "board/wdt/zel_wdt.h"
#include "board/wifi/zel_wifi.h"
#include "capture/audio/zel_spf.h"
#include "capture/coil/zel_coil.h"
#include "capture/fpga/zel_fpga.h"
#include "capture/hdmi/zel_sil9022.h"
#include "capture/lamp/zel_lamp.h"
#include "capture/svac/zel_svac.h"
#include "capture/tavro/zel_tavro.h"
#include "core/boardinfo/zel_faceBoard.h"
#include "core/boardinfo/zel_gpioState.h"
#include "core/boardinfo/zel_hwVer.h"
#include "core/cpu/zel_cpu.h"
#include "core/maps/zel_maps.h"
#include "core/platform/zel_platform.h"
#include "mcu/class/zel_mcu.h"
#include "mcu/finger/zel_finger.h"
#include "mcu/i2c/zel_mcuI2c.h"
#include "mcu/qe/zel_mcuQe.h"
#include "mcu/rfcard/zel_rfcard.h"
#include "mcu/rfid/zel_rfid.h"
#include "mcu/touch/zel_touchpanel.h"
#include "mcu/uart/zel_mcuUart.h"
#include "optics/adc/zel_adc.h"
#include "optics/budget/zel_pcm.h"
#include "optics/compass/zel_compass.h"
#include "optics/dac/zel_dac.h"
#include "optics/fan/zel_fan.h"
#include "optics/gps/zel_gps.h"
#include "optics/heat/zel_heat.h"
#include "optics/imu/zel_imu.h"
#include "optics/ircut/zel_ircut.h"
#include "optics/iris/zel_iris.h"
#include "optics/ldr/zel_ldr.h"
#include "optics/ptz/zel_ptz.h"
#include "optics/radiometry/zel_radioMetryModule.h"
#include "optics/rain/zel_rainSensor.h"
#include "optics/temp/zel_temp.h"
#include "optics/smartir/zel_smartIr.h"

namespace zel {
namespace {

using enum ModuleId;

// {identifier, {init steps}, {exit steps}, {options}}, by identifier, with the steps in the order of their calls.
// Chips start before their class, so that they have registered when it picks one. A row without steps is for a record
// that other modules read.
constexpr WalkRow kRows[] = {
    /*   0 */ {Platform,      {ZEL_platInit}, {ZEL_platExit}},
    /*   1 */ {ResetState,    {"ZEL_MODULE_RESET_STATE"}, {ZEL_pinExit}},
    /*   2 */ {ResetSystem,   {ZEL_pinInit, ZEL_rebootInit}, {ZEL_rebootExit}},
    /*   4 */ {Ircut,         {ZEL_bd6735Init, ZEL_ba6208Init, ZEL_bu24036Init, ZEL_drv8835Init, ZEL_motorStepInit,
                               ZEL_ircutInit},
                              {ZEL_bd6735Exit, ZEL_ba6208Exit, ZEL_bu24036Exit, ZEL_ircutExit, ZEL_drv8835Exit,
                               ZEL_motorStepExit}},
    /*   5 */ {Pir,           {"ZEL_MODULE_PIR"}, {"ZEL_MODULE_PIR"}},
    /*   6 */ {LegacySmartIr, {"ZEL_MODULE_SMART_IR"}, {"ZEL_MODULE_SMART_IR"}},
    /*   7 */ {Led,           {ZEL_ledInit}, {ZEL_ledExit}},
    /*   8 */ {IrLed,         {}, {"ZEL_MODULE_IR_LED"}},
    /*   9 */ {FlashLed,      {}, {"ZEL_MODULE_FLASH_LED"}},
    /*  10 */ {AfLens,        {}, {"ZEL_MODULE_AF_LENS"}},
    /*  11 */ {Alarm,         {ZEL_alarmInit}, {ZEL_alarmExit}},
    /*  12 */ {ComPort,       {ZEL_comInit}, {ZEL_comExit}},
    /*  14 */ {Fpga,          {ZEL_fpgaInit, "ZEL_MODULE_FPGA"}, {ZEL_fpgaExit, "ZEL_MODULE_FPGA"}},
    /*  15 */ {Audio,         {ZEL_spfInit}, {ZEL_spfExit}},
    /*  16 */ {Sensor,        {"ZEL_MODULE_SENSOR"}, {"ZEL_MODULE_SENSOR"}},
    /*  17 */ {Rtc,           {ZEL_rx8900Init, ZEL_rx8010Init, ZEL_socInit, ZEL_rtcInit},
                              {ZEL_rx8010Exit, ZEL_rtcExit, ZEL_socExit, ZEL_rx8900Exit}},
    /*  18 */ {SdCard,        {ZEL_sdCardInit}, {ZEL_sdCardExit, "ZEL_MODULE_SD"}},
    /*  19 */ {Emac,          {}, {"ZEL_MODULE_EMAC"}},
    /*  20 */ {Wifi,          {ZEL_wifiInit}, {ZEL_wifiExit, "ZEL_MODULE_WIFI"}},
    /*  21 */ {FaceBoard,     {ZEL_faceBoardInit}, {ZEL_faceBoardExit}},
    /*  22 */ {SmartIr,       {ZEL_socSmartIrInit, ZEL_dacSmartIrInit, ZEL_smartIrInit},
                              {ZEL_socSmartExit, ZEL_dacSmartExit, ZEL_smartIrDeinit}},
    /*  23 */ {Wdt,           {ZEL_wdtSoftwareInit, ZEL_wdtHardwareInit, ZEL_wdtInit},
                              {ZEL_wdtExit, ZEL_wdtSoftwareExit, ZEL_wdtHardwareExit}},
    /*  24 */ {Temp,          {ZEL_tmp431Init, ZEL_tmp468Init, ZEL_tmp75Init, ZEL_tmpMcuInit, ZEL_tempInit},
                              {ZEL_tempExit, ZEL_tmpMcuExit, ZEL_tmp75Exit, ZEL_tmp468Exit, ZEL_tmp431Exit}},
    /*  25 */ {ModuleId{25},  {}, {}},
    /*  26 */ {ModuleId::Adc, {ZEL_adcInit}, {ZEL_adcDeinit}},
    /*  27 */ {Tavro,         {ZEL_tavroInit}, {ZEL_tavroDeinit}},
    /*  28 */ {ModuleId{28},  {}, {}},
    /*  29 */ {Crypt,         {ZEL_cryptInit}, {ZEL_cryptExit}},
    /*  30 */ {ModuleId{30},  {}, {}},
    /*  31 */ {ModuleId{31},  {}, {}},
    /*  32 */ {Modem,         {ZEL_3gInit}, {ZEL_3gExit}},
    /*  33 */ {I2c2Uart,      {ZEL_i2c2uartInit, ZEL_i2c2uartInitWk2168},
                              {ZEL_i2c2uartExit, ZEL_i2c2uartExitWk2168}, {.startsBefore = ComPort}},
    /*  34 */ {PowerOn,       {ZEL_powerOnInit}, {ZEL_powerOnExit}},
    /*  36 */ {Mcu,           {onLine<ZEL_PRDT_LINE_QE, ZEL_mcuUartInitQE, ZEL_mcuUartInit>, ZEL_mcuI2cInit,
                               ZEL_rfidSpiInit, ZEL_mcuSpiInit, ZEL_mcuInit},
                              {ZEL_mcuStop, onLine<ZEL_PRDT_LINE_QE, ZEL_mcuUartExitQE, ZEL_mcuUartExit>,
                               ZEL_mcuI2cExit, ZEL_rfidSpiExit, ZEL_mcuSpiExit, ZEL_mcuDeinit}},
    /*  38 */ {PtzType,       {ZEL_ptzInit}, {ZEL_ptzExit}},
    /*  39 */ {Beep,          {ZEL_beepInit}, {ZEL_beepExit}},
    /*  41 */ {Motor,         {}, {}, {.unknownAtExit = true}},
    /*  43 */ {ShutDown,      {ZEL_shutDownByGpioInit, ZEL_shutDownInit}, {ZEL_shutDownExit, ZEL_shutDownByGpioExit}},
    /*  44 */ {Battery,       {}, {}},
    /*  45 */ {Key,           {ZEL_keyGpioInit, ZEL_keyScanGpioInit, ZEL_keyInit},
                              {ZEL_keyExit, ZEL_keyGpioExit, ZEL_keyScanGpioExit}, {.withoutRecord = true}},
    /*  46 */ {Rfcard,        {"ZEL_MODULE_RFCARD", ZEL_rfMcuInit, ZEL_FM17550Init, ZEL_initHID, ZEL_rfcardInit},
                              {"ZEL_MODULE_RFCARD", ZEL_exitHID, ZEL_FM17550Exit, ZEL_rfMcuExit, ZEL_rfcardExit}},
    /*  47 */ {Touchpanel,    {"ZEL_MODULE_TOUCHPANEL", ZEL_ft5x0xInit, ZEL_touchpanelInit},
                              {"ZEL_MODULE_TOUCHPANEL", ZEL_ft5x0xExit, ZEL_touchpanelExit}},
    /*  48 */ {Coil,          {"ZEL_MODULE_COIL --> ZEL_FROCK_NAME", ZEL_coilInit}, {ZEL_coilExit},
                              {.markerFile = ZEL_FROCK_NAME}},
    /*  49 */ {Lamp,          {ZEL_lampInit}, {ZEL_lampExit}},
    /*  50 */ {Snap,          {ZEL_snapIoInit, "ZEL_MODULE_SNAP"}, {ZEL_snapIoExit, "ZEL_MODULE_SNAP"}},
    /*  51 */ {SdkIo,         {}, {}},
    /*  52 */ {AlarmExtend,   {ZEL_alarmMcuInit, ZEL_extendAlarmInit}, {ZEL_alarmMcuExit, ZEL_extendAlarmExit}},
    /*  53 */ {LedEx,         {ZEL_ledExInit}, {ZEL_ledExExit}},
    /*  56 */ {Door,          {ZEL_doorMcuInit, ZEL_doorGpioInit, ZEL_doorInit},
                              {ZEL_doorExit, ZEL_doorGpioExit, ZEL_doorMcuExit}},
    /*  57 */ {MixAlarm,      {ZEL_mixAlarmInit}, {ZEL_mixAlarmExit}},
    /*  62 */ {Cpu,           {ZEL_cpuInit}, {ZEL_cpuExit}, {.withoutRecord = true}},
    /*  64 */ {Eeprom,        {ZEL_eepromInit}, {ZEL_eepromExit}},
    /*  65 */ {Dac,           {ZEL_dacInit}, {ZEL_dacDeinit}},
    /*  66 */ {Iris,          {ZEL_pwmIrisInit, ZEL_dacIrisInit, ZEL_irisbd6735Init, ZEL_irisInit},
                              {ZEL_pwmIrisExit, ZEL_dacIrisExit, ZEL_irisbd6735Exit, ZEL_irisExit}},
    /*  67 */ {UsbDev,        {"ZEL_MODULE_USBDEV", ZEL_UsbDevInit}, {ZEL_UsbDevExit}},
    /*  68 */ {Flash,         {ZEL_FlashInit}, {ZEL_FlashExit}},
    /*  69 */ {Heat,          {ZEL_mcuHeatInit, ZEL_tempHeatInit, ZEL_heatInit},
                              {ZEL_mcuHeatExit, ZEL_tempHeatExit, ZEL_heatDeinit}},
    /*  72 */ {Fan,           {ZEL_fanInit}, {ZEL_fanExit}},
    /*  74 */ {ModuleId{74},  {}, {}, {.unknownAtExit = true}},
    /*  76 */ {Switch,        {ZEL_SWInit}, {ZEL_SWExit}},
    /*  79 */ {Vol,           {ZEL_volInit}, {ZEL_volDeinit}},
    /*  80 */ {Imu,           {ZEL_mpu6500Init, ZEL_BMI160Init, ZEL_bma421Init, ZEL_imuInit},
                              {ZEL_mpu6500Exit, ZEL_BMI160Exit, ZEL_bma421Exit, ZEL_imuExit}},
    /*  85 */ {RainSensor,    {ZEL_rainSensorInit}, {ZEL_rainSensorExit}},
    /*  89 */ {PowerBack,     {ZEL_powerBackInit}, {ZEL_powerBackExit}},
    /*  90 */ {Compass,       {ZEL_ist8308Init, ZEL_AK09915CInit, ZEL_compassInit},
                              {ZEL_ist8308Exit, ZEL_AK09915CExit, ZEL_compassExit}},
    /*  91 */ {Sil9022,       {ZEL_sil9022Init}, {ZEL_sil9022Deinit}},
    /*  92 */ {Gps,           {ZEL_GpsInit}, {ZEL_GpsExit}},
    /*  94 */ {ChnMap,        {ZEL_chnMapInit}, {ZEL_chnMapExit}},
    /*  99 */ {GpioState,     {ZEL_GpioStateInit}, {ZEL_GpioStateExit}},
    /* 101 */ {LensInfo,      {}, {}, {.unknownAtExit = true}},
    /* 103 */ {SensorExt,     {"ZEL_MODULE_SENSOREXT"}, {"ZEL_MODULE_SENSOREXT"}},
    /* 107 */ {Ldr,           {"ZEL_MODULE_LDR init.", ZEL_adcLdrInit, ZEL_ldrInit},
                              {"ZEL_MODULE_LDR deinit.", ZEL_adcLdrExit, ZEL_ldrDeinit}},
    /* 108 */ {Finger,        {"ZEL_MODULE_FINGER", ZEL_fingerInit}, {"ZEL_MODULE_FINGER", ZEL_fingerDeinit}},
    /* 110 */ {Pa,            {ZEL_paInit}, {ZEL_paDeinit}},
    /* 116 */ {Pcm,           {ZEL_pcmInit}, {"ZEL_MODULE_PCMExit", ZEL_pcmExit}},
    /* 117 */ {Svac,          {ZEL_SVACInit}, {ZEL_SVACExit}},
    /* 119 */ {HwVer,         {ZEL_HwVerInit}, {ZEL_HwVerExit}},
    /* 121 */ {CommMap,       {ZEL_commMapInit}, {ZEL_commMapExit}},
    /* 122 */ {Radiometry,    {"ZEL_radioMetryModuleInit", ZEL_HTPAInit, ZEL_MLX9064XInit, ZEL_radioMetryModuleInit},
                              {"ZEL_radioMetryModuleExit", ZEL_HTPAExit, ZEL_MLX9064XExit, ZEL_radioMetryModuleExit}},
};
// clang-format on

constexpr bool isOnlyRow(const WalkRow &row) { return std::ranges::count(kRows, row.id, &WalkRow::id) == 1; }
static_assert(std::ranges::all_of(kRows, isOnlyRow), "an identifier has two rows, as after a merge of two edits");

}  // namespace

std::span<const WalkRow> walkTable() { return kRows; }

}  // namespace zel
