/* /dev/zelAdc: analogue inputs. Readings run from 0 to 0xFFFFFFFF for zero to full scale. */
#ifndef ZEL_ADC_H
#define ZEL_ADC_H

#include <zel/types.h>

/* With several channels ZEL_ADC_GET_IR_STATE gives the reading of the named one, which must be ZEL_ADC_TYPE_VALUE. */
#define ZEL_ADC_GET_IR_STATE ZEL_IOCTL('R', 0)      /* AdcValueParam */
#define ZEL_ADC_GET_KEY ZEL_IOCTL('R', 1)           /* AdcValueParam, out: of channel 0 */
#define ZEL_ADC_GET_VALUE ZEL_IOCTL('R', 2)         /* AdcValueParam, out: of channel 0 */
#define ZEL_ADC_GET_CFG ZEL_IOCTL('R', 3)           /* a ZEL_AdcCfg for each channel, out */
#define ZEL_ADC_GET_CHANNEL_VALUE ZEL_IOCTL('R', 4) /* AdcValueParam */
#define ZEL_ADC_GET_CHANNEL_COUNT ZEL_IOCTL('R', 5) /* uint32_t, out */

#define ZEL_ADC_MAX_CHANNELS 8
#define ZEL_ADC_MAX_ID 11
#define ZEL_ADC_SELECT_PINS 3

typedef struct {
    uint32_t value;
    uint32_t channel;
    uint32_t reserved[6];
} AdcValueParam;
ASSERT_SIZE(AdcValueParam, 32);

/* A type that is not listed counts as ZEL_ADC_TYPE_WINDOWS. */
enum {
    ZEL_ADC_TYPE_WINDOWS, /* the first three differ in how a reading becomes a day/night state */
    ZEL_ADC_TYPE_THRESHOLD,
    ZEL_ADC_TYPE_BANDS,
    ZEL_ADC_TYPE_GPIO, /* a pin's level in place of a voltage */
    ZEL_ADC_TYPE_VALUE,
    ZEL_ADC_TYPE_ADS7830,
    ZEL_ADC_TYPE_UNSERVED, /* neither it nor any later channel is opened */
    ZEL_ADC_TYPE_ADS111X,
    ZEL_ADC_TYPE_MULTIPLEXED,
};

/* An entry of the record of ZEL_MODULE_ADC. */
typedef struct {
    uint32_t adcId; /* the input of the SoC or of the ADS7830 */
    uint32_t mode;  /* this and the next two are the SoC's own */
    uint32_t startSetting;
    uint32_t settings[2];
    uint32_t type;
    uint32_t levelGpio;
    uint32_t activeLevel; /* the level that means state 1 */
    uint32_t bus;
    uint32_t chipGpio; /* of an ADS7830: only held as an input */
    uint32_t address;  /* for an ADS7830, 0 means 0x48 */
    uint16_t selectGpios[ZEL_ADC_SELECT_PINS];
    uint16_t reference; /* full scale, for the proc file's voltages */
    uint32_t reserved[3];
} ZEL_AdcCfg;
ASSERT_SIZE(ZEL_AdcCfg, 64);
ASSERT_OFFSET(ZEL_AdcCfg, type, 20);
ASSERT_OFFSET(ZEL_AdcCfg, selectGpios, 44);

#endif
