/* The record of ZEL_MODULE_BATTERY. The access-control microcontroller's SPI link reads it. */
#ifndef ZEL_BATTERY_H
#define ZEL_BATTERY_H

#include <zel/types.h>

#define ZEL_BATTERY_STEPS 36u
#define ZEL_BATTERY_ADC_12_BITS 3u /* scaled to 16 bits; a reading in any other format counts as 0 */
#define ZEL_BATTERY_SAMPLED_BY_MCU 2u

typedef struct {
    uint32_t reserved0;
    uint16_t thresholds[ZEL_BATTERY_STEPS]; /* the first that a reading reaches gives its level; else the last step */
    uint8_t levels[ZEL_BATTERY_STEPS];
    uint8_t reserved1[5];
    uint8_t sufficientLevel; /* the lowest */
    uint8_t adcFormat;
    uint8_t reserved2[13];
    uint32_t sampleType;
    uint8_t reserved3[124];
} ZEL_BatteryCfg;
ASSERT_SIZE(ZEL_BatteryCfg, 260);
ASSERT_OFFSET(ZEL_BatteryCfg, levels, 76);
ASSERT_OFFSET(ZEL_BatteryCfg, sufficientLevel, 117);
ASSERT_OFFSET(ZEL_BatteryCfg, sampleType, 132);

#endif
