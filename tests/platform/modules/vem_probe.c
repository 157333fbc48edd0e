/* Uses vem.ko from where a test cannot: interrupt threads, timer interrupts, the kernel stack and module data. */
#include <joq.h>
#include <linux/delay.h>
#include <linux/gpio.h>
#include <linux/hardirq.h>
#include <linux/irq.h>
#include <linux/string.h>
#include <vem.h>

#include "tests/rig/kernel/rig.h"

/* Sleeps for `argument` milliseconds. */
void Probe_slowHandler(uint32_t pin, uint32_t trigger, void *argument)
{
    JOQ_msleep((uintptr_t)argument);
    RIG_RECORD(pin);
}
EXPORT_SYMBOL_GPL(Probe_slowHandler);

void Probe_debouncingHandler(uint32_t pin, uint32_t trigger, void *argument)
{
    JOQ_msleep(10);
    RIG_RECORD(VEM_gpioDisableInt(pin));
}
EXPORT_SYMBOL_GPL(Probe_debouncingHandler);

/* Delivers an interrupt that the controller raised just before the line was masked, as another CPU would. */
void Probe_lateEdge(uint32_t pin)
{
    const int irq = gpio_to_irq(pin);

    local_irq_disable();
    generic_handle_irq(irq);
    local_irq_enable();
}
EXPORT_SYMBOL_GPL(Probe_lateEdge);

/* The argument of Probe_step(); vem_timer_test.cpp has the same record. */
typedef struct {
    VEM_Timer *timer;
    u32 pin;
    u32 stepsLeft;
    u32 nextPeriodUs; /* 0 leaves the timer alone */
    u32 busyUs;
} Stepper;

void Probe_step(void *argument)
{
    Stepper *stepper = argument;

    udelay(stepper->busyUs);
    VEM_gpioSetLevel(stepper->pin, stepper->stepsLeft & 1);
    if (--stepper->stepsLeft == 0) {
        VEM_timerStop(stepper->timer);
        RIG_RECORD(in_irq() != 0);
    } else if (stepper->nextPeriodUs) {
        VEM_timerStart(stepper->timer, &stepper->nextPeriodUs);
    }
}
EXPORT_SYMBOL_GPL(Probe_step);

/* Restarts and stops the timer at every phase of its period. Gives the number of times that it kept running. */
int Probe_pester(Stepper *stepper, u32 rounds)
{
    const u32 periodUs = VEM_TIMER_MIN_PERIOD_US;
    int survivals = 0;

    for (u32 round = 0; round < rounds; round++) {
        u32 stepsLeft;

        VEM_timerStart(stepper->timer, &periodUs);
        udelay(round % (4 * periodUs));
        VEM_timerStart(stepper->timer, &periodUs);
        udelay(round % (3 * periodUs));
        VEM_timerStop(stepper->timer);
        stepsLeft = READ_ONCE(stepper->stepsLeft);
        udelay(8 * periodUs);
        survivals += stepsLeft - READ_ONCE(stepper->stepsLeft) > 1; /* one callback may have been under way */
    }
    return survivals;
}
EXPORT_SYMBOL_GPL(Probe_pester);

/* One cycle: a two-byte command from the stack, then `data` both ways through one buffer in the module's data. */
int Probe_exchange(VEM_SpiDev *device, u8 *data, u32 length)
{
    static u8 buffer[2048];
    const u8 command[] = {0x9F, 0x01};
    const VEM_SpiMsg messages[] = {{.tx = command, .length = sizeof(command)},
                                   {.tx = buffer, .rx = buffer, .length = length}};
    int result;

    memcpy(buffer, data, length);
    result = VEM_spiTransfer(device, messages, ARRAY_SIZE(messages));
    memcpy(data, buffer, length);
    return result;
}
EXPORT_SYMBOL_GPL(Probe_exchange);

MODULE_LICENSE("GPL");
