// The proc directory "zel", which holds most modules' debug files.
#pragma once

#include <joq.h>

namespace zel {

// Null when the directory could not be created; adding a file to it then fails.
JOQ_KProcDir *ZEL_drvGetProcHandle();

}  // namespace zel
