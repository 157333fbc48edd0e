/* The configuration of the buzzer. Its commands and BeepParam are in <zel/misc.h>. */
#ifndef ZEL_BEEP_H
#define ZEL_BEEP_H

#include <zel/misc.h>

enum { ZEL_BEEP_GPIO, ZEL_BEEP_PWM };

/* The record of ZEL_MODULE_BEEP. */
typedef struct ZEL_BeepCfg {
    uint16_t gpio;
    uint16_t activeLevel;
    uint8_t kind; /* all but ZEL_BEEP_PWM is a buzzer on the pin */
    uint8_t reserved0[3];
    uint32_t pwmChannel;
    uint32_t pwmMode;
    uint32_t pwmActiveLevel;
    uint8_t reserved1[180];
} ZEL_BeepCfg;
ASSERT_SIZE(ZEL_BeepCfg, 200);
ASSERT_OFFSET(ZEL_BeepCfg, pwmChannel, 8);

#endif
