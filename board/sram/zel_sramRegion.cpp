// The reserved memory that keeps its bytes over a warm reboot: where it is, and how to reach it.
#include "board/sram/zel_sramRegion.h"

#include <algorithm>

#include "core/hwid/zel_hwid.h"
#include "lib/file.h"
#include "lib/log.h"
#include "lib/text.h"

namespace zel {
namespace {

constexpr u32 kMemlimitTextLength = 128;

struct BoardKind {
    int chipValue;
    ZEL_PRDT_LINE line;
    bool operator==(const BoardKind &) const = default;
};

// These reach the region through a mapping of its own; all others through the kernel's linear mapping.
constexpr std::array<BoardKind, 4> kRemappingBoards{{
    {9, ZEL_PRDT_LINE_OMU},
    {27, ZEL_PRDT_LINE_OMU},
    {34, ZEL_PRDT_LINE_OMU},
    {5, ZEL_PRDT_LINE_QE},
}};

bool needsRemap()
{
    const BoardKind board{.chipValue = ZEL_getHwidInfo(HwidInfo::ChipValue), .line = productLine()};
    return std::find(kRemappingBoards.begin(), kRemappingBoards.end(), board) != kRemappingBoards.end();
}

// The hexadecimal number after the next ':'. Moves `text` on to it.
std::optional<u32> takeField(std::string_view &text)
{
    text = tail(tail(text, text.find(':')), 1);
    text = tail(text, text.find_first_not_of(kBlanks));
    const Number number = leadingNumber(text, 16);
    return number.length > 0 && !number.tooLarge ? std::optional(number.value) : std::nullopt;
}

std::optional<ZelMemoryRegion> regionInFile(const File &file, Site site = {})
{
    std::array<u8, kMemlimitTextLength> buffer;
    std::string_view text = textOf(file.read(buffer).value_or(MutableBytes{}));
    const std::optional<u32> base = takeField(text);
    const std::optional<u32> size = takeField(text);
    if (!base || !size) {
        ZEL_ERROR_AT(site, "get: phyaddr failed!");
        return std::nullopt;
    }
    ZEL_INFO("phyaddr = %lx, memLen = %lx", static_cast<unsigned long>(*base), static_cast<unsigned long>(*size));
    return ZelMemoryRegion{.base = *base, .size = *size};
}

std::optional<ZelMemoryRegion> regionInDeviceTree(Site site = {})
{
    ZelMemoryRegion region{};
    const ZelMemlimitResult result = ZEL_findMemlimitNode(&region);
    if (result == ZEL_MEMLIMIT_NO_PARENT)
        ZEL_WARN_AT(site, "open reserved-memory failed");
    if (result == ZEL_MEMLIMIT_NO_NODE)
        ZEL_WARN_AT(site, "open child node failed");
    if (result != ZEL_MEMLIMIT_FOUND)
        return std::nullopt;
    ZEL_INFO("phyaddr = [0x%x], memLen = [0x%x]", region.base, region.size);
    return region;
}

std::optional<ZelMemoryRegion> SRAM_getMemInfo()
{
    if (!fileExists(ZEL_MEMLIMIT_FILE))
        return regionInDeviceTree();

    File file;
    if (!file.open(ZEL_MEMLIMIT_FILE)) {
        ZEL_INFO("JOQ_fileOpen: %s failed ", ZEL_MEMLIMIT_FILE);
        return regionInDeviceTree();
    }
    const std::optional<ZelMemoryRegion> region = regionInFile(file);
    if (!file.release()) {
        ZEL_ERROR("JOQ_fileClose: %s failed ", ZEL_MEMLIMIT_FILE);
        return std::nullopt;
    }
    return region ? region : regionInDeviceTree();
}

}  // namespace

bool SramRegion::map()
{
    const std::optional<ZelMemoryRegion> region = SRAM_getMemInfo();
    if (!region) {
        ZEL_WARN("SRAM_getMemInfo failed!");
        return false;
    }
    if (region->base == 0 || region->size == 0) {
        ZEL_WARN("The reserve memory isn't exist");
        return false;
    }

    region_ = *region;
    if (needsRemap()) {
        if (!uncached_.map(region_.base, region_.size))
            ZEL_ERROR("pObj->pStoreAddr ioremap failed ");
        bytes_ = static_cast<u8 *>(uncached_.get());
    } else {
        bytes_ = static_cast<u8 *>(JOQ_memPhyToVirt(region_.base, region_.size));
        if (!bytes_)
            ZEL_ERROR("JOQ_memPhyToVirt failed ");
    }
    return bytes_ != nullptr;
}

void SramRegion::read(u32 position, MutableBytes to) const
{
    for (u32 i = 0; i < to.size(); ++i)
        to[i] = bytes_[position + i];
}

void SramRegion::write(u32 position, Bytes from) const
{
    for (u32 i = 0; i < from.size(); ++i)
        bytes_[position + i] = from[i];
    if (!uncached_ && !from.empty())
        JOQ_cacheWbLinear(const_cast<u8 *>(bytes_) + position, from.size());
}

}  // namespace zel
