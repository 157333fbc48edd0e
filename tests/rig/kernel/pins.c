/* The GPIO controller: 256 pins that never sleep, each with an edge interrupt. */
#include <linux/atomic.h>
#include <linux/gpio/driver.h>
#include <linux/interrupt.h>
#include <linux/irq.h>
#include <linux/irqdesc.h>
#include <linux/spinlock.h>

#include "internal.h"

/* Models the GPIO pins in the shared state and offers them to the kernel as a gpio_chip with an
   irq_chip. The driver's changes come through change() or rig_update_bank(), which post events
   under pin_lock, so that events keep the order of the changes, and notify the fixture after
   unlocking. The test's changes come through rig_drive(), which posts no event but may raise the
   pin's interrupt on the spot. */
static DEFINE_SPINLOCK(pin_lock); /* levels and directions, and the order of their events */
/* The edges that each interrupt was set to. They lie outside rig->state, so a reset leaves them
   alone. */
static u8 triggers[RIG_PINS];
/* Pin n has interrupt first_irq + n; the callbacks below convert both ways. */
static int first_irq;

static bool wire_level(const struct rig_pin *pin) { return pin->is_output ? pin->latch : pin->outside; }

/* Needs pin_lock held and the change already made, since it reads the new level and direction from
   the pin. */
static void post_change(u32 number, u64 time_ns, bool more_follow)
{
    const struct rig_pin *pin = &rig->state.pins[number];
    struct rig_event event = {
        .time_ns = time_ns,
        .kind = RIG_EVENT_PIN,
        .number = number,
        .pin = {.level = wire_level(pin), .is_output = pin->is_output, .more_follow = more_follow},
    };

    rig_post(&event);
}

/* Differs from both 0 and 1, so change() can set direction and latch together or leave either as
   it is. */
#define KEEP (-1)

/* Posts an event only when the direction or the level on the wire changes. Setting the latch of an
   input from 0 to 1 is silent, but the latch is remembered and shows once the pin becomes an
   output. */
static void change(u32 number, int is_output, int latch)
{
    struct rig_pin *pin = &rig->state.pins[number];
    bool was_output, old_level, changed;
    unsigned long flags;

    spin_lock_irqsave(&pin_lock, flags);
    was_output = pin->is_output;
    old_level = wire_level(pin);
    if (latch != KEEP)
        pin->latch = latch;
    if (is_output != KEEP)
        pin->is_output = is_output;
    changed = pin->is_output != was_output || wire_level(pin) != old_level;
    if (changed)
        post_change(number, 0, false);
    spin_unlock_irqrestore(&pin_lock, flags);
    if (changed)
        rig_notify(rig->state.pins_watched);
}

/* A bit clear in keep_mask makes its pin low, a bit set in both masks makes it high, and a bit set
   in keep_mask alone leaves it. With set_mask 0x5 and keep_mask 0xFFFFFFFD, touched is 0x7: pins 0
   and 2 go high and pin 1 low. */
void rig_update_bank(u32 first_pin, u32 set_mask, u32 keep_mask)
{
    unsigned long flags;
    u32 changed = 0;
    u64 time_ns;

    spin_lock_irqsave(&pin_lock, flags);
    /* Read once, so that all pins of the update carry the same time. */
    time_ns = ktime_get_ns();
    for (u32 touched = set_mask | ~keep_mask; touched; touched &= touched - 1) {
        const u32 bit = __ffs(touched);
        struct rig_pin *pin = &rig->state.pins[first_pin + bit];
        const bool level = keep_mask & BIT(bit);

        if (pin->is_output && pin->latch != level)
            changed |= BIT(bit);
        pin->latch = level;
    }
    /* Runs after all latches are set. Each step drops the lowest bit, and more_follow is true
       while others remain: for changed 0x6, pin 1 is posted with it and pin 2 without. */
    for (; changed; changed &= changed - 1)
        post_change(first_pin + __ffs(changed), time_ns, changed & (changed - 1));
    spin_unlock_irqrestore(&pin_lock, flags);
    rig_notify(rig->state.pins_watched);
}

void rig_drive(struct rig_drive *drive)
{
    struct rig_pin *pin = &rig->state.pins[drive->pin];
    const bool level = drive->level;
    unsigned long flags;
    bool edge;

    preempt_disable(); /* so that a woken interrupt thread gets the CPU at the end */
    spin_lock_irqsave(&pin_lock, flags);
    /* An output hides the outside level, so there is no edge. The level is stored all the same and
       shows when the pin becomes an input. */
    edge = !pin->is_output && pin->outside != level;
    pin->outside = level;
    /* Taken before the handler runs, so the time is that of the edge and excludes the handler's
       own work. */
    drive->time_ns = ktime_get_ns();
    /* Releases the lock but leaves interrupts off. The lock must go first: a handler that sets a
       pin gets to change(), which takes it again and would hang. */
    spin_unlock(&pin_lock);

    /* With interrupts still off, as a handler expects. */
    if (edge && pin->irq_enabled && (triggers[drive->pin] & (level ? IRQ_TYPE_EDGE_RISING : IRQ_TYPE_EDGE_FALLING)))
        generic_handle_irq(first_irq + drive->pin);
    local_irq_restore(flags);
    preempt_enable();
}

