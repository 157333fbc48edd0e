/* The PWM controller. */
#include <linux/pwm.h>

#include "internal.h"

/* The fixture makes a claim fail by setting fail_claim; claimed then keeps its old value. */
static int channel_request(struct pwm_chip *chip, struct pwm_device *pwm)
{
    struct rig_pwm_channel *channel = &rig->state.pwms[pwm->hwpwm];

    if (channel->fail_claim)
        return -EIO;
    channel->claimed = true;
    return 0;
}

static void channel_free(struct pwm_chip *chip, struct pwm_device *pwm) { rig->state.pwms[pwm->hwpwm].claimed = false; }

static int channel_apply(struct pwm_chip *chip, struct pwm_device *pwm, COMPAT_PWM_APPLY_CONST struct pwm_state *state)
{
    struct rig_event event = {
        .kind = RIG_EVENT_PWM,
        .number = pwm->hwpwm,
        .pwm = {.period_ns = state->period,
                .duty_ns = state->duty_cycle,
                .enabled = state->enabled,
                .inverted = state->polarity == PWM_POLARITY_INVERSED},
    };

    /* A refused change returns before the post, so it never shows in the event stream. */
    if (rig->state.pwms[pwm->hwpwm].fail_changes)
        return -EIO;
    rig_post(&event);
    /* Wakes the fixture at once only while a model watches pins. Otherwise the event waits in the
       ring until it is half full or something urgent comes. */
    rig_notify(rig->state.pins_watched);
    return 0;
}

static const struct pwm_ops operations = {
    .owner = THIS_MODULE,
    .request = channel_request,
    .free = channel_free,
    .apply = channel_apply,
};

static struct pwm_chip controller = {.ops = &operations, .base = 0, .npwm = RIG_PWMS};

/* The kernel remembers each channel's state, and leaves out a change that would lead to the same. */
void rig_pwm_reset(void)
{
    /* Needs a successful rig_pwm_init() first, as it is pwmchip_add() that sets up
       controller.pwms. */
    for (int channel = 0; channel < RIG_PWMS; channel++)
        controller.pwms[channel].state = (struct pwm_state){};
}

int rig_pwm_init(struct device *parent)
{
    /* Has to be set before pwmchip_add(), which refuses a chip without a device. */
    controller.dev = parent;
    return pwmchip_add(&controller);
}
