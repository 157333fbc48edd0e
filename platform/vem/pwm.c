/* PWM channels. Linux gives a channel to one user, so the handles on one share a Channel. */
#include <linux/mutex.h>
#include <linux/pwm.h>
#include <linux/slab.h>
#include <linux/time.h>

#include "internal.h"

/* For a channel that is switched on before it has a frequency. */
#define DEFAULT_HERTZ 1000

enum Setting { HERTZ, DUTY, ENABLED, SETTING_COUNT };

typedef struct {
    struct list_head node;
    u32 number;
    u32 users;
    struct pwm_device *device;
    enum pwm_polarity polarity;
    u32 settings[SETTING_COUNT];
} Channel;

struct VEM_Pwm {
    Channel *channel;
};

static LIST_HEAD(channels);
static DEFINE_MUTEX(channelsLock); /* the list and everything in it */

static int apply(const Channel *channel)
{
    const u32 periodNs = DIV_ROUND_CLOSEST((u32)NSEC_PER_SEC, channel->settings[HERTZ]);
    struct pwm_state state = {
        .period = periodNs,
        .duty_cycle = DIV_ROUND_CLOSEST_ULL((u64)periodNs * channel->settings[DUTY], VEM_PWM_FULL_DUTY),
        .polarity = channel->polarity,
        .enabled = channel->settings[ENABLED],
    };

    return pwm_apply_state(channel->device, &state);
}

/* A change that the controller refuses is forgotten. */
static int change(VEM_Pwm *pwm, enum Setting setting, u32 value)
{
    int result;

    if (!pwm)
        return -EINVAL;
    mutex_lock(&channelsLock);
    swap(pwm->channel->settings[setting], value);
    result = apply(pwm->channel);
    if (result)
        pwm->channel->settings[setting] = value;
    mutex_unlock(&channelsLock);
    return result;
}

int VEM_pwmSetFreq(VEM_Pwm *pwm, uint32_t hertz)
{
    return hertz == 0 || hertz > NSEC_PER_SEC ? -EINVAL : change(pwm, HERTZ, hertz);
}
EXPORT_SYMBOL(VEM_pwmSetFreq);

int VEM_pwmSetDutyRation(VEM_Pwm *pwm, uint32_t duty)
{
    return duty > VEM_PWM_FULL_DUTY ? -EINVAL : change(pwm, DUTY, duty);
}
EXPORT_SYMBOL(VEM_pwmSetDutyRation);

int VEM_pwmEnable(VEM_Pwm *pwm) { return change(pwm, ENABLED, true); }
EXPORT_SYMBOL(VEM_pwmEnable);

int VEM_pwmDisable(VEM_Pwm *pwm) { return change(pwm, ENABLED, false); }
EXPORT_SYMBOL(VEM_pwmDisable);

static Channel *findOrCreateChannel(const VEM_PwmParams *params)
{
    struct pwm_device *device;
    Channel *channel;

    list_for_each_entry (channel, &channels, node) {
        if (channel->number == params->channel)
            return channel;
    }

    device = pwm_request(params->channel, KBUILD_MODNAME);
    if (IS_ERR(device))
        return PTR_ERR(device) == -EPROBE_DEFER ? ERR_PTR(-ENODEV) : ERR_CAST(device);
    channel = kzalloc(sizeof(*channel), GFP_KERNEL);
    if (!channel) {
        pwm_free(device);
        return ERR_PTR(-ENOMEM);
    }
    /* The core skips a state that equals the one it remembers, which may date from the channel's previous user. */
    pwm_set_period(device, 0);

    channel->number = params->channel;
    channel->device = device;
    channel->polarity = params->activeLevel ? PWM_POLARITY_NORMAL : PWM_POLARITY_INVERSED;
    channel->settings[HERTZ] = DEFAULT_HERTZ;
    list_add(&channel->node, &channels);
    return channel;
}

static int destroyChannel(Channel *channel)
{
    int result = 0;

    if (channel->settings[ENABLED]) {
        channel->settings[ENABLED] = false;
        result = apply(channel);
    }
    pwm_free(channel->device);
    list_del(&channel->node);
    kfree(channel);
    return result;
}

int VEM_pwmCreate(const VEM_PwmParams *params, VEM_Pwm **pwm)
{
    VEM_Pwm *created;
    Channel *channel;

    if (!params || !pwm || params->channel > INT_MAX)
        return -EINVAL;
    if (!vemAdmitClaim(VEM_KIND_PWM))
        return -EBUSY;
    created = vemAlloc(VEM_KIND_PWM, sizeof(*created));
    if (!created)
        return -ENOMEM;

    mutex_lock(&channelsLock);
    channel = findOrCreateChannel(params);
    if (!IS_ERR(channel))
        channel->users++;
    mutex_unlock(&channelsLock);
    if (IS_ERR(channel)) {
        vemFree(VEM_KIND_PWM, created);
        return PTR_ERR(channel);
    }
    created->channel = channel;
    *pwm = created;
    return 0;
}
EXPORT_SYMBOL(VEM_pwmCreate);

int VEM_pwmDelete(VEM_Pwm *pwm)
{
    int result = 0;
    int released;

    if (!pwm)
        return -EINVAL;
    mutex_lock(&channelsLock);
    if (--pwm->channel->users == 0)
        result = destroyChannel(pwm->channel);
    mutex_unlock(&channelsLock);
    released = vemRelease(VEM_KIND_PWM, pwm);
    return result ? result : released;
}
EXPORT_SYMBOL(VEM_pwmDelete);
