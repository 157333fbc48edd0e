/* The 88E6240 Ethernet switch and its SFP cage. */
#ifndef ZEL_SWITCH_H
#define ZEL_SWITCH_H

#include <zel/types.h>

/* The record of ZEL_MODULE_SWITCH. */
typedef struct {
    uint32_t reserved0[2];
    uint32_t speedGpio; /* high for 1000 Mb/s on the fibre, low for 100 */
    uint32_t resetGpio; /* active low */
    uint8_t smiAddress; /* of the switch on the MDIO bus */
    uint8_t reserved1[11];
    uint32_t sfpAbsentGpio; /* low while a module is plugged */
    uint8_t sfpBus;         /* I2C */
    uint8_t sfpAddress;     /* the first of the module's two */
    uint8_t reserved2[162];
} ZEL_SwitchCfg;
ASSERT_SIZE(ZEL_SwitchCfg, 196);
ASSERT_OFFSET(ZEL_SwitchCfg, smiAddress, 16);
ASSERT_OFFSET(ZEL_SwitchCfg, sfpAbsentGpio, 28);
ASSERT_OFFSET(ZEL_SwitchCfg, sfpAddress, 33);

#endif
