/* Alarm inputs and outputs. Applications reach them through the misc device. */
#ifndef ZEL_ALARM_H
#define ZEL_ALARM_H

#include <vem_records.h>
#include <zel/misc.h>

#define ZEL_ALARM_MAX_PINS 32u

/* Where this file exists at load, edges on the first two inputs are logged. */
#define ZEL_ALARM_EDGE_LOG_FILE "/mnt/mtd/input2Vd"

/* The record of ZEL_MODULE_ALARM: contacts and relays on GPIO pins. VEM_GPIO_NONE ends each list of pins. */
typedef struct {
    uint16_t inputPins[ZEL_ALARM_MAX_PINS];
    uint16_t outputPins[ZEL_ALARM_MAX_PINS];
    uint16_t alarmLevels[ZEL_ALARM_MAX_PINS];  /* of the inputs */
    uint16_t activeLevels[ZEL_ALARM_MAX_PINS]; /* of the outputs */
    uint32_t inputMasks[ZEL_ALARM_MAX_PINS];   /* the bits that an input sets; 0 is bit i for input i */
    uint32_t outputMasks[ZEL_ALARM_MAX_PINS];  /* the bits that switch an output; 0 is the next bit in turn */
    uint32_t mirrorEnable;
    uint16_t mirrorPins[ZEL_ALARM_MAX_PINS]; /* each follows the output of its position */
    uint8_t reserved[256];
} ZEL_AlarmCfg;
ASSERT_SIZE(ZEL_AlarmCfg, 836);
ASSERT_OFFSET(ZEL_AlarmCfg, inputMasks, 256);
ASSERT_OFFSET(ZEL_AlarmCfg, mirrorPins, 516);

enum {
    ZEL_ALARM_TYPE_MCU = 2,
    ZEL_ALARM_TYPE_NR = 4, /* and every number above it ends the list */
};

enum { ZEL_ALARM_INPUT, ZEL_ALARM_OUTPUT };

/* An entry of the record of ZEL_MODULE_ALARM_EXTEND: an alarm behind another device. */
typedef struct {
    uint32_t alarmType;
    uint32_t direction; /* all but ZEL_ALARM_OUTPUT is an input */
    uint32_t mask;      /* its bits in AlarmState */
    uint32_t reserved0;
    uint32_t mcuBits;   /* all of these make the alarm */
    uint32_t mcuInvert; /* not 0: they are active when 0 */
    uint8_t reserved1[244];
} ZEL_AlarmExtendCfg;
ASSERT_SIZE(ZEL_AlarmExtendCfg, 268);
ASSERT_OFFSET(ZEL_AlarmExtendCfg, mcuBits, 16);

#define ZEL_MIX_ALARM_MAX_OUTPUTS 8u
#define ZEL_MIX_ALARM_FPGA 0x8u /* a flag: the "pin" is the index of one of the FPGA's alarm outputs */

/* The record of ZEL_MODULE_MIX_ALARM. Output i takes bit i of a request. */
typedef struct {
    uint16_t pins[ZEL_MIX_ALARM_MAX_OUTPUTS]; /* ended by VEM_GPIO_NONE */
    uint16_t activeLevels[ZEL_MIX_ALARM_MAX_OUTPUTS];
    uint32_t flags[ZEL_MIX_ALARM_MAX_OUTPUTS];
    uint8_t reserved[160];
} ZEL_MutiAlarmCfg;
ASSERT_SIZE(ZEL_MutiAlarmCfg, 224);

/* ---- Exported to other kernel modules. They sleep, and give -1 on a board without extended alarms. ---- */

C_DECLS_BEGIN

int ALARM_extendGetState(AlarmState *inputs);
int ALARM_extendSetPirThr(const AlarmPirThrParam *thresholds);

C_DECLS_END

#endif
