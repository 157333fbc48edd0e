// The key class, as the module walk and the backends see it.
#pragma once

#include <zel/key.h>

#include "lib/types.h"

namespace zel {

// Each returns 0 or -1, and may be null.
struct KeyOps {
    int (*open)(const ZEL_KeyItem &item);  // adds one key
    int (*close)();                        // drops them all, and reports nothing afterwards
    int (*getVersion)(MutableBytes version, u32 chip);
};

[[nodiscard]] int ZEL_keyRegister(u32 type, const KeyOps &ops);

// Queues an event, from a key's open until its close. A full queue drops it. It may sleep.
void KEY_report(u32 code, u32 state);

int ZEL_keyInit();
int ZEL_keyExit();

int ZEL_keyGpioInit();
int ZEL_keyGpioExit();
int ZEL_keyScanGpioInit();
int ZEL_keyScanGpioExit();

}  // namespace zel
