// The flash lamps, and the snapshot inputs that fire them.
#pragma once

#include <zel/lamp.h>

#include "lib/list.h"

namespace zel {

// The part of a record's list that names lamps.
constexpr auto lampPinsOf(auto &flashLampCfg)
{
    return untilEndMark(flashLampCfg.pins, [](u32 word) { return word == VEM_GPIO_NONE; });
}

// The mask of the oldest armed flash; none also when the lamps are not running. Any context.
[[nodiscard]] std::optional<u32> Lamp_takeMask();

// The end of the flash pulse, which its timer runs. Where the snapshot inputs fire the lamps (the marker file exists),
// it is harmless at any time: it leaves a pulse lit until that pulse's time is up. Elsewhere there is no flash to end,
// and nothing may call it.
void SnapIo_timerCb();

int ZEL_lampInit();
int ZEL_lampExit();
int ZEL_snapIoInit();
int ZEL_snapIoExit();

}  // namespace zel
