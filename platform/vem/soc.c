/* The board's table of SoC operations. Its users may sleep or be in an interrupt, so they are counted, not locked. */
#include <linux/atomic.h>
#include <linux/mutex.h>
#include <linux/sched.h>
#include <linux/wait.h>

#include "internal.h"

static const VEM_SocOps noOps;
static const VEM_SocOps *socOps = &noOps;
static DEFINE_MUTEX(registrationLock);

static atomic_t callsInProgress = ATOMIC_INIT(0);
static DECLARE_WAIT_QUEUE_HEAD(callsEnded);

const VEM_SocOps *vemSocEnter(void)
{
    atomic_inc(&callsInProgress);
    smp_mb__after_atomic(); /* either VEM_socUnregister() sees this call, or this call sees the table gone */
    return READ_ONCE(socOps);
}

void vemSocLeave(void)
{
    if (atomic_dec_and_test(&callsInProgress) && READ_ONCE(socOps) == &noOps)
        wake_up(&callsEnded);
}

int VEM_socRegister(const VEM_SocOps *ops)
{
    int result = -EBUSY;

    if (!ops)
        return -EINVAL;
    mutex_lock(&registrationLock);
    if (socOps == &noOps) {
        smp_store_release(&socOps, ops); /* with all that the board prepared for its operations */
        result = 0;
    }
    mutex_unlock(&registrationLock);
    return result;
}
EXPORT_SYMBOL(VEM_socRegister);

void VEM_socUnregister(const VEM_SocOps *ops)
{
    mutex_lock(&registrationLock);
    if (socOps == ops) {
        smp_store_mb(socOps, &noOps); /* pairs with vemSocEnter() and vemSocLeave() */
        wait_event(callsEnded, atomic_read_acquire(&callsInProgress) == 0);
    }
    mutex_unlock(&registrationLock);
}
EXPORT_SYMBOL(VEM_socUnregister);
