/*
 * /dev/zelMisc: the features that have no device of their own.
 *
 * The size field of every number is 4, whatever its record. Bytes of a reply that mean nothing are 0.
 */
#ifndef ZEL_MISC_H
#define ZEL_MISC_H

#include <zel/types.h>

#define ZEL_MISC_COMMAND(number) ZEL_IOCTL('M', number)
#define ZEL_MISC_COMMAND_COUNT 87u /* 21, 53, 55, 56 and 74 are no commands */

/* clang-format off */
#define ZEL_MISC_SET_LED               ZEL_MISC_COMMAND(0)  /* LedStateParam, in */
#define ZEL_MISC_GET_ALARM             ZEL_MISC_COMMAND(1)  /* AlarmState, in and out */
#define ZEL_MISC_SET_ALARM             ZEL_MISC_COMMAND(2)  /* AlarmState, in */
#define ZEL_MISC_GET_RESET_BUTTON      ZEL_MISC_COMMAND(3)  /* uint32_t, out: 0 while it is pressed */
#define ZEL_MISC_SET_RS485_DIRECTION   ZEL_MISC_COMMAND(4)  /* Rs485Param, in */
#define ZEL_MISC_REBOOT                ZEL_MISC_COMMAND(5)
#define ZEL_MISC_GET_FACE_BOARD        ZEL_MISC_COMMAND(6)  /* ZEL_FaceBoardCfg, out */
#define ZEL_MISC_GET_PARTITIONS        ZEL_MISC_COMMAND(7)  /* PartitionTable, out */
#define ZEL_MISC_GET_COM_PORTS         ZEL_MISC_COMMAND(8)  /* ZEL_ComPortCfg, 692 bytes out */
#define ZEL_MISC_GET_WIFI_CFG          ZEL_MISC_COMMAND(9)  /* ZEL_WifiCfg, 20 bytes out */
#define ZEL_MISC_GET_WPS_KEY           ZEL_MISC_COMMAND(10) /* WpsKeyState, out */
#define ZEL_MISC_GET_MODEM_CFG         ZEL_MISC_COMMAND(11) /* ZEL_3gCfg, 160 bytes out */
#define ZEL_MISC_SET_MODEM_POWER       ZEL_MISC_COMMAND(12) /* ModemPowerParam, in */
#define ZEL_MISC_SET_BEEP              ZEL_MISC_COMMAND(13) /* BeepParam, in */
#define ZEL_MISC_GET_SD_CARD_CFG       ZEL_MISC_COMMAND(14) /* ZEL_SdCardCfg, 20 bytes out */
#define ZEL_MISC_SHUT_DOWN             ZEL_MISC_COMMAND(15)
#define ZEL_MISC_GET_KEY_EVENT         ZEL_MISC_COMMAND(16) /* KeyEvent, out; it waits for one */
#define ZEL_MISC_GET_EXTEND_ALARM      ZEL_MISC_COMMAND(17) /* AlarmState, out */
#define ZEL_MISC_SET_EXTEND_ALARM      ZEL_MISC_COMMAND(18) /* AlarmState, in */
#define ZEL_MISC_GET_LED_EX_ABILITIES  ZEL_MISC_COMMAND(19) /* LedAbility[the face board's ledExCnt], out */
#define ZEL_MISC_SET_LED_EX            ZEL_MISC_COMMAND(20) /* LedStateExParam, in */
#define ZEL_MISC_OPEN_DOOR             ZEL_MISC_COMMAND(22) /* DoorParam, in */
#define ZEL_MISC_SET_MIX_ALARM         ZEL_MISC_COMMAND(23) /* AlarmState, in */
#define ZEL_MISC_SET_PARK_LED          ZEL_MISC_COMMAND(24) /* ParkLedParam, in */
#define ZEL_MISC_GET_CRYPT_CFG         ZEL_MISC_COMMAND(25) /* ZEL_CryptCfg, 16 bytes out */
#define ZEL_MISC_RESET_LED_EX          ZEL_MISC_COMMAND(26)
#define ZEL_MISC_GET_LANGUAGE          ZEL_MISC_COMMAND(27) /* LanguageInfo, out */
#define ZEL_MISC_GET_AUDIO_CFG         ZEL_MISC_COMMAND(28) /* ZEL_SpfCfg, 148 bytes out */
#define ZEL_MISC_HAS_FIVE_WAY_KEYS     ZEL_MISC_COMMAND(29) /* uint32_t, out */
#define ZEL_MISC_GET_LENS_MOTOR_VALUE  ZEL_MISC_COMMAND(30) /* uint32_t, out */
#define ZEL_MISC_GET_BEEP_CAPS         ZEL_MISC_COMMAND(31) /* BeepCaps, out */
#define ZEL_MISC_SET_COM_MODE          ZEL_MISC_COMMAND(32) /* ComChangeParam, in */
#define ZEL_MISC_GET_TAU_CTRL          ZEL_MISC_COMMAND(33) /* uint32_t, out */
#define ZEL_MISC_SET_TAU_CTRL          ZEL_MISC_COMMAND(34) /* uint32_t, in */
#define ZEL_MISC_GET_FAN               ZEL_MISC_COMMAND(35) /* FanCtrlParam, in and out */
#define ZEL_MISC_SET_FAN               ZEL_MISC_COMMAND(36) /* FanCtrlParam, in */
#define ZEL_MISC_GET_INTELLIGENCE_CFG  ZEL_MISC_COMMAND(37) /* ZEL_IntelligenceCfg, 64 bytes out */
#define ZEL_MISC_GET_BRIDGE_PINS       ZEL_MISC_COMMAND(38) /* uint8_t, out: the UART bridge's pins, bits reversed */
#define ZEL_MISC_SET_MIC_BIAS          ZEL_MISC_COMMAND(39) /* uint32_t, in: 0 is off */
#define ZEL_MISC_GET_PTZ_TYPE          ZEL_MISC_COMMAND(40) /* PtzTypeInfo, out */
#define ZEL_MISC_GET_RS485_STATUS      ZEL_MISC_COMMAND(41) /* uint32_t: the port in, its status out */
#define ZEL_MISC_GET_WIFI_COLLECT      ZEL_MISC_COMMAND(42) /* uint32_t, out */
#define ZEL_MISC_SET_RESET_SYNC        ZEL_MISC_COMMAND(43) /* ResetSyncInfo, in */
#define ZEL_MISC_GET_RESET_SYNC        ZEL_MISC_COMMAND(44) /* ResetSyncInfo, out */
#define ZEL_MISC_GET_BOOT_MODE         ZEL_MISC_COMMAND(45) /* BootModeInfo, out */
#define ZEL_MISC_GET_PHY_MODE          ZEL_MISC_COMMAND(46) /* uint32_t, out: the PHY driver's mode and speed */
#define ZEL_MISC_SET_PHY_MODE          ZEL_MISC_COMMAND(47) /* uint32_t, in */
#define ZEL_MISC_GET_LONG_POE          ZEL_MISC_COMMAND(48) /* uint32_t, out */
#define ZEL_MISC_GET_GPS_CFG           ZEL_MISC_COMMAND(49) /* ZEL_GpsCfg, 160 bytes out */
#define ZEL_MISC_SET_GPS_POWER         ZEL_MISC_COMMAND(50) /* GpsPowerParam, in */
#define ZEL_MISC_GET_KEY_COUNT         ZEL_MISC_COMMAND(51) /* KeyCountInfo, out */
#define ZEL_MISC_HAS_MCU_SHUTDOWN      ZEL_MISC_COMMAND(52) /* uint8_t, out */
#define ZEL_MISC_POWER_ON_TX1          ZEL_MISC_COMMAND(54)
#define ZEL_MISC_GET_FIRST_INPUT       ZEL_MISC_COMMAND(57) /* uint32_t, out: 1 while the pin is active */
#define ZEL_MISC_GET_PSTN_LINES        ZEL_MISC_COMMAND(58) /* uint32_t, out */
#define ZEL_MISC_SET_BRIDGE_PINS       ZEL_MISC_COMMAND(59) /* uint8_t, in */
#define ZEL_MISC_GET_LENS_INFO         ZEL_MISC_COMMAND(60) /* ZEL_LensInfoCfg, 84 bytes out */
#define ZEL_MISC_SET_EXT_SYNC          ZEL_MISC_COMMAND(61) /* ExtSyncParam, in */
#define ZEL_MISC_SET_LCD               ZEL_MISC_COMMAND(62) /* LcdParam, in */
#define ZEL_MISC_SET_AMPLIFIER         ZEL_MISC_COMMAND(63) /* AmplifierParam, in */
#define ZEL_MISC_GET_RTL8367_LINK      ZEL_MISC_COMMAND(64) /* uint32_t, out: what the switch's driver says */
#define ZEL_MISC_GET_ICCARD_CFG        ZEL_MISC_COMMAND(65) /* ZEL_IccardCfg, 128 bytes out */
#define ZEL_MISC_GET_NETLINK_CFG       ZEL_MISC_COMMAND(66) /* NetlinkCfg, 28 bytes out */
#define ZEL_MISC_GET_DEV_CFG_INFO      ZEL_MISC_COMMAND(67) /* DevCfgSummary, out */
#define ZEL_MISC_HAS_WIRELESS_MCU      ZEL_MISC_COMMAND(68) /* uint8_t, out */
#define ZEL_MISC_SET_PIR_THRESHOLDS    ZEL_MISC_COMMAND(69) /* AlarmPirThrParam, in */
#define ZEL_MISC_GET_FACE_BOARD_EXT    ZEL_MISC_COMMAND(70) /* ZEL_FaceBoardExtCfg, out */
#define ZEL_MISC_GET_SWITCH_INPUTS     ZEL_MISC_COMMAND(71) /* uint32_t, out: a bit for each pin that is high */
#define ZEL_MISC_SET_SPI_CONTROL       ZEL_MISC_COMMAND(72) /* uint32_t, in: the level */
#define ZEL_MISC_DRIVE_GPIO            ZEL_MISC_COMMAND(73) /* GpioDriveParam, in */
#define ZEL_MISC_GET_RESERVED_MEMORY   ZEL_MISC_COMMAND(75) /* ZEL_MemLimitGetParams, out */
#define ZEL_MISC_GET_POWER_BUDGET_CFG  ZEL_MISC_COMMAND(76) /* ZEL_PcmCfg, 240 bytes out */
#define ZEL_MISC_GET_DIGITAL_AUDIO_CFG ZEL_MISC_COMMAND(77) /* ZEL_SpfDigitalCfg, 136 bytes out */
#define ZEL_MISC_GET_RTL8364_LINK      ZEL_MISC_COMMAND(78) /* uint32_t, out: 1 while it is up */
#define ZEL_MISC_GET_HW_VERSION        ZEL_MISC_COMMAND(79) /* HwVersionInfo, out */
#define ZEL_MISC_GET_EEPROM_SUMMARY    ZEL_MISC_COMMAND(80) /* EepromSummary, out */
#define ZEL_MISC_GET_HARDWARE_INFO     ZEL_MISC_COMMAND(81) /* HardwareInfo, out */
#define ZEL_MISC_DUMP_REGISTERS        ZEL_MISC_COMMAND(82) /* RegDumpRequest, in */
#define ZEL_MISC_SET_ICCARD_KEY        ZEL_MISC_COMMAND(83) /* IccardKeyInfo, in */
#define ZEL_MISC_GET_SVAC_RESET_BUTTON ZEL_MISC_COMMAND(84) /* uint32_t, out: 0 while it is pressed */
#define ZEL_MISC_GET_SECOND_INPUT      ZEL_MISC_COMMAND(85) /* uint32_t, out: 1 while the pin is active */
#define ZEL_MISC_GET_INPUT_VERSIONS    ZEL_MISC_COMMAND(86) /* InputVersionInfo, out */
/* clang-format on */

