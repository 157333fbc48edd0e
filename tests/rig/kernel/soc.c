/* The SoC operations of vem.ko: pin multiplexing, bank registers, ADC, watchdog and identity. */
#include <linux/atomic.h>
#include <linux/hrtimer.h>
#include <linux/spinlock.h>
#include <vem_soc.h>

#include "internal.h"

#define BANK_PINS 32
#define FIRST_BANK_REGISTER 0x1000

static DEFINE_SPINLOCK(watchdog_lock);
static struct hrtimer watchdog;

/* Whether this call of the operation fails: the one that the fixture numbered, or one of the next of its kind. */
bool rig_soc_fails(enum rig_op op)
{
    u32 *left = &rig->state.failures_left[op];

#ifdef CONFIG_FAULT_INJECTION
    if (READ_ONCE(rig->state.trace_calls))
        compatTraceCallers("rig: a SoC operation");
#endif
    /* Counts the calls of all kinds together, from 1 after a count of 0: with failing_operation at
       3, the third call fails, whatever its kind. Such a failure returns before the countdown
       below, so it uses up none of the failures set for its kind. */
    if (atomic_inc_return((atomic_t *)&rig->state.operations) == rig->state.failing_operation) {
#ifdef CONFIG_FAULT_INJECTION
        compatLogInjectedFailure("rig: a SoC operation");
#endif
        return true;
    }
    /* With 2 left, the next two calls of this kind fail and the third succeeds. RIG_ALWAYS is not
       counted down, so it goes on failing. */
    if (*left == 0)
        return false;
    if (*left != RIG_ALWAYS)
        --*left;
    return true;
}

static int pinmux_set(u32 number, u32 function, u32 attribute)
{
    /* The range check stands first here and in the other operations, so a call with a bad number
       fails without being counted or using up a planned failure. */
    if (number >= RIG_PINS || rig_soc_fails(RIG_OP_PINMUX))
        return -EIO;
    rig->state.pins[number].function = function;
    rig->state.pins[number].attribute = attribute;
    rig->state.pins[number].muxed = true;
    return 0;
}

static int set_drive(u32 number, u32 strength)
{
    if (number >= RIG_PINS || rig_soc_fails(RIG_OP_PIN_DRIVE))
        return -EIO;
    rig->state.pins[number].strength = strength;
    return 0;
}

static int get_bank(u32 number, uintptr_t *data_register, u32 *bit)
{
    /* Pin 37 gives register 0x1001 and bit 5. These are made-up addresses that only update_bank()
       turns back into pins; nothing is read or written at them. */
    if (number >= RIG_PINS || rig_soc_fails(RIG_OP_GET_BANK))
        return -EIO;
    *data_register = FIRST_BANK_REGISTER + number / BANK_PINS;
    *bit = number % BANK_PINS;
    return 0;
}

static int update_bank(uintptr_t data_register, u32 set_mask, u32 keep_mask)
{
    /* The reverse of get_bank(): 0x1001 gives bank 1, whose first pin is 32. An address below the
       first register wraps to a huge unsigned value, which the check below refuses. */
    const uintptr_t bank = data_register - FIRST_BANK_REGISTER;

    if (bank >= RIG_PINS / BANK_PINS || rig_soc_fails(RIG_OP_UPDATE_BANK))
        return -EIO;
    rig_update_bank(bank * BANK_PINS, set_mask, keep_mask);
    return 0;
}

/* NULL stands for a bad ADC number as well as for a planned failure; the callers turn both into
   -EIO. */
static struct rig_adc *find_adc(const VEM_AdcParams *params, enum rig_op op)
{
    return params->adcId >= RIG_ADCS || rig_soc_fails(op) ? NULL : &rig->state.adcs[params->adcId];
}

static int adc_start(const VEM_AdcParams *params, u32 setting)
{
    struct rig_adc *adc = find_adc(params, RIG_OP_ADC_START);

    if (!adc)
        return -EIO;
    memcpy(adc->settings, params->settings, sizeof(adc->settings));
    adc->setting = setting;
    adc->running++; /* handles may share an ADC */
    return 0;
}

static int adc_read(const VEM_AdcParams *params, u32 *value)
{
    struct rig_adc *adc = find_adc(params, RIG_OP_ADC_READ);

    /* Reading needs a start that no stop has balanced yet. The call has been counted by find_adc()
       even if the ADC is not running. */
    if (!adc || !adc->running)
        return -EIO;
    adc->reads++;
    *value = adc->value;
    return 0;
}

static int adc_stop(const VEM_AdcParams *params)
{
    struct rig_adc *adc = find_adc(params, RIG_OP_ADC_STOP);

    if (!adc)
        return -EIO;
    /* A stop too many succeeds and leaves the count at 0, since going below would wrap and make
       the ADC look started. */
    if (adc->running)
        adc->running--;
    return 0;
}

