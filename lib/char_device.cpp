// Passes the platform's device calls on to a device's typed handlers.
#include "lib/char_device.h"

extern "C" struct module __this_module;  // NOLINT(bugprone-reserved-identifier): the kernel's name for this module

namespace zel {

void *DeviceFile::untypedUserData() const { return CharDevice::of(file_).userData_; }

const CharDevice &CharDevice::of(JOQ_KFile *file)
{
    void *device = nullptr;
    JOQ_kCdevGetUserData(file, &device);
    return *static_cast<const CharDevice *>(device);
}

// A slot without a handler stays empty, and gets the platform's default.
void CharDevice::adapt(const DeviceOps &ops)
{
    ops_ = &ops;
    platformOps_ = {};
    if (ops.open)
        platformOps_.open = [](JOQ_KFile *file) { return of(file).ops_->open(DeviceFile(file)); };
    if (ops.release)
        platformOps_.release = [](JOQ_KFile *file) { return of(file).ops_->release(DeviceFile(file)); };
    if (ops.ioctl) {
        platformOps_.ioctl = [](JOQ_KFile *file, u32 command, uintptr_t argument) {
            return of(file).ops_->ioctl(DeviceFile(file), command, UserPtr(argument));
        };
    }
    if (ops.read) {
        platformOps_.read = [](JOQ_KFile *file, uintptr_t buffer, u32 length, s64 *position) {
            return of(file).ops_->read(DeviceFile(file), UserPtr(buffer), length, *position);
        };
    }
    if (ops.write) {
        platformOps_.write = [](JOQ_KFile *file, uintptr_t buffer, u32 length, s64 *position) {
            return of(file).ops_->write(DeviceFile(file), UserPtr(buffer), length, *position);
        };
    }
    if (ops.poll)
        platformOps_.poll = [](JOQ_KFile *file) { return of(file).ops_->poll(DeviceFile(file)); };
    if (ops.preMmap) {
        platformOps_.preMmap = [](JOQ_KFile *file, JOQ_KMmapAttrs *attrs) {
            return of(file).ops_->preMmap(DeviceFile(file), *attrs);
        };
    }
    if (ops.lseek) {
        platformOps_.lseek = [](JOQ_KFile *file, s64 offset, u32 origin) {
            return of(file).ops_->lseek(DeviceFile(file), offset, origin);
        };
    }
}

bool CharDevice::create(const char *name, const DeviceOps &ops, void *userData)
{
    release();
    adapt(ops);
    userData_ = userData;
    const JOQ_KCdevParams params{.name = name, .ops = &platformOps_, .userData = this, .owner = &__this_module};
    return JOQ_kCdevCreate(&params, device_.slot()) == 0;
}

}  // namespace zel