static int pin_request(struct gpio_chip *chip, unsigned int number)
{
    if (rig->state.pins[number].fail_claim)
        return -EIO;
    rig->state.pins[number].claimed = true;
    return 0;
}

static void pin_free(struct gpio_chip *chip, unsigned int number)
{
    rig->state.pins[number].claimed = false;
    /* Atomic, because pins can be freed at the same time and each release needs its own number,
       the first being 1. */
    rig->state.pins[number].released = atomic_inc_return((atomic_t *)&rig->state.pin_releases);
}

static int pin_get_direction(struct gpio_chip *chip, unsigned int number) { return !rig->state.pins[number].is_output; }

static int pin_direction_input(struct gpio_chip *chip, unsigned int number)
{
    if (rig->state.pins[number].fail_level)
        return -EIO;
    change(number, false, KEEP);
    return 0;
}

static int pin_direction_output(struct gpio_chip *chip, unsigned int number, int level)
{
    if (rig->state.pins[number].fail_level)
        return -EIO;
    change(number, true, level != 0);
    return 0;
}

static int pin_get(struct gpio_chip *chip, unsigned int number)
{
    const struct rig_pin *pin = &rig->state.pins[number];

    /* Comes before the level is read, so that a change made by a model here is already in the
       result. */
    rig_let_models_answer();
    return pin->fail_level ? -EIO : wire_level(pin);
}

static void pin_set(struct gpio_chip *chip, unsigned int number, int level) { change(number, KEEP, level != 0); }

static int pin_to_irq(struct gpio_chip *chip, unsigned int number)
{
    return rig->state.pins[number].fail_irq ? -EIO : first_irq + number;
}

static struct gpio_chip controller = {
    .label = "rig",
    .owner = THIS_MODULE,
    .base = 0,
    .ngpio = RIG_PINS,
    .request = pin_request,
    .free = pin_free,
    .get_direction = pin_get_direction,
    .direction_input = pin_direction_input,
    .direction_output = pin_direction_output,
    .get = pin_get,
    .set = pin_set,
    .to_irq = pin_to_irq,
};

static void interrupt_on(struct irq_data *data) { rig->state.pins[data->irq - first_irq].irq_enabled = true; }

static void interrupt_off(struct irq_data *data) { rig->state.pins[data->irq - first_irq].irq_enabled = false; }

static void interrupt_ack(struct irq_data *data) {}

static int interrupt_request(struct irq_data *data) { return rig_soc_fails(RIG_OP_INTERRUPT_REQUEST) ? -EIO : 0; }

static int interrupt_set_type(struct irq_data *data, unsigned int type)
{
    /* Only edges can be raised, as rig_drive() acts on changes. A refused type leaves the earlier
       one in force. */
    if (type & IRQ_TYPE_LEVEL_MASK)
        return -EINVAL;
    triggers[data->irq - first_irq] = type;
    return 0;
}

/* With its own enable and disable, so that the kernel does not keep an edge of the time when it was off. */
static struct irq_chip interrupts = {
    .name = "rig",
    .irq_enable = interrupt_on,
    .irq_disable = interrupt_off,
    .irq_unmask = interrupt_on,
    .irq_mask = interrupt_off,
    .irq_ack = interrupt_ack,
    .irq_set_type = interrupt_set_type,
    .irq_request_resources = interrupt_request,
};

int rig_pins_init(struct device *parent)
{
    /* Asks for one unbroken range anywhere from 1 up; the conversions between pin and interrupt
       depend on it being unbroken. */
    first_irq = irq_alloc_descs(-1, 1, RIG_PINS, NUMA_NO_NODE);
    if (first_irq < 0)
        return first_irq;
    for (int irq = first_irq; irq < first_irq + RIG_PINS; irq++) {
        irq_set_chip_and_handler(irq, &interrupts, handle_edge_irq);
        /* Clears IRQ_NOREQUEST, which would make request_irq() fail, and sets IRQ_NOPROBE to keep
           these interrupts out of autoprobing. */
        irq_modify_status(irq, IRQ_NOREQUEST, IRQ_NOPROBE);
    }
    controller.parent = parent;
    return gpiochip_add_data(&controller, NULL);
}
