// The commands of the misc device: what each one runs, what it logs and how it fails.
#include <zel/audio.h>
#include <zel/crypt.h>
#include <zel/gps.h>
#include <zel/modem.h>
#include <zel/pcm.h>
#include <zel/sd_card.h>
#include <zel/wifi.h>

#include <algorithm>

#include "board/alarm/zel_alarm.h"
#include "core/boardinfo/zel_faceBoard.h"
#include "core/misc/misc_handlers.h"
#include "core/misc/zel_hardware.h"

namespace zel {
namespace {

using namespace misc;
using enum MiscCommand::Rule;
using Slot = ZelMiscCbTable;

constexpr auto warning = MiscLine::warning;
constexpr auto info = MiscLine::info;

constexpr MiscLine kCopy = "Copy failed !";
constexpr MiscLine kCopyIn = "Copy data from user to kernel failed !";
constexpr MiscLine kCopyInWarning = warning("JOQ_memCopyFromUser failed !");
constexpr MiscLine kCopyOut = "copy data to user Failed!";
constexpr MiscLine kCopyParameters = "Failed to copy parameters to user space!";
constexpr MiscLine kCopyLinkStatus = "copy data(link status) to user Failed!";
constexpr MiscLine kNoAudio = warning("Get sound cfg failed !");

constexpr u32 kReleased = 1;  // what a button reads as until its handler says otherwise

// {number, handler, {lines: a failed copy, a failed handler, an absent feature}, rules}, by number.
// clang-format off
constexpr MiscCommand kCommands[] = {
    {ZEL_MISC_SET_LED,               set<&Slot::OpSetLedState>,
                                     {kCopy, "Set led state failed !"}, Optional | PassesResult},
    {ZEL_MISC_GET_ALARM,             update<ALARM_getState>, {kCopy, "Get alarm state failed !"}},
    {ZEL_MISC_SET_ALARM,             set<ALARM_setState>, {kCopy, "Set alarm failed !"}},
    {ZEL_MISC_GET_RESET_BUTTON,      get<&Slot::OpGetResetState, kReleased>,
                                     {kCopy, "Get reset state failed !"}, Optional},
    {ZEL_MISC_SET_RS485_DIRECTION,   set<&Slot::OpSetRS485>, {kCopy, "Set RS485 gpio failed !"}, PassesResult},
    {ZEL_MISC_REBOOT,                reboot, {.failure = "Reset system failed !"}, PassesResult},
    {ZEL_MISC_GET_FACE_BOARD,        get<ZEL_faceBoardCapsRead>, {"Read Faceboard Caps Failed!"}},
    {ZEL_MISC_GET_PARTITIONS,        getPartitions, {kCopyOut, "Read partion Failed!"}},
    {ZEL_MISC_GET_COM_PORTS,         getComPorts, {kCopyOut, "get 485-comPortId Failed !"}},
    {ZEL_MISC_GET_WIFI_CFG,          copyCfg<ModuleId::Wifi, sizeof(ZEL_WifiCfg)>},
    {ZEL_MISC_GET_WPS_KEY,           get<&Slot::OpGetWpsKeyState>, {kCopyOut, "Get wpsKeyState Failed!"}},
    {ZEL_MISC_GET_MODEM_CFG,         copyCfg<ModuleId::Modem, sizeof(ZEL_3gCfg)>,
                                     {.copy = kCopyOut, .absence = warning("Get p3gCfg cfg failed !")}},
    {ZEL_MISC_SET_MODEM_POWER,       set<&Slot::Op3gPowerOnOff>,
                                     {"Get p3gCtl From usr failed!", "set  ZEL_3gPowerOnOff  failed!"}},
    {ZEL_MISC_SET_BEEP,              set<&Slot::OpSetBeep>, {kCopy, "Set beep failed !"}, PassesResult},
    {ZEL_MISC_GET_SD_CARD_CFG,       copyCfg<ModuleId::SdCard, sizeof(ZEL_SdCardCfg)>,
                                     {.copy = kCopyOut, .absence = warning("Get SdCard cfg failed !")}},
    {ZEL_MISC_SHUT_DOWN,             act<&Slot::OpShutDownSystem>,
                                     {.failure = "shutdown system failed !"}, PassesResult},
    {ZEL_MISC_GET_KEY_EVENT,         get<&Slot::OpGetKeyState>, {kCopyOut}},
    {ZEL_MISC_GET_EXTEND_ALARM,      get<&Slot::OpGetExtendAlarm>, {kCopy, "Get extend alarm state failed !"}},
    {ZEL_MISC_SET_EXTEND_ALARM,      set<&Slot::OpSetExtendAlarm>, {kCopy, "Set extend alarm failed !"}, PassesResult},
    {ZEL_MISC_GET_LED_EX_ABILITIES,  getLedAbilities, {.copy = kCopyOut, .absence = "Get led cfg failed !"}},
    {ZEL_MISC_SET_LED_EX,            set<&Slot::OpSetLedStateEx>, {kCopyIn, "LED_setStateEx is Fail!"}},
    {ZEL_MISC_OPEN_DOOR,             openDoor, {kCopyIn, "ZEL_openDoor is Fail!"}, Optional},
    {ZEL_MISC_SET_MIX_ALARM,         set<&Slot::OpSetMixAlarm>, {kCopy, "Set alarm failed !"}, Optional | PassesResult},
    {ZEL_MISC_SET_PARK_LED,          set<&Slot::OpSetParkLed>, {kCopy, "Set parkLed failed !"}, PassesResult},
    {ZEL_MISC_GET_CRYPT_CFG,         copyCfg<ModuleId::Crypt, sizeof(ZEL_CryptCfg)>,
                                     {.copy = "copy crypt config to user Failed!",
                                      .absence = warning("Get crypt cfg failed!")}},
    {ZEL_MISC_RESET_LED_EX,          act<&Slot::OpResetLedEx>, {}, Optional | IgnoresResult},
    {ZEL_MISC_GET_LANGUAGE,          getLanguage, {"copy crypt language to user Failed!"}, IgnoresResult},
    {ZEL_MISC_GET_AUDIO_CFG,         copyCfg<ModuleId::Audio, sizeof(ZEL_SpfCfg)>,
                                     {.copy = kCopyOut, .absence = kNoAudio}},
    {ZEL_MISC_HAS_FIVE_WAY_KEYS,     get<&Slot::OpGetFiveDirectKeyState>,
                                     {kCopyOut, "ZEL_getfiveDiectKeyState Failed!"}},
    {ZEL_MISC_GET_LENS_MOTOR_VALUE,  getLensMotorValue, {.copy = kCopy, .absence = info("Get motor cfg failed !")}},
    {ZEL_MISC_GET_BEEP_CAPS,         getBeepCaps, {.absence = info("pCbparams->OpSetBeep = null")}},
    {ZEL_MISC_SET_COM_MODE,          set<&Slot::OpSetComChange>,
                                     {kCopy, "Set 485/232 change gpio failed !"}, PassesResult},
    {ZEL_MISC_GET_TAU_CTRL,          get<&Slot::OpGetTauctrlState, kReleased>, {kCopy, "Get tauctrl state failed !"}},
    {ZEL_MISC_SET_TAU_CTRL,          set<&Slot::OpSetTauctrlState>, {kCopy}},
    {ZEL_MISC_GET_FAN,               getFan, {kCopy, "Get FANctrl state failed !"}},
    {ZEL_MISC_SET_FAN,               set<&Slot::OpSetFanCtrlState>, {kCopy, "Set FANctrl state failed !"}},
    {ZEL_MISC_GET_INTELLIGENCE_CFG,  copyCfg<ModuleId::Intelligence, sizeof(ZEL_IntelligenceCfg)>,
                                     {.copy = kCopyOut, .absence = warning("Get Intelligence cfg failed !")}},
    {ZEL_MISC_GET_BRIDGE_PINS,       getBridgePins, {kCopyParameters, "Failed to readGpioState"}},
    {ZEL_MISC_SET_MIC_BIAS,          setMicBias, {.copy = kCopyInWarning, .absence = kNoAudio}},
    {ZEL_MISC_GET_PTZ_TYPE,          getPtzType,
                                     {.copy = kCopyParameters,
                                      .absence = info("Get PTZ state fail,return ZEL_PTZ_TYPE_QV")}},
    {ZEL_MISC_GET_RS485_STATUS,      getRs485Status, {kCopy, "Get 485 status gpio failed !"}},
    {ZEL_MISC_GET_WIFI_COLLECT,      getWifiCollect,
                                     {.copy = kCopyParameters, .absence = info("NO wifi collect cfg or get fail")}},
    {ZEL_MISC_SET_RESET_SYNC,        set<&Slot::OpSetResetSync>,
                                     {"Get syncInfo From usr failed!", "OpSetResetSync failed!"}},
    {ZEL_MISC_GET_RESET_SYNC,        get<&Slot::OpGetResetSync>, {kCopyParameters, "OpGetResetSync failed!"}},
    {ZEL_MISC_GET_BOOT_MODE,         getBootMode, {.absence = info("pCbparams->OpGetBootmode = null")}, IgnoresResult},
    {ZEL_MISC_GET_PHY_MODE,          getPhyMode, {"Copy data to user failed !", "get bcm54811 link speeed failed!"}},
    {ZEL_MISC_SET_PHY_MODE,          setPhyMode, {kCopyInWarning}},
    {ZEL_MISC_GET_LONG_POE,          getLongPoe},
    {ZEL_MISC_GET_GPS_CFG,           copyCfg<ModuleId::Gps, sizeof(ZEL_GpsCfg)>,
                                     {.copy = kCopyOut, .absence = warning("Get pGpsCfg cfg failed !")}},
    {ZEL_MISC_SET_GPS_POWER,         set<&Slot::OpGpsPowerOnOff>,
                                     {"Get lgpsCtl From usr failed!", "set  ZEL_GpsPowerOnOff  failed!"}},
    {ZEL_MISC_GET_KEY_COUNT,         getKeyCount, {kCopyOut}},
    {ZEL_MISC_HAS_MCU_SHUTDOWN,      hasMcuShutdown,
                                     {.copy = kCopyOut, .absence = warning("Get MCU shutdown cfg failed !")}},
    {ZEL_MISC_POWER_ON_TX1,          act<&Slot::OpSetTX1PowerOn>, {.failure = "OpSetTX1PowerOn  failed!"}},
    {ZEL_MISC_GET_FIRST_INPUT,       getFirstInput},
    {ZEL_MISC_GET_PSTN_LINES,        getPstnLines, {.copy = kCopyOut, .absence = "ZEL_MODULE_PSTN  failed!"}},
    {ZEL_MISC_SET_BRIDGE_PINS,       set<&Slot::OpSetI2C2UARTState>,
                                     {kCopy, "OpSetI2C2UARTState failed !"}, PassesResult},
    {ZEL_MISC_GET_LENS_INFO,         copyCfg<ModuleId::LensInfo, sizeof(ZEL_LensInfoCfg)>,
                                     {.copy = "copy data(lens_info) to user Failed!",
                                      .absence = "ZEL_MODULE_LENS_INFO failed!"}},
    {ZEL_MISC_SET_EXT_SYNC,          set<&Slot::OpSetExtSync>, {kCopyInWarning, "OpSetExtSync  failed! "}},
    {ZEL_MISC_SET_LCD,               setLcd, {kCopyIn, "OpSetlcd failed !"}, Optional | PassesResult},
    {ZEL_MISC_SET_AMPLIFIER,         setAmplifier,
                                     {.failure = "OpEnablePAState failed !", .absence = warning("OpPAOper is NULL")},
                                     Optional | PassesResult},
    {ZEL_MISC_GET_RTL8367_LINK,      getRtl8367Link, {.copy = kCopyLinkStatus, .absence = "No rtl8367 module!"}},
    {ZEL_MISC_GET_ICCARD_CFG,        copyCfg<ModuleId::Iccard, sizeof(ZEL_IccardCfg)>,
                                     {.copy = "copy data iccardcfg to user Failed!",
                                      .absence = warning("Get iccardcfg failed !")}},
    {ZEL_MISC_GET_NETLINK_CFG,       copyCfg<ModuleId::Netlink, sizeof(NetlinkCfg)>,
                                     {"copy data NetlinkCfg to user Failed!"}},
    {ZEL_MISC_GET_DEV_CFG_INFO,      getDevCfgInfo, {"copy data ZEL_DevCfgInfo to user Failed!"}},
    {ZEL_MISC_HAS_WIRELESS_MCU,      hasWirelessMcu,
                                     {.copy = kCopyOut, .absence = warning("Get MCU uart function failed !")}},
    {ZEL_MISC_SET_PIR_THRESHOLDS,    set<ALARM_setPirThr>, {kCopy, "Set alarm failed !"}},
    {ZEL_MISC_GET_FACE_BOARD_EXT,    get<ZEL_faceBoardCapsReadExt>, {"Read Faceboard CapsExt Failed!"}},
    {ZEL_MISC_GET_SWITCH_INPUTS,     getSwitchInputs, {.failure = "Get switchValue failed!"}},
    {ZEL_MISC_SET_SPI_CONTROL,       setSpiControl, {kCopy, "Set spi ctrl failed! "}},
    {ZEL_MISC_DRIVE_GPIO,            driveGpio, {kCopyIn}},
    {ZEL_MISC_GET_RESERVED_MEMORY,   get<ZEL_getReservedMemery>, {"copy data ZEL_MemLimitGetParams to user Failed!"}},
    {ZEL_MISC_GET_POWER_BUDGET_CFG,  copyCfg<ModuleId::Pcm, sizeof(ZEL_PcmCfg)>, {"copy data pPcmCfg to user Failed!"}},
    {ZEL_MISC_GET_DIGITAL_AUDIO_CFG, copyCfg<ModuleId::AudioDigital, sizeof(ZEL_SpfDigitalCfg)>,
                                     {.copy = kCopyOut, .absence = warning("Get sound Extend cfg failed !")}},
    {ZEL_MISC_GET_RTL8364_LINK,      getRtl8364Link, {.copy = kCopyLinkStatus, .absence = "No rtl8364 module!"}},
    {ZEL_MISC_GET_HW_VERSION,        getHwVersion,
                                     {.failure = "get hardware version Failed!",
                                      .absence = info("pCbparams->OpGetHwVer = null")}},
    {ZEL_MISC_GET_EEPROM_SUMMARY,    getEepromSummary, {.absence = warning("Get eeprom cfg failed !")}, Optional},
    {ZEL_MISC_GET_HARDWARE_INFO,     get<ZEL_HD_GetInfo>, {.failure = "MISC_ioctl: HDTool get info fail!"}},
    {ZEL_MISC_DUMP_REGISTERS,        set<ZEL_HD_RegDump>, {.failure = "MISC_ioctl: dump regs Failed!"}},
    {ZEL_MISC_SET_ICCARD_KEY,        set<&Slot::OpSetIccardKeyInfo>,
                                     {kCopyIn, warning("OpSetIccardKeyInfo!")}, Optional | PassesResult},
    {ZEL_MISC_GET_SVAC_RESET_BUTTON, get<&Slot::OpGetResetSvac, kReleased>,
                                     {kCopy, "Get OpGetResetSvac reset state failed !"}, Optional},
    {ZEL_MISC_GET_SECOND_INPUT,      getSecondInput},
    {ZEL_MISC_GET_INPUT_VERSIONS,    getInputVersions, {"Copy data from kernel to user failed !"}},
};
// clang-format on

constexpr u32 kFirstNumber = ZEL_MISC_COMMAND(0);

constexpr auto kByNumber = [] {
    std::array<const MiscCommand *, ZEL_MISC_COMMAND_COUNT> byNumber{};
    for (const MiscCommand &command : kCommands)
        byNumber[command.number - kFirstNumber] = &command;
    return byNumber;
}();
static_assert(std::count(kByNumber.begin(), kByNumber.end(), nullptr) + std::size(kCommands) == kByNumber.size(),
              "a command has two rows");

}  // namespace

const MiscCommand *findMiscCommand(u32 number)
{
    const u32 index = number - kFirstNumber;
    return index < kByNumber.size() ? kByNumber[index] : nullptr;
}

}  // namespace zel
