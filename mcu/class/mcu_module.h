// Inside the class: its state.
#pragma once

#include "lib/memory.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "mcu/class/mcu_registry.h"

namespace zel {

struct McuModule {
    Mutex mutex;  // guards the next two and the calls into the links, whose own locks come after it
    OpenCount opens;
    Buffer<> transfer;
    std::atomic<u32> procTarget{0};  // the entry that gets what is written to the proc file
    CharDevice device;
    AnnouncedProcFile proc;
};

extern constinit ModuleState<McuModule> gMcuModule;

int MCU_ioctl(DeviceFile file, u32 command, UserPtr argument);

}  // namespace zel
