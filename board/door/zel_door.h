// The door class, as the module walk and the backends see it.
#pragma once

#include <zel/door.h>

#include "lib/types.h"

namespace zel {

// Each returns 0 or -1. The class calls them one at a time. Only operate may move a lock.
struct DoorOps {
    int (*operate)(u32 door, u32 open);
    int (*close)();                       // drops all the backend's doors; may be null
    int (*init)(const ZEL_DoorCfg &cfg);  // adds one; may be null
};

[[nodiscard]] int ZEL_doorRegister(u32 type, const DoorOps &ops);

int ZEL_doorInit();
int ZEL_doorExit();

int ZEL_doorGpioInit();
int ZEL_doorGpioExit();
int ZEL_doorMcuInit();
int ZEL_doorMcuExit();

}  // namespace zel
