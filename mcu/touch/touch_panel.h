// One touch panel: a chip, and the input device that reports its touches.
#pragma once

#include "core/linux/input.h"
#include "mcu/touch/zel_touchpanel.h"

namespace zel {

// What the panels have in common.
struct TouchShared {
    Mutex mutex;  // keeps the work items, the state checks and the steps of an upgrade apart
    std::atomic<bool> pointDebug{false};
    std::atomic<u8> pressCount{0};  // runs of the work items since a pen went down
};

using RegisteredInput = Handle<input_dev, ZEL_inputUnregister>;

struct TouchPanel {
    ~TouchPanel();

    struct Input : RegisteredInput {
        void adopt(input_dev *registered) { *slot() = registered; }
    };

    TouchpanelChipObj chip;
    const TouchChipOps *ops = nullptr;  // null for a chip id without a driver
    TouchShared *shared = nullptr;

    Buffer<char> inputName;
    Input input;
    Thread stateCheck;

    bool initialised = false;
    bool enabled = false;
    std::atomic<bool> ready{false};
    std::atomic<bool> upgrading{false};

    // Only the work item uses these.
    bool penDown = false;
    u32 lastPressMs = 0;
};

// For a panel with a name and a driver. One that fails is logged, holds nothing and does not become ready.
void TOUCHPANEL_chipInit(TouchPanel &panel, TouchShared &shared);

}  // namespace zel
