// What the iris class and its proc file know of each other.
#pragma once

#include "lib/command_line.h"
#include "optics/iris/iris_device.h"

namespace zel {

// One device for each entry of the record, whether it could be set up or not.
struct IrisDevices {
    [[nodiscard]] IrisDev &current() const { return all[currentIndex]; }

    Buffer<IrisDev> all;
    u32 currentIndex = 0;
};

// Runs under the class mutex.
int runIrisProcCommand(IrisDevices &devices, CommandLine line);

// Each logs and gives -1.
inline int refuseIris(Site site = {}) { return ZEL_FAIL_AT(site, "current iris dev may not work "); }
inline int refuseIrisIndex(Site site = {}) { return ZEL_FAIL_AT(site, "IRIS DEV ID is invalid"); }

}  // namespace zel
