// The owner of a character device.
#pragma once

#include <joq.h>

#include "lib/handle.h"
#include "lib/sync.h"
#include "lib/user_ptr.h"

namespace zel {

// One open of a device, as its handlers see it.
class DeviceFile {
public:
    explicit DeviceFile(JOQ_KFile *file) : file_(file) {}

    // What was given to CharDevice::create().
    template <class T>
    [[nodiscard]] T &userData() const
    {
        return *static_cast<T *>(untypedUserData());
    }

    [[nodiscard]] const char *name() const
    {
        const char *name = nullptr;
        return JOQ_kCdevGetName(file_, &name) == 0 ? name : nullptr;
    }

    void pollOn(const WaitObject &wait) const { JOQ_kCdevPollWait(file_, wait.get()); }

private:
    [[nodiscard]] void *untypedUserData() const;

    JOQ_KFile *file_;
};

// A device fills only what it needs.
struct DeviceOps {
    int (*open)(DeviceFile file);
    int (*release)(DeviceFile file);
    int (*ioctl)(DeviceFile file, u32 command, UserPtr argument);
    int (*read)(DeviceFile file, UserPtr buffer, u32 length, s64 &position);
    int (*write)(DeviceFile file, UserPtr buffer, u32 length, s64 &position);
    u32 (*poll)(DeviceFile file);
    int (*preMmap)(DeviceFile file, JOQ_KMmapAttrs &attrs);
    s64 (*lseek)(DeviceFile file, s64 offset, u32 origin);
};

class CharDevice : Immovable {
public:
    constexpr CharDevice() = default;

    // Applications can call the handlers as soon as this succeeds, so it comes after all that they use.
    [[nodiscard]] bool create(const char *name, const DeviceOps &ops, void *userData = nullptr);
    bool release() { return device_.release(); }

    explicit operator bool() const { return static_cast<bool>(device_); }

private:
    friend class DeviceFile;

    struct Device : Handle<JOQ_KCdev, JOQ_kCdevDelete> {
        using Handle::slot;
    };

    static const CharDevice &of(JOQ_KFile *file);
    void adapt(const DeviceOps &ops);

    const DeviceOps *ops_ = nullptr;
    void *userData_ = nullptr;
    JOQ_KCdevOps platformOps_{};
    Device device_;
};

}  // namespace zel
