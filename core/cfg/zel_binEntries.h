// The entries of peripherals.bin that hold pointers, and so cannot be loaded byte for byte.
//
// The structs name only what the loader needs; the rest of each record belongs to the module that reads it.
#pragma once

#include "lib/arena.h"
#include "lib/byte_reader.h"

namespace zel {

enum class MotorType : u32 { Focus = 1, FocusAndPtz = 4, Tables = 5 };

enum class MotorChipType : u32 { Bd6735 = 1, An41908 = 2, Bu24036 = 4, Gpio24 = 5, A3988 = 6, Drv8837 = 7, End = 255 };

struct MotorChip {
    MotorChipType type;
    void *block;  // null for a type without settings
};

// The settings of every motor type that keeps them in its entry.
struct MotorSettings {
    u8 other0[324];
    u8 hasExFocus;  // of MotorType::Focus; counts only when it is 1
    u8 other1[15];
    void *exFocus;  // without the block, whatever the file held
    u8 other2[20];
};

struct MotorEntry {
    MotorType type;
    union {
        MotorSettings settings;
        struct {
            void *focus;
            void *ptz;
        } focusAndPtz;
        struct {
            u32 setting;
            void *first;
        } tables;
    };
    u8 common[104];
    MotorChip *chips;  // null, or ended by MotorChipType::End
    u8 reserved[32];
};
static_assert(offsetof(MotorEntry, settings.hasExFocus) == 328 && offsetof(MotorEntry, settings.exFocus) == 344);
static_assert(offsetof(MotorEntry, common) == 368 && offsetof(MotorEntry, chips) == 472);

struct KeyEntry {
    u32 type;
    u32 other0[6];
    u32 valueCount;  // of a touch key
    void *values;    // without the list, whatever the file held
    u32 other1[325];
};

struct TouchpanelEntry {
    const char *name;
    u8 other[216];
};

struct DispPowerEntry {
    u32 channel;
    u32 type;
    u32 other0[11];
    void *levels;  // without the list, whatever the file held
    u32 levelCount;
    u32 other1[10];
};

struct FlashEntry {
    u8 other0[60];
    const char *name;
    u8 other1[72];
};

// Each fills zeroed entries from the file and puts their lists in `memory`. A failure is logged.
[[nodiscard]] bool ZEL_binMotorLoad(ByteReader &file, Arena &memory, std::span<MotorEntry> entries);
[[nodiscard]] bool ZEL_binKeyLoad(ByteReader &file, Arena &memory, std::span<KeyEntry> entries);
[[nodiscard]] bool ZEL_binTouchpanelLoad(ByteReader &file, Arena &memory, std::span<TouchpanelEntry> entries);
[[nodiscard]] bool ZEL_binDispPowerLoad(ByteReader &file, Arena &memory, std::span<DispPowerEntry> entries);
[[nodiscard]] bool ZEL_binFlashLoad(ByteReader &file, Arena &memory, std::span<FlashEntry> entries);

}  // namespace zel
