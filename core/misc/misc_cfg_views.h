// The fields that the misc device reads in other modules' configuration records.
//
// A view of a list has the size of an entry; the others end after their last field.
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

struct PstnView {
    static constexpr u32 kFirstOwnLineKind = 2;
    static constexpr u32 kEnd = 0xFFFF;

    u32 kind;
    u8 other[292];
};
static_assert(sizeof(PstnView) == 296);

}  // namespace zel::misc
