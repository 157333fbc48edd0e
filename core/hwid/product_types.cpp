// Finds a product's type by its name, in the table of its product line. The tables' rows are in data/.
#include <string_view>

#include "core/hwid/hwid_internal.h"
#include "lib/list.h"
#include "lib/log.h"

namespace zel {
namespace {

struct NamedCode {
    std::string_view name;
    u32 code;
};
using NameTable = std::span<const NamedCode>;

constexpr NamedCode kOmuTypes[] = {
#include "core/hwid/data/omu_types.inc"
};
constexpr NamedCode kEluTypes[] = {
#include "core/hwid/data/elu_types.inc"
};
constexpr NamedCode kJyTypes[] = {
#include "core/hwid/data/jy_types.inc"
};
constexpr NamedCode kQeTypes[] = {
#include "core/hwid/data/qe_types.inc"
};
constexpr NamedCode kQwTypes[] = {
#include "core/hwid/data/qw_types.inc"
};
constexpr NamedCode kMoTypes[] = {
#include "core/hwid/data/mo_types.inc"
};
constexpr NamedCode kYrmTypes[] = {
#include "core/hwid/data/yrm_types.inc"
};
constexpr NamedCode kXjTypes[] = {
#include "core/hwid/data/xj_types.inc"
};
constexpr NamedCode kRzTypes[] = {
#include "core/hwid/data/rz_types.inc"
};
constexpr NamedCode kCameraModules[] = {
#include "core/hwid/data/camera_modules.inc"
};

constexpr u32 kNoType = 0;

// These QE types state their variant as the last value of the text, which the parser has put into field 21.
constexpr std::array<u8, 17> kQeTypesWithVariantLast{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 16, 17, 18, 20, 21};
constexpr u16 kQeRewrittenField21 = 128;
constexpr u32 kQeTypeWithFixedVariant = 12;
constexpr u16 kQeFixedVariant = 256;

// A row may itself give 0, which is not the same as having no row.
std::optional<u32> lookUp(NameTable table, std::string_view name)
{
    const NamedCode *row = findEntry(table, [name](const NamedCode &entry) { return entry.name == name; });
    return row ? std::optional(row->code) : std::nullopt;
}

u32 typeOrError(NameTable table, const char *line, const char *name, Site site = {})
{
    const std::optional<u32> type = lookUp(table, name);
    if (!type)
        ZEL_ERROR_AT(site, "Can't match the %s product %s !", line, name);
    return type.value_or(kNoType);
}

u32 HWID_parseOmuPdtType(const char *name) { return typeOrError(kOmuTypes, "OMU", name); }
u32 HWID_parseJyPdtType(const char *name) { return typeOrError(kJyTypes, "JY", name); }
u32 HWID_parseQwPdtType(const char *name) { return typeOrError(kQwTypes, "QW", name); }
u32 HWID_parseMoPdtType(const char *name) { return typeOrError(kMoTypes, "MO", name); }
u32 HWID_parseXjPdtType(const char *name) { return typeOrError(kXjTypes, "XJ", name); }
u32 HWID_parseRzPdtType(const char *name) { return typeOrError(kRzTypes, "RZ", name); }

// On this line a name without a row is no error.
u32 HWID_parseEluPdtType(const char *name)
{
    const std::optional<u32> type = lookUp(kEluTypes, name);
    if (!type)
        ZEL_INFO("nPrdModelId = %d", kNoType);
    return type.value_or(kNoType);
}

u32 HWID_parseYrmPdtType(const char *name)
{
    const u32 type = typeOrError(kYrmTypes, "YRM", name);
    ZEL_INFO("YRM product: nPrdModelId = %d", type);
    return type;
}

u32 HWID_parseQePdtType(ZelHwidRecord &record)
{
    const u32 type = typeOrError(kQeTypes, "QE", record.name);
    if (contains(kQeTypesWithVariantLast, type)) {
        record.variant = type == kQeTypeWithFixedVariant ? kQeFixedVariant : record.field21;
        record.field21 = kQeRewrittenField21;
    }
    return type;
}

}  // namespace

u32 HWID_parsePdtType(ZelHwidRecord &record)
{
    switch (record.productLine) {
    case ZEL_PRDT_LINE_OMU:
        return HWID_parseOmuPdtType(record.name);
    case ZEL_PRDT_LINE_ELU:
        return HWID_parseEluPdtType(record.name);
    case ZEL_PRDT_LINE_JY:
        return HWID_parseJyPdtType(record.name);
    case ZEL_PRDT_LINE_QE:
        return HWID_parseQePdtType(record);
    case ZEL_PRDT_LINE_QW:
        return HWID_parseQwPdtType(record.name);
    case ZEL_PRDT_LINE_MO:
        return HWID_parseMoPdtType(record.name);
    case ZEL_PRDT_LINE_YRM:
        return HWID_parseYrmPdtType(record.name);
    case ZEL_PRDT_LINE_XJ:
        return HWID_parseXjPdtType(record.name);
    case ZEL_PRDT_LINE_RZ:
        return HWID_parseRzPdtType(record.name);
    default:
        ZEL_ERROR("nPrdtLineId %x wrong !", record.productLine);
        return kNoType;
    }
}

u32 HWID_parseJyBaseData(const char *name)
{
    const u32 outCameraType = lookUp(kCameraModules, name).value_or(0);
    ZEL_INFO("HWID_parseJyBaseData outCameraType:0x%x", outCameraType);
    return outCameraType;
}

}  // namespace zel
