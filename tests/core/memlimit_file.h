// /proc/BootInfo/memlimit, which takes the place of the device tree's reserved memory.
#pragma once

#include <sys/mount.h>

#include "tests/rig/rig.h"

namespace rig {

// The kernel has no such proc file, so /proc is covered for as long as this lives.
class MemlimitFile {
public:
    explicit MemlimitFile(std::string_view text)
    {
        EXPECT_EQ(mount("none", "/proc", "tmpfs", 0, nullptr), 0);
        writeFile("/proc/BootInfo/memlimit", text);
    }
    ~MemlimitFile() { EXPECT_EQ(umount("/proc"), 0); }
};

}  // namespace rig
