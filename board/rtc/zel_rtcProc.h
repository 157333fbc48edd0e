// What the clock class and its proc file know of each other.
#pragma once

#include <zel/rtc.h>

#include "lib/types.h"

namespace zel {

// Each takes the class mutex, logs its failure and returns 0 or -1.
int RTC_readSram(u32 offset, MutableBytes bytes);
int RTC_writeSram(u32 offset, Bytes bytes);
int RTC_readTime(RtcTime &time);
int RTC_writeTime(const RtcTime &time);

void RTC_procInit();
void RTC_procExit();

}  // namespace zel
