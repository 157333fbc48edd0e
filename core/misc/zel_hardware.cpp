// The reserved memory's window, the summary of the board's hardware, and the register dump.
#include "core/misc/zel_hardware.h"

#include <vem.h>

#include "core/linux/reserved_memory.h"
#include "lib/file.h"
#include "lib/memory.h"
#include "lib/text.h"
#include "lib/user_ptr.h"

namespace zel {
namespace {

// By VEM_DdrAttr::type. The first also stands for all later ones.
constexpr std::array kDdrTypeNames{"unknow", "LPDDR2", "DDR2", "LPDDR3", "DDR3", "LPDDR4", "DDR4", "LPDDR5", "DDR5"};

bool findMemlimit(ZelMemoryRegion &region, Site site = {})
{
    switch (ZEL_findMemlimitNode(&region)) {
    case ZEL_MEMLIMIT_FOUND:
        return true;
    case ZEL_MEMLIMIT_NO_PARENT:
        ZEL_INFO("open reserved-memory failed");
        break;
    case ZEL_MEMLIMIT_NO_NODE:
        ZEL_WARN_AT(site, "get memlimit property failed");
        break;
    case ZEL_MEMLIMIT_NO_REG:
        ZEL_WARN_AT(site, "get ret property failed");
        break;
    case ZEL_MEMLIMIT_BAD_CELLS:
        ZEL_WARN_AT(site, "addcells is failed");
        break;
    }
    return false;
}

// Zeros for what the board does not have.
template <class Attributes>
Attributes attributesFrom(int (*get)(Attributes *))
{
    Attributes attributes{};
    get(&attributes);
    return attributes;
}

void describe(HardwareDdrInfo &info, const VEM_DdrAttr &ddr)
{
    std::ranges::copy(ddr.words, info.words);
    storeText(info.typeName, kDdrTypeNames[ddr.type < kDdrTypeNames.size() ? ddr.type : 0]);
    std::ranges::copy(ddr.details, info.details);
    std::swap(info.details[1], info.details[2]);  // the order that applications expect
    std::ranges::copy(ddr.moreWords, info.moreWords);
}

HardwareStorageInfo storageInfo(const VEM_Attr &attr) { return {{attr.words[0], attr.words[1], 0, attr.words[3]}}; }

HardwareUnitInfo unitInfo(const VEM_Attr &attr) { return {{attr.words[0], attr.words[1], attr.words[2]}}; }

}  // namespace

int ZEL_getReservedMemery(ZEL_MemLimitGetParams &window)
{
    // Where the file exists the device tree does not count, and applications read the file themselves.
    ZelMemoryRegion region{};
    if (fileExists(ZEL_MEMLIMIT_FILE) || !findMemlimit(region))
        return -1;
    if (region.base == 0 || region.size == 0) {
        ZEL_WARN("memlimit val have problem: 0x%zx, 0x%zx", size_t{region.base}, size_t{region.size});
        return -1;
    }
    window = {region.base, region.size};
    return 0;
}

int ZEL_HD_GetInfo(HardwareInfo &info)
{
    info.cpu = attributesFrom(VEM_GetCPUAttr).words[0];
    describe(info.ddr, attributesFrom(VEM_GetDDRAttr));
    info.flash = storageInfo(attributesFrom(VEM_GetFlashAttr));
    info.mmc = storageInfo(attributesFrom(VEM_GetMMCAttr));
    info.audio = unitInfo(attributesFrom(VEM_GetAudioAttr));

    VEM_Attr net{};
    const int result = VEM_GetNetAttr(&net);
    info.net = unitInfo(net);
    return result == 0 ? 0 : -1;
}

int ZEL_HD_RegDump(const RegDumpRequest &request)
{
    if (request.length == 0)
        return 0;
    if (request.length > ZEL_REG_DUMP_MAX_LENGTH || request.physical % sizeof(u32) != 0)
        return -1;

    PhysicalMapping mapping;
    if (!mapping.map(request.physical, request.length))  // which refuses a range that wraps
        return -1;
    Buffer<u32> words;
    if (!words.allocate((request.length + sizeof(u32) - 1) / sizeof(u32)))
        return ZEL_FAIL("%s: calloc mem Failed!", __func__);

    // Registers take whole-word accesses only, and a read may have an effect.
    const auto *registers = static_cast<const volatile u32 *>(mapping.get());
    for (u32 index = 0; index < request.length / sizeof(u32); ++index)
        words[index] = registers[index];
    return UserPtr(request.buffer).writeBytes(bytesOfAll(words.span()).first(request.length)) ? 0 : -1;
}

}  // namespace zel
