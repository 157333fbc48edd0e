/* The list of initialised buses and claimed multiplexer pins, of which Linux keeps no account. */
#include <linux/mutex.h>

#include "internal.h"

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