/* ---- Lights and sound ---- */

#define ZEL_LED_TYPE_ALL 0x2FFu
#define ZEL_LED_TYPE_ALL_OFF 0xFFFFFFFFu /* for good */

typedef struct LedStateParam {
    uint32_t type;
    uint32_t state; /* 0 is off; otherwise a colour, a brightness in percent or a mask, as the LED's kind has it */
    uint32_t onMs;  /* both times 0: steady */
    uint32_t offMs;
    uint32_t reserved[4];
} LedStateParam;
ASSERT_SIZE(LedStateParam, 32);

enum { ZEL_LED_EX_ON, ZEL_LED_EX_OFF, ZEL_LED_EX_BLINK, ZEL_LED_EX_ROTATE, ZEL_LED_EX_SEQUENCE };

typedef struct LedStateExParam {
    uint16_t number; /* the LED's place in its record */
    uint16_t reserved0;
    uint32_t state;
    uint32_t colour;   /* 0xRRGGBB */
    uint32_t cycleMs;  /* of a fade, a sequence or a rotation */
    uint32_t periodMs; /* of blinking or breathing; a PWM LED takes it as its brightness in percent */
    uint32_t onMs;
    uint32_t offMs;
    uint32_t reserved1[2];
} LedStateExParam;
ASSERT_SIZE(LedStateExParam, 36);