static void post_watchdog_event(enum rig_event_kind kind)
{
    struct rig_event event = {.kind = kind};

    rig_post(&event);
    /* Not urgent: the event stays in the ring until the fixture is woken for another reason or
       half the ring is full. */
    rig_notify(false);
}

static enum hrtimer_restart watchdog_expire(struct hrtimer *timer)
{
    /* With the flag cleared, a later feed takes the cancelling branch of watchdog_restart(), so
       only watchdog_enable() sets an expired watchdog going again. */
    rig->state.watchdog_running = false;
    post_watchdog_event(RIG_EVENT_WATCHDOG_EXPIRED);
    return HRTIMER_NORESTART;
}

/* Starting a timer that is already queued moves it, so each feed grants the whole time-out again:
   with 100 ms, a feed at 60 ms puts the expiry at 160 ms. Cancelling does not wait for a running
   callback, as it must not with a spinlock held. */
static void watchdog_restart(void)
{
    unsigned long flags;

    spin_lock_irqsave(&watchdog_lock, flags);
    if (rig->state.watchdog_running)
        hrtimer_start(&watchdog, ms_to_ktime(rig->state.watchdog_timeout_ms), HRTIMER_MODE_REL);
    else
        hrtimer_try_to_cancel(&watchdog);
    spin_unlock_irqrestore(&watchdog_lock, flags);
}

/* A new time-out counts from the next feed or start. */
static int watchdog_set_timeout(u32 ms)
{
    if (rig_soc_fails(RIG_OP_WATCHDOG_SET_TIMEOUT))
        return -EIO;
    rig->state.watchdog_timeout_ms = ms;
    return 0;
}

static int watchdog_enable(bool on)
{
    /* Switching on and switching off are separate kinds, so a test can make one fail and not the
       other. */
    if (rig_soc_fails(on ? RIG_OP_WATCHDOG_ENABLE : RIG_OP_WATCHDOG_DISABLE))
        return -EIO;
    rig->state.watchdog_running = on;
    watchdog_restart();
    return 0;
}

static int watchdog_feed(void)
{
    if (rig_soc_fails(RIG_OP_WATCHDOG_FEED))
        return -EIO;
    /* Feeding a stopped watchdog does not start it, but the event is still posted. */
    watchdog_restart();
    post_watchdog_event(RIG_EVENT_WATCHDOG_FED);
    return 0;
}

static int watchdog_remaining(u32 *ms)
{
    if (rig_soc_fails(RIG_OP_WATCHDOG_REMAINING))
        return -EIO;
    /* The remaining time is negative between the expiry and the run of the callback, hence the
       lower bound of 0. A stopped watchdog reports its full time-out. */
    if (rig->state.watchdog_running)
        *ms = max_t(s64, 0, ktime_to_ms(hrtimer_get_remaining(&watchdog)));
    else
        *ms = rig->state.watchdog_timeout_ms;
    return 0;
}

static int get_attributes(enum VEM_AttrKind kind, void *attributes, u32 size)
{
    /* The kind picks both the stored attributes and the operation that may fail, so the
       enumerators from RIG_OP_FIRST_ATTR on must keep the order of the kinds. The size limit keeps
       the copy within one kind's entry. */
    if (kind >= RIG_ATTR_KINDS || size > sizeof(rig->state.attributes[0]) || rig_soc_fails(RIG_OP_FIRST_ATTR + kind))
        return -EIO;
    memcpy(attributes, rig->state.attributes[kind], size);
    return 0;
}

static int cpu_revision(u32 *revision)
{
    if (rig_soc_fails(RIG_OP_CPU_REVISION))
        return -EIO;
    *revision = rig->state.cpu_revision;
    return 0;
}

static int cpu_id(u8 id[VEM_CPU_ID_SIZE])
{
    if (rig_soc_fails(RIG_OP_CPU_ID))
        return -EIO;
    memcpy(id, rig->state.cpu_id, VEM_CPU_ID_SIZE);
    return 0;
}

static const VEM_SocOps operations = {
    .pinmuxSet = pinmux_set,
    .gpioSetDrive = set_drive,
    .gpioGetBank = get_bank,
    .gpioUpdateBank = update_bank,
    .adcStart = adc_start,
    .adcRead = adc_read,
    .adcStop = adc_stop,
    .watchdogSetTimeout = watchdog_set_timeout,
    .watchdogEnable = watchdog_enable,
    .watchdogFeed = watchdog_feed,
    .watchdogRemaining = watchdog_remaining,
    .getAttr = get_attributes,
    .cpuRevision = cpu_revision,
    .cpuId = cpu_id,
};

/* Waits for a callback that is running, so no expiry of the old timer is posted after this
   returns. The timer must have been initialised. */
void rig_soc_reset(void) { hrtimer_cancel(&watchdog); }

int rig_soc_init(void)
{
    /* The timer has to be ready before the operations are registered, as they can be called from
       then on. */
    hrtimer_init(&watchdog, CLOCK_MONOTONIC, HRTIMER_MODE_REL);
    watchdog.function = watchdog_expire;
    return VEM_socRegister(&operations);
}
