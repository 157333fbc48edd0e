/* Stands in for the drivers of the Ethernet PHY and of the two switches. */
#include "tests/rig/kernel/rig.h"

u32 phy_mode;

int bcm54811_force_mode(u32 mode) { return RIG_RECORD(mode); }
EXPORT_SYMBOL_GPL(bcm54811_force_mode);

int bcm54811_get_cur_mode(u32 *mode)
{
    *mode = phy_mode;
    return RIG_RECORD();
}
EXPORT_SYMBOL_GPL(bcm54811_get_cur_mode);

#define WITHOUT_ARGUMENTS(name)                                                                                        \
    int name(void) { return RIG_RECORD(); }                                                                            \
    EXPORT_SYMBOL_GPL(name)

WITHOUT_ARGUMENTS(bcm54811_get_longPoe);
WITHOUT_ARGUMENTS(bcm54811_set_switch_flag);
WITHOUT_ARGUMENTS(bcm54811_get_switch_flag);
WITHOUT_ARGUMENTS(getRtl8367NetLinkStatus);
WITHOUT_ARGUMENTS(rtl8364_get_all_port_link_status);

MODULE_LICENSE("GPL");