/* The head of an extended LED's configuration. */
typedef struct LedAbility {
    uint16_t number;
    uint16_t type;
    uint8_t settings[14];
    uint8_t reserved[14];
} LedAbility;
ASSERT_SIZE(LedAbility, 32);

typedef struct ParkLedParam {
    uint32_t colourMasks[4];
} ParkLedParam;
ASSERT_SIZE(ParkLedParam, 16);

typedef struct BeepParam {
    uint32_t state; /* 1 on, 0 off */
    uint32_t reserved0;
    uint32_t frequency; /* of a PWM buzzer, in Hz */
    uint32_t reserved1;
} BeepParam;
ASSERT_SIZE(BeepParam, 16);

typedef struct BeepCaps {
    uint32_t reserved0;
    uint32_t present;
    uint32_t reserved1;
    uint8_t kind; /* 1 for a PWM buzzer */
    uint8_t reserved2[3];
} BeepCaps;
ASSERT_SIZE(BeepCaps, 16);

typedef struct AmplifierParam {
    uint32_t enable;
    uint32_t reserved[4];
} AmplifierParam;
ASSERT_SIZE(AmplifierParam, 20);

typedef struct LcdParam {
    uint32_t first;
    uint32_t second;
} LcdParam;
ASSERT_SIZE(LcdParam, 8);

