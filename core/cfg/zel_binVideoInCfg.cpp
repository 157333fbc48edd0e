// videoIn.bin and multiVideoIn.bin: a block for one video input, or a header and a block for each.
#include <memory>

#include "core/cfg/cfg_file.h"
#include "core/cfg/cfg_reader.h"
#include "core/cfg/zel_binVideoCfg.h"
#include "lib/list.h"

namespace zel {
namespace {

constexpr const char *kSinglePath = "/var/custom/zelConfig/videoIn.bin";
constexpr const char *kMultiPath = "/var/custom/zelConfig/multiVideoIn.bin";

constexpr u32 kSubAreaSize = 16;
constexpr u32 kLightTailSize = sizeof(ZelLightCaps) - offsetof(ZelLightCaps, reserved0);

struct MultiHeader {
    u32 blockCount;
    u32 reserved[3];
};

using Channels = std::span<VinChannel>;

// A count and as many blocks, of which a channel has room for one.
bool readSingle(const CfgCursor &reader, Record auto &block, const char *name)
{
    u32 count = 0;
    if (!reader.read(count) || !reader.readFirst(count, std::span(&block, 1)))
        return false;
    if (count > 1)
        ZEL_WARN_AT(reader.site(), "%s ptrCnt = %d > 1.", name, count);
    return true;
}

bool readDynamicCaps(const CfgCursor &reader, std::span<ZelDynamicCaps> elements)
{
    u32 count = 0;
    if (!reader.read(count) || !reader.readFirst(count, elements))
        return false;
    if (count > elements.size())
        ZEL_WARN_AT(reader.site(), "pDynamicCaps ptrCnt = %d > %d.", count, elements.size());
    return true;
}

bool readFormat(const CfgReader &reader, ZelVinFormat &format, std::span<const ZelVinSplice> &splices)
{
    u32 subAreaCount = 0;
    if (!reader.read(format.bytes0) || !reader.read(format.spliceCount) || !reader.read(subAreaCount) ||
        !reader.skip(u64{subAreaCount} * kSubAreaSize))
        return false;
    if (subAreaCount > 0)
        ZEL_WARN_AT(reader.site(), "p->subAreas is null!");

    u32 spliceCount = 0;
    ZelVinSplice *first = nullptr;
    if (!reader.read(format.bytes40) || !reader.read(spliceCount) ||
        !reader.readList(spliceCount, first, "alloc freeSplice failed!"))
        return false;
    splices = {first, spliceCount};
    return reader.skip(sizeof(format.reserved));
}

bool ZEL_binLoadVideoInFormat(ByteReader &file, Arena &memory, VinFormatTable &table, u32 count)
{
    if (count > ZEL_VIN_MAX_FORMATS) {
        ZEL_ERROR("formatCnt = %d > %d!", count, ZEL_VIN_MAX_FORMATS);
        return false;
    }
    const CfgReader reader(file, memory);
    for (u32 i = 0; i < count; ++i) {
        if (!readFormat(reader, table.entries[i], table.splices[i]))
            return false;
    }
    return true;
}

bool readFormatTable(ByteReader &file, Arena &memory, VinFormatTable &table, const char *failure, Site site = {})
{
    u32 count = 0;
    if (!CfgCursor(file, site).read(count))
        return false;
    if (ZEL_binLoadVideoInFormat(file, memory, table, count))
        return true;
    ZEL_ERROR_AT(site, "%s", failure);
    return false;
}

bool ZEL_binLoadLightCaps(ByteReader &file, VinLight &light)
{
    const CfgCursor reader(file);
    u32 detailCount = 0;
    if (!reader.read(light.values) || !reader.read(detailCount) ||
        !reader.readFirst(detailCount, std::span(&light.detail, 1)))
        return false;
    if (detailCount > 1)
        ZEL_WARN("lightTypeComplexDetail cnt %d > 1", detailCount);
    std::ranges::fill(light.values.reserved, 0);
    return reader.skip(kLightTailSize);
}

// Unlike the other lists, this one is a single block long whatever its count says.
bool readLight(ByteReader &file, VinLight &light, Site site = {})
{
    u32 count = 0;
    if (!CfgCursor(file, site).read(count))
        return false;
    if (count > 1)
        ZEL_ERROR_AT(site, "pLightCaps ptrCnt = %d > 1.", count);
    if (count == 0 || ZEL_binLoadLightCaps(file, light))
        return true;
    ZEL_ERROR_AT(site, "binLoadLightCaps failed!");
    return false;
}

// Loads the channel block that the bytes start with, and gives its length.
std::optional<u32> ZEL_binVideoInCfgLoad(Bytes bytes, VinChannel &channel)
{
    constexpr u32 kUnusedSize = sizeof(ZelVinChnCfg::reserved);
    ByteReader file(bytes);
    const CfgCursor reader(file);

    // clang-format off
    const bool loaded =
        readSingle(reader, channel.caps, "pVideoinCaps") &&
        readFormatTable(file, channel.memory, channel.formatsP, "LoadVideoInFormatP failed!") &&
        readFormatTable(file, channel.memory, channel.formatsN, "LoadVideoInFormatN failed!") &&
        readSingle(reader, channel.capsEx, "pVideoinCapsEx") &&
        reader.read(channel.words4) &&
        readSingle(reader, channel.fishEye, "pFishEyeCaps") &&
        reader.read(channel.word10) &&
        readSingle(reader, channel.conflict, "pConfilctCfg") &&
        readDynamicCaps(reader, channel.dynamic) &&
        readLight(file, channel.light) &&
        reader.holdsEnd(sizeof(channel.words14) + kUnusedSize) &&
        reader.read(channel.words14) &&
        reader.skip(kUnusedSize);
    // clang-format on
    return loaded ? std::optional(file.position()) : std::nullopt;
}

int ZEL_binVideoInCallBack(const YATRUN_Buffer *buffer, const YATRUN_User *user)
{
    const auto *channels = parserContext<Channels>(buffer, user);
    return channels && ZEL_binVideoInCfgLoad({buffer->data, buffer->length}, channels->front()) ? 0 : -1;
}

int ZEL_binMultiVideoInCallBack(const YATRUN_Buffer *buffer, const YATRUN_User *user)
{
    const auto *channels = parserContext<Channels>(buffer, user);
    if (!channels)
        return -1;

    const Bytes bytes(buffer->data, buffer->length);
    ByteReader file(bytes);
    MultiHeader header{};
    if (!CfgCursor(file).read(header))
        return -1;

    // Blocks for channels that the product lacks are not looked at.
    for (VinChannel &channel : atMost(*channels, header.blockCount)) {
        const std::optional<u32> length = ZEL_binVideoInCfgLoad(bytes.subspan(file.position()), channel);
        if (!length || !file.skip(*length))
            return -1;
    }
    return 0;
}

}  // namespace

int ZEL_binVideoInCfgInit(std::span<VinChannel> channels)
{
    const YATRUN_User user{.context = &channels};
    if (loadCfgFile(YATRUN_VIDEO_IN, kSinglePath, ZEL_binVideoInCallBack, user) == 0)
        return 0;

    // Nothing of a broken first file may show through the second.
    std::destroy_at(channels.data());
    std::construct_at(channels.data());
    return loadCfgFile(YATRUN_MULTI_VIDEO_IN, kMultiPath, ZEL_binMultiVideoInCallBack, user);
}

}  // namespace zel
