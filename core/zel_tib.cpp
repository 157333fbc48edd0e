// Fault codes for the device's diagnostics service. It is looked up at each call, so it may load and unload at any
// time.
#include "core/zel_tib.h"

#include "lib/log.h"
#include "lib/outside_symbol.h"

namespace zel {

void ZEL_tibWrite(u32 code, u32 arg1, u32 arg2)
{
    const OutsideSymbol<int(u32, u32, u32)> report("TIB_DrvWriteSimp");
    if (!report)
        ZEL_WARN("No TIB!");
    else if (report(code, arg1, arg2) != 0)
        ZEL_ERROR("TIB_DrvWriteSimp 0x%x failed", code);
}

void ZEL_tibRemove(u32 code)
{
    const OutsideSymbol<int(u32)> remove("TIB_DrvRemoveSimp");
    if (!remove)
        ZEL_WARN("No TIB!");
    else if (remove(code) != 0)
        ZEL_ERROR("TIB_DrvRemoveSimp 0x%x failed", code);
}

}  // namespace zel