/* ---- Alarms, keys and doors ---- */

typedef struct AlarmState {
    uint32_t mask; /* of the inputs that are in alarm, or of the outputs to switch on */
    uint32_t reserved[3];
} AlarmState;
ASSERT_SIZE(AlarmState, 16);

typedef struct AlarmPirThrParam {
    uint32_t reserved0;
    uint8_t firstThreshold;
    uint8_t secondThreshold;
    uint8_t reserved1[10];
} AlarmPirThrParam;
ASSERT_SIZE(AlarmPirThrParam, 16);

enum { ZEL_KEY_RELEASED, ZEL_KEY_PRESSED };

typedef struct KeyEvent {
    uint32_t code;
    uint32_t state;
    uint32_t reserved[14];
} KeyEvent;
ASSERT_SIZE(KeyEvent, 64);

typedef struct KeyCountInfo {
    uint16_t count;
    uint8_t reserved[30];
} KeyCountInfo;
ASSERT_SIZE(KeyCountInfo, 32);

typedef struct WpsKeyState {
    uint32_t state;          /* 1 while it is pressed */
    uint16_t isWpsResetComm; /* 1 when its pin is also a key or the reset button */
    uint8_t reserved[22];
} WpsKeyState;
ASSERT_SIZE(WpsKeyState, 28);

typedef struct DoorParam {
    uint32_t door;
    uint32_t open;
} DoorParam;
ASSERT_SIZE(DoorParam, 8);

#define ZEL_ICCARD_MESSAGE_ENCRYPTION 10u

typedef struct IccardKeyInfo {
    uint8_t messageType;
    uint8_t reserved0;
    uint8_t encrypted; /* of ZEL_ICCARD_MESSAGE_ENCRYPTION */
    uint8_t reserved1[61];
} IccardKeyInfo;
ASSERT_SIZE(IccardKeyInfo, 64);

