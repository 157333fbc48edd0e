/* Stands in for the Ethernet driver's switch lock, and for that driver holding it. */
#include <linux/completion.h>
#include <linux/delay.h>
#include <linux/mutex.h>
#include <linux/workqueue.h>

#include "tests/rig/kernel/rig.h"

DEFINE_MUTEX(gSW6240_lock);
EXPORT_SYMBOL_GPL(gSW6240_lock);

static DECLARE_COMPLETION(taken);
static u32 hold_ms;

static void hold(struct work_struct *work)
{
    mutex_lock(&gSW6240_lock);
    complete(&taken);
    msleep(hold_ms);
    mutex_unlock(&gSW6240_lock);
}
static DECLARE_WORK(holder, hold);

/* Returns once the lock is held. */
int ethernet_hold_lock(u32 ms)
{
    hold_ms = ms;
    schedule_work(&holder);
    wait_for_completion(&taken);
    return 0;
}
EXPORT_SYMBOL_GPL(ethernet_hold_lock);

static void __exit ethernet_lock_exit(void) { flush_work(&holder); }
module_exit(ethernet_lock_exit);

MODULE_LICENSE("GPL");
