// /dev/zelMem: cache maintenance, and cached mappings of physical memory.
#include <zel/cmem.h>

#include "board/mem/zel_mem.h"
#include "lib/char_device.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constinit ModuleState<CharDevice> gCmemHandle;

int maintain(decltype(JOQ_cacheInv) operation, UserPtr argument, Site site = {})
{
    CmemCacheParam range;
    if (!argument.read(range))
        return ZEL_FAIL_AT(site, "copy from user Error");
    return operation(range.address, range.length, range.reserved[0], range.reserved[1]);
}

int ZEL_cmemioctl(DeviceFile, u32 command, UserPtr argument)
{
    switch (command) {
    case ZEL_CMEM_INVALIDATE:
        return maintain(JOQ_cacheInv, argument);
    case ZEL_CMEM_WRITE_BACK:
        return maintain(JOQ_cacheWb, argument);
    case ZEL_CMEM_WRITE_BACK_INVALIDATE:
        return maintain(JOQ_cacheWbInv, argument);
    default:
        return 0;  // applications may rely on it
    }
}

int ZEL_cmemOpPreMmap(DeviceFile, JOQ_KMmapAttrs &attrs)
{
    attrs.physical = 1;
    attrs.cached = 1;
    return 0;
}

constexpr DeviceOps gCmemCdevOps{.ioctl = ZEL_cmemioctl, .preMmap = ZEL_cmemOpPreMmap};

}  // namespace

// The driver runs on without the device, so its absence does not count as a failed start.
int ZEL_cmemInit()
{
    auto device = gCmemHandle.start();
    if (!device->create("zelMem", gCmemCdevOps)) {
        ZEL_ERROR("Create Battary dev failed !");
        return 0;
    }
    return device.commit();
}

int ZEL_cmemDeinit()
{
    gCmemHandle.reset();
    return 0;
}

}  // namespace zel