typedef struct InputVersionInfo {
    uint32_t touchChipCount;
    uint32_t touchKeyCount;
    uint32_t hasFingerprint;
    uint32_t reserved0;
    uint32_t touchChipVersions[2];
    uint8_t touchKeyVersion[8];
    uint8_t reserved1[480];
} InputVersionInfo;
ASSERT_SIZE(InputVersionInfo, 512);

/* ---- Serial ports ---- */

typedef struct Rs485Param {
    uint32_t portId;
    uint32_t level; /* of the direction pin */
} Rs485Param;
ASSERT_SIZE(Rs485Param, 8);

enum { ZEL_COM_MODE_RS485, ZEL_COM_MODE_RS232 };

typedef struct ComChangeParam {
    uint32_t portId;
    uint32_t mode; /* all but ZEL_COM_MODE_RS485 is RS-232 */
} ComChangeParam;
ASSERT_SIZE(ComChangeParam, 8);

/* ---- Power, reset and pins ---- */

enum { ZEL_MODEM_POWER_ON, ZEL_MODEM_POWER_OFF };

typedef struct ModemPowerParam {
    uint32_t cmd;
    uint32_t index; /* of the modem in its record */
    uint32_t reserved[6];
} ModemPowerParam;
ASSERT_SIZE(ModemPowerParam, 32);

typedef enum { ZEL_GPS_POWER_ON, ZEL_GPS_POWER_OFF } ZEL_GpsPowerCmd;

typedef struct GpsPowerParam {
    uint32_t cmd;   /* ZEL_GpsPowerCmd */
    uint32_t index; /* of the receiver in its record */
    uint32_t reserved[6];
} GpsPowerParam;
ASSERT_SIZE(GpsPowerParam, 32);

typedef struct FanCtrlParam {
    uint32_t portId;
    uint32_t state; /* 0: the pin is at its configured level, 1: at the other */
} FanCtrlParam;
ASSERT_SIZE(FanCtrlParam, 8);

/* What two processes tell each other before a reboot. Each can set only its own fields. */
typedef struct ResetSyncBlock {
    uint32_t process1Word;
    uint8_t process1Flag;
    uint8_t process0Flag;
    uint8_t rebooting; /* set by the driver */
    uint8_t reserved[121];
} ResetSyncBlock;

typedef struct ResetSyncInfo {
    uint32_t process; /* that sets: 0 or 1 */
    ResetSyncBlock block;
} ResetSyncInfo;
ASSERT_SIZE(ResetSyncInfo, 132);
ASSERT_OFFSET(ResetSyncInfo, block.process0Flag, 9);

typedef struct ExtSyncParam {
    uint32_t words[8];
} ExtSyncParam;
ASSERT_SIZE(ExtSyncParam, 32);

typedef struct GpioDriveParam {
    uint32_t gpio;
    uint32_t level;
    uint32_t reserved[6];
} GpioDriveParam;
ASSERT_SIZE(GpioDriveParam, 32);

/* ---- What the board is ---- */

typedef struct LanguageInfo {
    char name[16];
} LanguageInfo;
ASSERT_SIZE(LanguageInfo, 16);

#define ZEL_PTZ_TYPE_QV 0u

typedef struct PtzTypeInfo {
    uint32_t type;
    uint32_t reserved[4];
} PtzTypeInfo;
ASSERT_SIZE(PtzTypeInfo, 20);

typedef struct BootModeInfo {
    uint32_t mode;
    uint32_t reserved[2];
} BootModeInfo;
ASSERT_SIZE(BootModeInfo, 12);

typedef struct HwVersionInfo {
    uint32_t version;
    uint32_t reserved[7];
} HwVersionInfo;
ASSERT_SIZE(HwVersionInfo, 32);

/* An entry of ZEL_MODULE_PSTN. Kinds 0 and 1 share one line; every higher kind has a line of its own. */
#define ZEL_PSTN_FIRST_OWN_LINE_KIND 2u
#define ZEL_PSTN_END 0xFFFFu /* the kind of the entry that ends the list */

typedef struct ZEL_PstnCfg {
    uint32_t kind;
    uint8_t other[292];
} ZEL_PstnCfg;
ASSERT_SIZE(ZEL_PstnCfg, 296);

