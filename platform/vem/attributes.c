/* What the board is made of. */
#include <linux/string.h>

#include "internal.h"

static int getAttr(enum VEM_AttrKind kind, void *attr, u32 size)
{
    if (!attr)
        return -EINVAL;
    memset(attr, 0, size);
    return VEM_SOC_CALL(getAttr, kind, attr, size);
}

int VEM_GetCPUAttr(VEM_Attr *attr) { return getAttr(VEM_ATTR_CPU, attr, sizeof(*attr)); }
EXPORT_SYMBOL(VEM_GetCPUAttr);

int VEM_GetDDRAttr(VEM_DdrAttr *attr) { return getAttr(VEM_ATTR_DDR, attr, sizeof(*attr)); }
EXPORT_SYMBOL(VEM_GetDDRAttr);

int VEM_GetFlashAttr(VEM_Attr *attr) { return getAttr(VEM_ATTR_FLASH, attr, sizeof(*attr)); }
EXPORT_SYMBOL(VEM_GetFlashAttr);

int VEM_GetMMCAttr(VEM_Attr *attr) { return getAttr(VEM_ATTR_MMC, attr, sizeof(*attr)); }
EXPORT_SYMBOL(VEM_GetMMCAttr);

int VEM_GetAudioAttr(VEM_Attr *attr) { return getAttr(VEM_ATTR_AUDIO, attr, sizeof(*attr)); }
EXPORT_SYMBOL(VEM_GetAudioAttr);

int VEM_GetNetAttr(VEM_Attr *attr) { return getAttr(VEM_ATTR_NET, attr, sizeof(*attr)); }
EXPORT_SYMBOL(VEM_GetNetAttr);

/* Newer kernels find only GPL-only exports by name. */

int VEM_cpuGetVers(uint32_t *revision) { return revision ? VEM_SOC_CALL(cpuRevision, revision) : -EINVAL; }
EXPORT_SYMBOL_GPL(VEM_cpuGetVers);

int VEM_cpuGetID(uint8_t id[VEM_CPU_ID_SIZE])
{
    if (!id)
        return -EINVAL;
    memset(id, 0, VEM_CPU_ID_SIZE);
    return VEM_SOC_CALL(cpuId, id);
}
EXPORT_SYMBOL_GPL(VEM_cpuGetID);
