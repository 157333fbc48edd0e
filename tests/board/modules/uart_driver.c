/* A stand-in for the SoC's UART driver, which takes the RS-485 hooks. */
#include <linux/irqflags.h>
#include <zel/com.h>

#include "tests/rig/kernel/rig.h"

static const Uart485Hooks *hooks;

int Uart485_register(const Uart485Hooks *newHooks)
{
    hooks = newHooks;
    return RIG_RECORD(hooks != NULL);
}
EXPORT_SYMBOL_GPL(Uart485_register);

/* Uses the hooks as a transmission would, with interrupts off. */
int Uart485_transmit(u32 portId)
{
    const Rs485Param sending = {portId, 1};
    const Rs485Param receiving = {portId, 0};
    unsigned long flags;
    int result = -1;

    local_irq_save(flags);
    if (hooks && hooks->is485(&portId) == 0 && hooks->setDirection(&sending) == 0)
        result = hooks->setDirection(&receiving);
    local_irq_restore(flags);
    return result;
}
EXPORT_SYMBOL_GPL(Uart485_transmit);

MODULE_LICENSE("GPL");
