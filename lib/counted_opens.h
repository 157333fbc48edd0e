// The open and release handlers of a device that only counts its opens.
#pragma once

#include "lib/char_device.h"
#include "lib/open_count.h"
#include "lib/sync.h"

namespace zel {

// State is a ModuleState with the members `mutex` and `opens`: {.open = countOpen<gLight>, …}.
template <auto &State>
int countOpen(DeviceFile)
{
    const Lock lock(State->mutex);
    State->opens.open();
    return 0;
}

template <auto &State>
int countRelease(DeviceFile)
{
    const Lock lock(State->mutex);
    State->opens.release();
    return 0;
}

}  // namespace zel
