// The real-time clock class, as the module walk and the chip drivers see it.
#pragma once

#include <zel/rtc.h>

#include "lib/types.h"

namespace zel {

// Each returns 0 or -1. The class calls them one at a time, and the last four only between open and close.
struct RtcOps {
    // Does this chip answer? On success its SRAM storage exists; the chip may be left open or closed.
    int (*check)(const ZEL_RtcChipCfg &cfg);
    int (*open)(const ZEL_RtcChipCfg &cfg);
    int (*close)();
    int (*readSram)(u32 offset, MutableBytes bytes);
    int (*writeSram)(u32 offset, Bytes bytes);
    int (*readRtc)(RtcTime &time);
    int (*writeRtc)(const RtcTime &time);
};

[[nodiscard]] int ZEL_rtcRegister(u32 type, const RtcOps &ops);

int ZEL_rtcInit();
int ZEL_rtcExit();

int ZEL_rx8010Init();
int ZEL_rx8010Exit();
int ZEL_rx8900Init();
int ZEL_rx8900Exit();
int ZEL_socInit();
int ZEL_socExit();
int ZEL_ds3232Init();
int ZEL_ds3232Exit();

}  // namespace zel
