/*
 * GPIO interrupts. The hard handler only counts edges, and the line stays unmasked while the thread works them off,
 * so an edge that comes during a handler is not lost.
 */
#include <linux/interrupt.h>
#include <linux/irq.h>
#include <linux/spinlock.h>

#include "internal.h"

#define LINUX_DIRECTION_IN 1

/* Bounds the time for which a slow handler goes on after a burst. */
#define MAX_BACKLOG 64

typedef struct {
    u32 pin;
    unsigned int irq;
    VEM_GpioIntParams params;
    bool ready; /* neither being registered nor being unregistered */
    bool enabled;
    u32 backlog;
} Interrupt;

static Interrupt *interrupts[ARCH_NR_GPIOS];
static DEFINE_SPINLOCK(interruptsLock); /* the table, and whatever changes in its entries */

/* IRQ_TYPE_NONE for a trigger that does not exist. The IRQF_TRIGGER_ flags have the same values. */
static unsigned int irqTypeOf(u32 trigger)
{
    switch (trigger) {
    case VEM_TRIGGER_RISING:
        return IRQ_TYPE_EDGE_RISING;
    case VEM_TRIGGER_FALLING:
        return IRQ_TYPE_EDGE_FALLING;
    case VEM_TRIGGER_BOTH:
        return IRQ_TYPE_EDGE_BOTH;
    default:
        return IRQ_TYPE_NONE;
    }
}

static irqreturn_t countEdge(int irq, void *data)
{
    Interrupt *interrupt = data;
    unsigned long flags;
    bool wanted;

    spin_lock_irqsave(&interruptsLock, flags);
    wanted = interrupt->enabled && interrupt->backlog < MAX_BACKLOG;
    if (wanted)
        interrupt->backlog++;
    spin_unlock_irqrestore(&interruptsLock, flags);
    return wanted ? IRQ_WAKE_THREAD : IRQ_HANDLED;
}

static bool takeEdge(Interrupt *interrupt, u32 *trigger)
{
    bool taken;

    spin_lock_irq(&interruptsLock);
    taken = interrupt->backlog > 0;
    if (taken)
        interrupt->backlog--;
    *trigger = interrupt->params.trigger;
    spin_unlock_irq(&interruptsLock);
    return taken;
}

static irqreturn_t runHandler(int irq, void *data)
{
    Interrupt *interrupt = data;
    u32 trigger;

    while (takeEdge(interrupt, &trigger))
        interrupt->params.handler(interrupt->pin, trigger, interrupt->params.argument);
    return IRQ_HANDLED;
}

/* Most controllers latch an edge while the line is masked, and would deliver it on unmasking. */
static void dropLatchedEdge(unsigned int irq)
{
    struct irq_data *data = irq_get_irq_data(irq);

    if (irq_set_irqchip_state(irq, IRQCHIP_STATE_PENDING, false) != 0 && data->chip->irq_ack)
        data->chip->irq_ack(data);
}

/*
 * The kernel keeps an interrupt that was already under way when the line was disabled, and sends it again on enabling.
 * It has no call to drop that one, but does so itself for a line that it takes for level-triggered.
 */
static void enableWithoutReplay(unsigned int irq)
{
    irq_set_status_flags(irq, IRQ_LEVEL);
    enable_irq(irq);
    irq_clear_status_flags(irq, IRQ_LEVEL);
}

static int setEnabled(Interrupt *interrupt, u32 enabled)
{
    if (interrupt->enabled == enabled)
        return 0;
    interrupt->enabled = enabled;
    interrupt->backlog = 0;
    if (enabled) {
        dropLatchedEdge(interrupt->irq);
        enableWithoutReplay(interrupt->irq);
    } else {
        disable_irq_nosync(interrupt->irq);
    }
    return 0;
}

/* Off meanwhile, because reprogramming an edge detector can trip it. */
static int setTrigger(Interrupt *interrupt, u32 trigger)
{
    const bool enabled = interrupt->enabled;
    int result;

    if (interrupt->params.trigger == trigger)
        return 0;
    setEnabled(interrupt, false);
    result = irq_set_irq_type(interrupt->irq, irqTypeOf(trigger));
    if (result == 0)
        interrupt->params.trigger = trigger;
    setEnabled(interrupt, enabled);
    return result;
}

/* Makes a change under the lock. The last call of a handler that is being unregistered may ask in vain, unharmed. */
static int change(u32 gpio, int (*set)(Interrupt *interrupt, u32 value), u32 value)
{
    const u32 pin = vemPinOf(gpio);
    unsigned long flags;
    int result = -ENOENT;

    if (!gpio_is_valid(pin))
        return -EINVAL;
    spin_lock_irqsave(&interruptsLock, flags);
    if (interrupts[pin])
        result = interrupts[pin]->ready ? set(interrupts[pin], value) : 0;
    spin_unlock_irqrestore(&interruptsLock, flags);
    return result;
}

