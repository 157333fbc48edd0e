// /dev/zelMisc and its callback table.
#include "core/misc/zel_misc.h"

#include "board/mem/zel_mem.h"
#include "core/linux/usb_list.h"
#include "core/misc/link_drivers.h"
#include "core/misc/misc_command.h"
#include "lib/char_device.h"
#include "lib/module_state.h"
#include "lib/open_count.h"

namespace zel {
namespace {

// Apart from the device's state, since modules fill it before that exists.
constinit ZelMiscCbTable gMiscCbTable{};

struct Misc {
    LinkDrivers links;
    Spinlock lock;  // guards the open count and nothing else
    OpenCount opens;
    CharDevice device;
};
constinit ModuleState<Misc> gMiscObj;

int MISC_open(DeviceFile)
{
    const Lock lock(gMiscObj->lock);
    gMiscObj->opens.open();
    return 0;
}

int MISC_release(DeviceFile)
{
    const Lock lock(gMiscObj->lock);
    gMiscObj->opens.release();
    return 0;
}

int MISC_ioctl(DeviceFile, u32 number, UserPtr argument)
{
    if (const MiscCommand *command = findMiscCommand(number))
        return command->run(MiscCall(*command, argument, gMiscObj->links));
    ZEL_WARN("The cmd is invalid");
    return -1;
}

constexpr DeviceOps gMiscCdevOps{.open = MISC_open, .release = MISC_release, .ioctl = MISC_ioctl};

}  // namespace

ZelMiscCbTable &ZEL_miscGetCbParams() { return gMiscCbTable; }

int ZEL_miscInit()
{
    if (ZEL_UsbdevProcInit() != 0)
        ZEL_WARN("creat usb proc failed !");
    if (ZEL_DevVencMemInit() != 0)
        ZEL_WARN("creat vencmem failed !");

    auto misc = gMiscObj.start();
    if (!misc->lock.create()) {
        ZEL_ERROR("Fail to create spinlock");
        return -1;
    }
    if (!misc->device.create("zelMisc", gMiscCdevOps)) {
        ZEL_ERROR("Fail to create misc cdev");
        return -1;
    }
    return misc.commit();
}

int ZEL_miscExit()
{
    gMiscObj.reset();
    ZEL_DevVencMemDeInit();
    ZEL_UsbdevProcDeinit();
    return 0;
}

}  // namespace zel
