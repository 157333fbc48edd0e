// Hostile callers of the loaded driver: every device that it made gets the commands of its own header, with random
// contents, wild and kernel pointers and extreme lengths, and reads, writes, polls, seeks and mappings; every proc file
// gets random lines. A call must end with a result; one that does not, even when a signal interrupts it, hangs.
//
// The commands come from the public headers (tests/sweep/commands.awk). Left out, since their job is to restart the
// board or to reach raw memory: ZEL_MISC_REBOOT, ZEL_MISC_DUMP_REGISTERS, the mappings of /dev/zelMem, and all of
// /dev/vencmem, which is a view of physical memory. The board's shutdown only drives pins of the rig, and is called.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "tests/rig/rig.h"

namespace sweep {

struct Target {
    std::string path;
    std::vector<rig::u32> commands;  // its own
    std::vector<rig::u32> families;  // its own families of commands, by their number 0
    int fd = -1;
};

// Whether a name under /dev is one that a header lists (separated by blanks), or one of them with a number after it.
bool namesDevice(const std::string &listed, const std::string &device);

class Callers {
public:
    // The devices under /dev whose names are not in `before`, and all proc files under /proc/joq_root.
    explicit Callers(const std::set<std::string> &before);
    ~Callers();
    Callers(const Callers &) = delete;
    Callers &operator=(const Callers &) = delete;

    static std::set<std::string> devicesNow();

    // Makes this many calls from the seed, and returns how many were made. A hang ends the program.
    rig::u64 run(rig::u32 seed, rig::u32 calls);

    std::vector<Target> devices;
    std::vector<Target> procs;
};

}  // namespace sweep
