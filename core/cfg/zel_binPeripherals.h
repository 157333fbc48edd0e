// peripherals.bin, the file that describes a board. docs/interfaces/configuration.md has its format.
#pragma once

#include <yatrun.h>

#include "core/cfg/cfg_store.h"

namespace zel {

// After a failure the store holds the sections before the faulty one, each of them whole.
int ZEL_binPeripheralsInit(CfgStore &store);
// Empties the store again.
void ZEL_binPeripheralsExit(CfgStore &store);

// The parser that the configuration-file service calls. The user record's context is the store.
int ZEL_binPeripheralsCallBack(const YATRUN_Buffer *buffer, const YATRUN_User *user);

}  // namespace zel