/* The record of ZEL_MODULE_INTELLIGENCE, which is copied out whole. */
typedef struct ZEL_IntelligenceCfg {
    uint8_t bytes[64];
} ZEL_IntelligenceCfg;
ASSERT_SIZE(ZEL_IntelligenceCfg, 64);

/* The record of ZEL_MODULE_AUDIO_DIGITAL, which is copied out whole. */
typedef struct ZEL_SpfDigitalCfg {
    uint8_t bytes[136];
} ZEL_SpfDigitalCfg;
ASSERT_SIZE(ZEL_SpfDigitalCfg, 136);

/* The record of ZEL_MODULE_LENS_INFO, which is copied out whole. */
typedef struct ZEL_LensInfoCfg {
    uint8_t bytes[84];
} ZEL_LensInfoCfg;
ASSERT_SIZE(ZEL_LensInfoCfg, 84);

/* The record of ZEL_MODULE_ICCARD, which is copied out whole. */
typedef struct ZEL_IccardCfg {
    uint8_t bytes[128];
} ZEL_IccardCfg;
ASSERT_SIZE(ZEL_IccardCfg, 128);

/* The record of ZEL_MODULE_NETLINK, which is copied out whole. */
typedef struct NetlinkCfg {
    uint8_t bytes[28];
} NetlinkCfg;
ASSERT_SIZE(NetlinkCfg, 28);

/* The record of ZEL_MODULE_DEV_CFG_INFO. Only its first byte is read. */
typedef struct ZEL_DevCfgInfo {
    uint8_t value;
    uint8_t reserved[31];
} ZEL_DevCfgInfo;
ASSERT_SIZE(ZEL_DevCfgInfo, 32);

typedef struct DevCfgSummary {
    uint8_t value; /* the first byte of ZEL_DevCfgInfo */
    uint8_t reserved[63];
} DevCfgSummary;
ASSERT_SIZE(DevCfgSummary, 64);

typedef struct EepromSummary {
    uint32_t count;
    uint32_t lastEntryWords[2]; /* at bytes 88 and 92 of the last ZEL_EepromCfg */
    uint32_t reserved[2];
} EepromSummary;
ASSERT_SIZE(EepromSummary, 20);

typedef struct ZEL_MemLimitGetParams {
    uint32_t base; /* physical */
    uint32_t size;
} ZEL_MemLimitGetParams;
ASSERT_SIZE(ZEL_MemLimitGetParams, 8);

/* The words of HardwareInfo mean what the SoC says; the driver only passes them on. */
typedef struct HardwareDdrInfo {
    uint32_t words[4];
    char typeName[8];
    uint32_t reserved0;
    uint8_t details[4];
    uint32_t reserved1[2];
    uint32_t moreWords[6];
    uint32_t reserved2[12];
} HardwareDdrInfo;

typedef struct HardwareStorageInfo {
    uint32_t words[4]; /* the third is always 0 */
    uint32_t reserved[10];
} HardwareStorageInfo;

typedef struct HardwareUnitInfo {
    uint32_t words[3];
    uint32_t reserved[9];
} HardwareUnitInfo;

typedef struct HardwareInfo {
    uint32_t cpu;
    uint32_t reserved[3];
    HardwareDdrInfo ddr;
    HardwareStorageInfo flash;
    HardwareStorageInfo mmc;
    HardwareUnitInfo audio;
    HardwareUnitInfo net;
} HardwareInfo;
ASSERT_SIZE(HardwareInfo, 336);
ASSERT_OFFSET(HardwareInfo, ddr.details, 44);
ASSERT_OFFSET(HardwareInfo, ddr.moreWords, 56);
ASSERT_OFFSET(HardwareInfo, flash, 128);
ASSERT_OFFSET(HardwareInfo, audio, 240);

#define ZEL_REG_DUMP_MAX_LENGTH 0x10000u

typedef struct RegDumpRequest {
    uint32_t physical; /* a multiple of 4 */
    uint32_t length;   /* in bytes; those past the last whole word come as 0 */
    ZelUserAddress buffer;
} RegDumpRequest;
ASSERT_SIZE(RegDumpRequest, 12);

#endif
