// The entries of peripherals.bin that hold pointers, and so cannot be loaded byte for byte.
//
// The structs name only what the loader and the driver's readers need; the other bytes are carried as they are.
#pragma once

#include <zel/key.h>

#include <vem_records.h>
#include <zel/flash.h>
#include <zel/touchpanel.h>

#include "lib/arena.h"
#include "lib/byte_reader.h"

namespace zel {

enum class MotorType : u32 { Focus = 1, Third = 3, FocusAndPtz = 4, Tables = 5 };

enum class MotorChipType : u32 { Bd6735 = 1, An41908 = 2, Bu24036 = 4, Gpio24 = 5, A3988 = 6, Drv8837 = 7, End = 255 };

struct MotorChip {
    MotorChipType type;
    void *block;  // null for a type without settings; that of a BU24036 starts with its VEM_SpiDevParams
};

constexpr u32 kMaxMotorChips = 6;  // that a reader looks at

// A focus table of MotorType::FocusAndPtz.
struct ZEL_FocusCfg {
    u8 other0[80];
    u32 lensValue;  // what the misc device reports
    u8 other1[280];
};
static_assert(sizeof(ZEL_FocusCfg) == 364 && offsetof(ZEL_FocusCfg, lensValue) == 80);

// The settings of every motor type that keeps them in its entry.
struct MotorSettings {
    u8 other0[80];
    u32 lensValue;  // of MotorType::Focus, where a focus table has it
    u8 other1[36];
    u32 thirdLensValue;  // of MotorType::Third
    u8 other2[200];
    u8 hasExFocus;  // of MotorType::Focus; counts only when it is 1
    u8 other3[15];
    void *exFocus;  // without the block, whatever the file held
    u8 other4[20];
};
static_assert(sizeof(MotorSettings) == 364);

struct MotorCommon {
    MotorChipType chipType;  // of a motor without a list of chips
    VEM_SpiDevParams spi;    // of that chip
    u8 other[56];
};

struct ZEL_MotorCfg {
    MotorType type;
    union {
        MotorSettings settings;
        struct {
            ZEL_FocusCfg *focus;
            void *ptz;
        } focusAndPtz;
        struct {
            u32 setting;
            void *first;
        } tables;
    };
    MotorCommon common;
    MotorChip *chips;  // null, or ended by MotorChipType::End
    u8 reserved[32];
};
static_assert(sizeof(ZEL_MotorCfg) == 508);
static_assert(offsetof(ZEL_MotorCfg, settings.lensValue) == 84);
static_assert(offsetof(ZEL_MotorCfg, settings.thirdLensValue) == 124);
static_assert(offsetof(ZEL_MotorCfg, settings.hasExFocus) == 328 && offsetof(ZEL_MotorCfg, settings.exFocus) == 344);
static_assert(offsetof(ZEL_MotorCfg, common) == 368 && offsetof(ZEL_MotorCfg, chips) == 472);

// An entry of the display power record; one of type 2 has a list of backlight levels.
struct ZEL_BpCfg {
    u32 channel;
    u32 type;
    u32 other0[11];
    void *levels;  // without the list, whatever the file held
    u32 levelCount;
    u32 other1[10];
};
static_assert(sizeof(ZEL_BpCfg) == 100 && offsetof(ZEL_BpCfg, levels) == 52 && offsetof(ZEL_BpCfg, levelCount) == 56);

// Each fills zeroed entries from the file and puts their lists in `memory`. A failure is logged.
[[nodiscard]] bool ZEL_binMotorLoad(ByteReader &file, Arena &memory, std::span<ZEL_MotorCfg> entries);
[[nodiscard]] bool ZEL_binKeyLoad(ByteReader &file, Arena &memory, std::span<ZEL_KeyCfg> entries);
[[nodiscard]] bool ZEL_binTouchpanelLoad(ByteReader &file, Arena &memory, std::span<ZEL_TouchpanelCfg> entries);
[[nodiscard]] bool ZEL_binDispPowerLoad(ByteReader &file, Arena &memory, std::span<ZEL_BpCfg> entries);
[[nodiscard]] bool ZEL_binFlashLoad(ByteReader &file, Arena &memory, std::span<ZEL_FlashCfg> entries);

}  // namespace zel