int VEM_gpioEnableInt(uint32_t gpio) { return change(gpio, setEnabled, true); }
EXPORT_SYMBOL(VEM_gpioEnableInt);

int VEM_gpioDisableInt(uint32_t gpio) { return change(gpio, setEnabled, false); }
EXPORT_SYMBOL(VEM_gpioDisableInt);

int VEM_gpioChangeIntType(uint32_t gpio, uint32_t trigger)
{
    return irqTypeOf(trigger) == IRQ_TYPE_NONE ? -EINVAL : change(gpio, setTrigger, trigger);
}
EXPORT_SYMBOL(VEM_gpioChangeIntType);

static bool enterInTable(Interrupt *interrupt)
{
    bool vacant;

    spin_lock_irq(&interruptsLock);
    vacant = !interrupts[interrupt->pin];
    if (vacant)
        interrupts[interrupt->pin] = interrupt;
    spin_unlock_irq(&interruptsLock);
    return vacant;
}

/* A release by its owner may be made to fail; the undoing of a failed request may not. */
static int destroy(Interrupt *interrupt, bool released)
{
    spin_lock_irq(&interruptsLock);
    if (interrupts[interrupt->pin] == interrupt)
        interrupts[interrupt->pin] = NULL;
    spin_unlock_irq(&interruptsLock);
    if (released)
        return vemRelease(VEM_KIND_INTERRUPT, interrupt);
    vemFree(VEM_KIND_INTERRUPT, interrupt);
    return 0;
}

static int requestLine(Interrupt *interrupt, struct gpio_desc *desc)
{
    const int irq = gpiod_to_irq(desc);
    int result;

    if (irq < 0)
        return irq;
    if (gpiod_get_direction(desc) != LINUX_DIRECTION_IN) {
        result = VEM_gpioSetDirection(interrupt->pin, VEM_GPIO_INPUT);
        if (result)
            return result;
    }
    interrupt->irq = irq;
    result = request_threaded_irq(irq, countEdge, runHandler, irqTypeOf(interrupt->params.trigger), KBUILD_MODNAME,
                                  interrupt);
    if (result)
        return result;

    /* Disabled lazily, the line would stay open and the kernel would keep the next edge for later. */
    irq_set_status_flags(irq, IRQ_DISABLE_UNLAZY);
    disable_irq(irq);

    spin_lock_irq(&interruptsLock);
    interrupt->ready = true;
    spin_unlock_irq(&interruptsLock);
    return 0;
}

int VEM_gpioRegInt(uint32_t gpio, const VEM_GpioIntParams *params)
{
    const u32 pin = vemPinOf(gpio);
    struct gpio_desc *desc = vemFindPin(pin);
    Interrupt *interrupt;
    int result;

    if (!desc || !params || !params->handler || irqTypeOf(params->trigger) == IRQ_TYPE_NONE)
        return -EINVAL;
    if (!vemAdmitClaim(VEM_KIND_INTERRUPT))
        return -EBUSY;
    interrupt = vemAlloc(VEM_KIND_INTERRUPT, sizeof(*interrupt));
    if (!interrupt)
        return -ENOMEM;
    interrupt->pin = pin;
    interrupt->params = *params;
    result = enterInTable(interrupt) ? requestLine(interrupt, desc) : -EBUSY;
    if (result)
        destroy(interrupt, false);
    return result;
}
EXPORT_SYMBOL(VEM_gpioRegInt);

/* Switches the pin's interrupt off for good. Only one caller gets it. */
static Interrupt *retire(u32 pin)
{
    Interrupt *interrupt = NULL;

    spin_lock_irq(&interruptsLock);
    if (interrupts[pin] && interrupts[pin]->ready) {
        interrupt = interrupts[pin];
        interrupt->ready = false;
        setEnabled(interrupt, false);
    }
    spin_unlock_irq(&interruptsLock);
    return interrupt;
}

int VEM_gpioUnregInt(uint32_t gpio)
{
    const u32 pin = vemPinOf(gpio);
    Interrupt *interrupt;

    if (!gpio_is_valid(pin))
        return -EINVAL;
    interrupt = retire(pin);
    if (!interrupt)
        return -ENOENT;
    /* Newer kernels ask the thread to stop while its handler runs, which would cut the handler's sleeps short. */
    synchronize_irq(interrupt->irq);
    irq_clear_status_flags(interrupt->irq, IRQ_DISABLE_UNLAZY);
    free_irq(interrupt->irq, interrupt);
    return destroy(interrupt, true);
}
EXPORT_SYMBOL(VEM_gpioUnregInt);
