// /dev/zelSramFile: the SRAM-file store for applications.
#include "board/sram/zel_sramFile.h"
#include "board/sram/zel_sramHandles.h"
#include "board/sram/zel_sramMirror.h"
#include "lib/char_device.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/open_count.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{.fromUser = "JOQ_memCopyFromUser Fail ", .toUser = "JOQ_memCopyToUser failed !"};
constexpr CopyErrors kDeleteCopyErrors{.fromUser = "Copy failed !"};

// The device goes first, and then the files that applications have not deleted.
struct SramFileModule {
    Mutex mutex;  // guards opens and handles
    OpenCount opens;
    SramHandles handles{mutex};
    CharDevice device;
};
constinit ModuleState<SramFileModule> gSramFileModule;

int refuseHandle(u32 handle, Site site = {}) { return ZEL_FAIL_AT(site, "The handle %u is invalid", handle); }

int SramFile_create(const IoctlArg &argument)
{
    SramFileCreateParams params;
    if (!argument.read(params))
        return -1;
    if (params.mode == ZEL_SRAM_MODE_UNSYNCHRONISED)
        return ZEL_FAIL("not support this mode");
    std::array<char, ZEL_SRAM_PATH_SIZE + 1> path{};  // one more, to end a path that is too long
    if (!argument.at(params.path).readBytes(mutableBytesOf(path).first(ZEL_SRAM_PATH_SIZE)))
        return -1;

    SramHandles &handles = gSramFileModule->handles;
    const SramHandles::Reference entry = handles.reserve();
    if (!entry)
        return ZEL_FAIL("All %u handles are in use", ZEL_SRAM_MAX_HANDLES);
    const SramFileSettings settings{
        .path = path.data(),
        .flushInterval = params.flushInterval,
        .mode = static_cast<SramMode>(params.mode),
        .headerLength = params.headerLength,
        .dataLength = params.dataLength,
    };
    if (ZEL_sramCreate(settings, entry.file()) != 0)
        return ZEL_FAIL("ZEL_sramCreate Fail ");

    params.handle = handles.publish(entry);
    if (argument.reply(params) != 0) {
        handles.remove(entry);  // nobody knows the handle, so nobody would delete it
        return -1;
    }
    return 0;
}

int SramFile_delete(u32 handle)
{
    const SramHandles::Reference entry = gSramFileModule->handles.find(handle);
    if (!entry)
        return refuseHandle(handle);
    gSramFileModule->handles.remove(entry);
    return 0;
}

int SramFile_read(const SramFileRequest &request)
{
    const SramHandles::Reference entry = gSramFileModule->handles.find(request.handle);
    if (!entry)
        return refuseHandle(request.handle);
    if (ZEL_sramRead(entry.file(), request.offset, UserPtr(request.buffer), request.length) != 0)
        return ZEL_FAIL("ioctl :ZEL_sramRead failed !");
    return 0;
}

int SramFile_write(const SramFileRequest &request)
{
    const SramHandles::Reference entry = gSramFileModule->handles.find(request.handle);
    if (!entry)
        return refuseHandle(request.handle);
    if (ZEL_sramWrite(entry.file(), request.offset, UserPtr(request.buffer), request.length) != 0)
        return ZEL_FAIL("ioctl : ZEL_sramWrite failed !");
    return 0;
}

int SramFile_devIoctl(DeviceFile, u32 command, UserPtr address)
{
    const IoctlArg argument(address, kCopyErrors);
    switch (command) {
    case ZEL_SRAM_CREATE:
        return SramFile_create(argument);
    case ZEL_SRAM_DELETE:
        return IoctlArg(address, kDeleteCopyErrors).in<u32>(SramFile_delete);
    case ZEL_SRAM_READ:
        return argument.in<SramFileRequest>(SramFile_read);
    case ZEL_SRAM_WRITE:
        return argument.in<SramFileRequest>(SramFile_write);
    default:
        ZEL_ERROR("The cmd %u is invalid ", command);
        return 0;  // this device has always answered an unknown command with success
    }
}

int SramFile_devOpen(DeviceFile)
{
    const Lock lock(gSramFileModule->mutex);
    gSramFileModule->opens.open();
    return 0;
}

// Handles are not tied to an open: they stay valid for any process until they are deleted.
int SramFile_devRelease(DeviceFile)
{
    const Lock lock(gSramFileModule->mutex);
    if (gSramFileModule->opens.release())
        ZEL_INFO(" SramFile_devRelease OK! ");
    return 0;
}

constexpr DeviceOps gSramFileCdevOps{
    .open = SramFile_devOpen,
    .release = SramFile_devRelease,
    .ioctl = SramFile_devIoctl,
};

}  // namespace

int ZEL_sramFileInit()
{
    auto store = gSramFileModule.start();
    if (!store->mutex.create())
        return ZEL_FAIL("Create sramFile mutex failed !");
    if (!store->device.create("zelSramFile", gSramFileCdevOps))
        return ZEL_FAIL("Create sramFile dev failed !");
    ZEL_INFO("SramFile init ok !");
    return store.commit();
}

int ZEL_sramFileDeinit()
{
    gSramFileModule.reset();
    SRAM_unmapMirrorWhenUnused();
    return 0;
}

}  // namespace zel
