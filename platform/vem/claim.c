/*
 * The list of initialised buses and claimed multiplexer pins, of which Linux keeps no account, and the countdown that
 * makes one claim of any kind fail as a claim of something taken would.
 */
#include <linux/moduleparam.h>
#include <linux/mutex.h>

#include "../compat.h"
#include "internal.h"

#ifdef CONFIG_FAULT_INJECTION
static atomic_t gClaims;
module_param_named(claims, gClaims.counter, int, 0444);
MODULE_PARM_DESC(claims, "Claims asked for so far");

static atomic_t gFailCountdown;
module_param_named(fail_claim, gFailCountdown.counter, int, 0644);
MODULE_PARM_DESC(fail_claim, "Counts down with each claim; the one that takes it to 0 fails as taken");

static bool gTraceClaims;
module_param_named(trace_claims, gTraceClaims, bool, 0644);
MODULE_PARM_DESC(trace_claims, "Logs the callers of each claim");

bool vemAdmitClaim(enum VemKind kind)
{
    atomic_inc(&gClaims);
    return !compatFailsHere(&gFailCountdown, READ_ONCE(gTraceClaims), "vem: a claim",
                            "vem: the claim that failed is of the kind", vemResources[kind].kind);
}
#endif

static LIST_HEAD(claims);
static DEFINE_MUTEX(claimsLock);

static VemClaim *findClaim(enum VemKind kind, u32 number)
{
    VemClaim *claim;

    list_for_each_entry (claim, &claims, node) {
        if (claim->kind == kind && claim->number == number)
            return claim;
    }
    return NULL;
}

static int addClaim(enum VemKind kind, u32 number, VemClaim **added)
{
    VemClaim *claim = vemAlloc(kind, sizeof(*claim));

    if (!claim)
        return -ENOMEM;
    claim->kind = kind;
    claim->number = number;
    list_add(&claim->node, &claims);
    *added = claim;
    return 0;
}

static int removeClaim(VemClaim *claim)
{
    if (!claim)
        return -EINVAL;
    list_del(&claim->node);
    return vemRelease(claim->kind, claim);
}

int vemClaimShared(enum VemKind kind, u32 number, VemClaim **claim)
{
    int result;

    mutex_lock(&claimsLock);
    result = addClaim(kind, number, claim);
    mutex_unlock(&claimsLock);
    return result;
}

int vemReleaseShared(VemClaim *claim)
{
    int result;

    mutex_lock(&claimsLock);
    result = removeClaim(claim);
    mutex_unlock(&claimsLock);
    return result;
}

int vemClaimExclusive(enum VemKind kind, u32 number)
{
    VemClaim *claim;
    int result;

    mutex_lock(&claimsLock);
    result = findClaim(kind, number) ? -EBUSY : addClaim(kind, number, &claim);
    mutex_unlock(&claimsLock);
    return result;
}

int vemReleaseExclusive(enum VemKind kind, u32 number)
{
    int result;

    mutex_lock(&claimsLock);
    result = removeClaim(findClaim(kind, number));
    mutex_unlock(&claimsLock);
    return result;
}

bool vemIsClaimed(enum VemKind kind, u32 number)
{
    bool claimed;

    mutex_lock(&claimsLock);
    claimed = findClaim(kind, number) != NULL;
    mutex_unlock(&claimsLock);
    return claimed;
}
