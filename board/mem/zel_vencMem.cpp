// /dev/vencmem, through which the video encoder's ring buffers are mapped.
#include "board/mem/zel_mem.h"
#include "core/linux/vencmem.h"
#include "lib/file.h"
#include "lib/log.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr const char *kMemPath = "/dev/mem";
constexpr const char *kVencPath = "/dev/vencmem";
constexpr int kUsualMajor = 121;
constexpr int kAnyMajor = 0;

struct VencMem {
    int major = -1;
    bool hasClass = false;
    bool hasNode = false;

    ~VencMem()
    {
        if (hasNode)
            ZEL_vencDestroyNode(major);
        if (hasClass)
            ZEL_vencDestroyClass();
        if (major >= 0)
            ZEL_vencUnregisterMajor(major);
    }
};
constinit ModuleState<VencMem> gVencMem;

}  // namespace

int ZEL_DevVencMemInit()
{
    // A lookup that failed may have missed the system's own device, which a second one would shadow.
    const Presence presence = presenceOf(kVencPath);
    if (presence == Presence::Present)
        return 0;
    if (presence == Presence::Unknown)
        return ZEL_FAIL("access %s failed!", kVencPath);
    if (const int error = ZEL_vencCopyOperations(kMemPath); error != 0) {
        ZEL_ERROR("Unable to open file: %s (%d)", kMemPath, error);
        return error;
    }

    auto device = gVencMem.start();
    device->major = ZEL_vencRegisterMajor(kUsualMajor);
    if (device->major < 0) {
        ZEL_ERROR("cannot creat vencmem in major 121");
        ZEL_ERROR("use dynamic major device num");
        device->major = ZEL_vencRegisterMajor(kAnyMajor);
    }
    if (device->major < 0)
        return ZEL_FAIL("usr major device num dynamicly also failed ");

    if (const int error = ZEL_vencCreateClass(); error != 0) {
        ZEL_ERROR("cannot create class:v encmem_class");
        return error;
    }
    device->hasClass = true;
    device->hasNode = ZEL_vencCreateNode(device->major) == 0;
    return device->hasNode ? device.commit() : ZEL_FAIL("device create failed");
}

void ZEL_DevVencMemDeInit() { gVencMem.reset(); }

}  // namespace zel
