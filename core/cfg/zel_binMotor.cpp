// The lens-motor entry of peripherals.bin: settings that depend on the motor's type, a common part, and its chips.
#include "core/cfg/cfg_reader.h"
#include "core/cfg/zel_binEntries.h"
#include "lib/list.h"

namespace zel {
namespace {

constexpr u32 kTableSize = 364;
constexpr u32 kExFocusSize = 368;
// What is left of an entry's settings after the two words that the types with tables use.
constexpr u32 kUnusedSettingsSize = sizeof(MotorSettings) - 2 * sizeof(u32);
constexpr u32 kChipHeaderSize = 2 * sizeof(u32);

constexpr const char *kNoFocusMemory = "JOQ_memCalloc ZEL_FocusCfg failed! ";

struct ChipBlock {
    MotorChipType type;
    u32 size;
    const char *noMemory;
};

constexpr ChipBlock kChipBlocks[] = {
    {MotorChipType::Bd6735, 44, "JOQ_memCalloc ZEL_Bd6735Cfg failed! "},
    {MotorChipType::An41908, 80, "JOQ_memCalloc ZEL_An41908Cfg failed! "},
    {MotorChipType::Bu24036, 80, "JOQ_memCalloc ZEL_Bu24036Cfg failed! "},
    {MotorChipType::Gpio24, 40, "JOQ_memCalloc ZEL_Gpio24Cfg failed! "},
    {MotorChipType::A3988, 80, "JOQ_memCalloc ZEL_A3988Cfg failed! "},
    {MotorChipType::Drv8837, 40, "JOQ_memCalloc ZEL_DRV8837Cfg failed! "},
};

// One table follows each count, whatever the count says.
bool readFocusAndPtz(const CfgReader &reader, ZEL_FocusCfg *&focus, void *&ptz)
{
    u32 points = 0;
    if (!reader.read(points))
        return false;
    if (points > 1)
        ZEL_WARN_AT(reader.site(), "pFocusCfg pointCnt = %d > 1.", points);
    focus = static_cast<ZEL_FocusCfg *>(reader.readBlock(sizeof(ZEL_FocusCfg), kNoFocusMemory));

    if (!focus || !reader.read(points))
        return false;
    if (points > 1)
        ZEL_WARN_AT(reader.site(), "pPtzCfg pointCnt = %d > 1.", points);
    ptz = reader.readBlock(kTableSize, "JOQ_memCalloc ZEL_PtzCfg failed! ");
    return ptz != nullptr;
}

bool readTables(const CfgReader &reader, void *&tables)
{
    u32 count = 0;
    if (!reader.read(count))
        return false;
    if (count == 0)
        return true;
    tables = reader.readBlock(u64{count} * kTableSize, kNoFocusMemory);
    return tables != nullptr;
}

bool readExFocus(const CfgReader &reader, MotorSettings &settings)
{
    if (settings.hasExFocus != 1)
        return true;
    settings.exFocus = reader.readBlock(kExFocusSize, "JOQ_memCalloc ZEL_ExFocusCfg failed! ");
    return settings.exFocus != nullptr;
}

bool readSettings(const CfgReader &reader, ZEL_MotorCfg &motor)
{
    switch (motor.type) {
    case MotorType::Focus:
        return reader.read(motor.settings) && readExFocus(reader, motor.settings);
    case MotorType::FocusAndPtz:
        return readFocusAndPtz(reader, motor.focusAndPtz.focus, motor.focusAndPtz.ptz) &&
               reader.skip(kUnusedSettingsSize);
    case MotorType::Tables:
        return reader.read(motor.tables.setting) && readTables(reader, motor.tables.first) &&
               reader.skip(kUnusedSettingsSize);
    default:
        return reader.read(motor.settings);
    }
}

bool readChip(const CfgReader &reader, MotorChip &chip)
{
    if (!reader.read(chip.type) || !reader.skip(sizeof(chip.block)))
        return false;
    if (chip.type == MotorChipType::End)
        return reader.skip(sizeof(u32));

    const ChipBlock *block = findEntry(kChipBlocks, [&](const ChipBlock &known) { return known.type == chip.type; });
    if (!block)
        return true;
    chip.block = reader.readBlock(block->size, block->noMemory);
    return chip.block != nullptr;
}

bool readChips(const CfgReader &reader, MotorChip *&list)
{
    u32 count = 0;
    if (!reader.read(count) || !reader.holds(u64{count} * kChipHeaderSize))
        return false;
    if (count == 0)
        return true;

    // Readers walk the list up to an end mark, which the file need not have.
    const std::span<MotorChip> chips = reader.allocate<MotorChip>(count + 1, "JOQ_memCalloc ZEL_chipCfg failed! ");
    if (chips.empty())
        return false;
    chips.back().type = MotorChipType::End;
    list = chips.data();
    return std::ranges::all_of(chips.first(count), [&](MotorChip &chip) { return readChip(reader, chip); });
}

}  // namespace

bool ZEL_binMotorLoad(ByteReader &file, Arena &memory, std::span<ZEL_MotorCfg> entries)
{
    if (entries.size() != 1) {
        ZEL_ERROR("motor count = %u > 1.", entries.size());
        return false;
    }
    const CfgReader reader(file, memory);
    ZEL_MotorCfg &motor = entries.front();
    return reader.read(motor.type) && readSettings(reader, motor) && reader.read(motor.common) &&
           readChips(reader, motor.chips) && reader.skip(sizeof(motor.reserved));
}

}  // namespace zel
