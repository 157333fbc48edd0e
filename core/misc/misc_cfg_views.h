// The fields that the misc device reads in the lens motor's configuration record. The view ends after its last field.
#pragma once

#include "lib/types.h"

namespace zel::misc {

struct FocusView {
    u32 other[20];
    u32 value;
};

struct MotorView {
    enum class Type : u32 { Focus = 1, Third = 3, FocusAndPtz = 4 };

    Type type;
    union {
        FocusView focus;
        struct {
            u32 other[30];
            u32 value;
        } third;
        const FocusView *focusBlock;
    };
};
static_assert(offsetof(MotorView, focus.value) == 84 && offsetof(MotorView, third.value) == 124);

}  // namespace zel::misc
