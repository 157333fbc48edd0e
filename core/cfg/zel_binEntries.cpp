// The key, touch-panel, display-power and flash entries of peripherals.bin.
#include "core/cfg/zel_binEntries.h"

#include "core/cfg/cfg_reader.h"

namespace zel {
namespace {

constexpr u32 kDispPowerTypeLevels = 2;

// Without a list, the pointer is left alone.
bool readWordList(const CfgReader &reader, u32 count, void *&list)
{
    if (count == 0)
        return true;
    list = reader.readBlock(u64{count} * sizeof(u32), "JOQ_memCalloc failed!");
    return list != nullptr;
}

bool readName(const CfgReader &reader, const char *&name)
{
    u32 length = 0;
    if (!reader.read(length) || !reader.holds(length))
        return false;
    // An entry without a name is stored whole, its unused pointer word too.
    if (length == 0)
        return reader.skip(sizeof(name));

    const MutableBytes text = reader.allocate<u8>(length + 1, "JOQ_memCalloc namesize failed! ");
    name = reinterpret_cast<const char *>(text.data());
    return name && reader.readBytes(text.first(length));
}

}  // namespace

bool ZEL_binKeyLoad(ByteReader &file, Arena &memory, std::span<ZEL_KeyCfg> entries)
{
    const CfgReader reader(file, memory);
    for (ZEL_KeyCfg &key : entries) {
        if (!reader.read(key))
            return false;
        if (key.type == ZEL_KEY_TOUCH && !readWordList(reader, key.valueCount, key.values))
            return false;
    }
    return true;
}

bool ZEL_binTouchpanelLoad(ByteReader &file, Arena &memory, std::span<ZEL_TouchpanelCfg> entries)
{
    const CfgReader reader(file, memory);
    for (ZEL_TouchpanelCfg &panel : entries) {
        if (!readName(reader, panel.name) || !reader.readBytes(mutableBytesOf(panel).subspan(sizeof(panel.name))))
            return false;
    }
    return true;
}

bool ZEL_binDispPowerLoad(ByteReader &file, Arena &memory, std::span<ZEL_BpCfg> entries)
{
    const CfgReader reader(file, memory);
    for (u32 index = 0; index < entries.size(); ++index) {
        ZEL_BpCfg &power = entries[index];
        if (!reader.read(power))
            return false;
        if (power.type == kDispPowerTypeLevels && !readWordList(reader, power.levelCount, power.levels))
            return false;
        ZEL_INFO("index = %u, channel = %u, bpType = %u, blLevels = 0x%p, blCount = %u. CpyOffset = 0x%x", index,
                 power.channel, power.type, power.levels, power.levelCount, file.position());
    }
    return true;
}

bool ZEL_binFlashLoad(ByteReader &file, Arena &memory, std::span<ZEL_FlashCfg> entries)
{
    const CfgReader reader(file, memory);
    for (ZEL_FlashCfg &flash : entries) {
        if (!reader.read(flash))
            return false;
        flash.chipName = nullptr;  // the file has no place for the text
    }
    return true;
}

}  // namespace zel
