// Keeps the configuration of the video inputs, and hands it to applications and to other modules.
#include <zel/hwid_device.h>

#include "core/cfg/zel_binVideoCfg.h"
#include "core/hwid/hwid_internal.h"
#include "core/hwid/hwid_video.h"
#include "lib/list.h"
#include "lib/memory.h"
#include "lib/module_state.h"

namespace zel {
namespace {

// Fixed once it is loaded, but for single values in the capability blocks, so it has no lock.
using VideoIn = ModuleState<Buffer<VinChannel>>;
constinit VideoIn gVideoIn;

// Null for a channel that the product lacks, and for all of them when no file was usable.
VinChannel *channelOf(const VideoIn::Use &channels, u32 number)
{
    return channels && number < channels->size() ? &(*channels)[number] : nullptr;
}

bool copyLight(const VinLight &light, const IoctlArg &to)
{
    ZelLightCaps request{};
    if (!to.read(request))
        return false;
    if (request.lightTypeComplexDetail && to.at(request.lightTypeComplexDetail).reply(light.detail) != 0)
        return false;
    if (request.pExtra && to.at(request.pExtra).reply(light.extra) != 0)
        return false;
    return to.reply(light.values) == 0;
}

// The caller's room follows from the count in the entry, so that limits the copy as well as the number loaded.
bool copySplices(const VinFormatTable &table, u32 format, const IoctlArg &to)
{
    const std::span splices = atMost(table.splices[format], table.entries[format].spliceCount);
    return to.address().isNull() || splices.empty() ||
           to.writeBytes({reinterpret_cast<const u8 *>(splices.data()), splices.size_bytes()});
}

bool copyAllSplices(const ZelSpliceRequest &request, const IoctlArg &buffers, Site site = {})
{
    const auto channels = gVideoIn.use();
    const VinChannel *channel = channelOf(channels, request.channel);
    if (!channel) {
        ZEL_ERROR_AT(site, "pFreeSplice videoChannel is to big");
        return false;
    }

    const u32 formatCount = std::min<u32>(channel->caps.formatCount, ZEL_VIN_MAX_FORMATS);
    for (u32 i = 0; i < formatCount; ++i) {
        if (!copySplices(channel->formatsP, i, buffers.at(request.spliceP[i])) ||
            !copySplices(channel->formatsN, i, buffers.at(request.spliceN[i])))
            return false;
    }
    return true;
}

}  // namespace

void HWID_vinCfgInit()
{
    const u32 count = gHwidObj.hwid.videoChannelNum;
    if (count == 0) {
        ZEL_INFO("get videoChannelNum 0");
        return;
    }

    auto channels = gVideoIn.start();
    if (!channels->allocate(count)) {
        ZEL_ERROR("JOQ_memCalloc error");
        return;
    }
    if (ZEL_binVideoInCfgInit(channels->span()) == 0)
        channels.commit();
}

void HWID_vinCfgExit() { gVideoIn.reset(); }

int HWID_vinGetVinCfg(ZelVinChnCfg &request, u32 channel)
{
    if (channel >= gHwidObj.hwid.videoChannelNum)
        return ZEL_FAIL("videoChannelNum is to big");
    const auto channels = gVideoIn.use();
    const VinChannel *source = channelOf(channels, channel);
    if (!source)
        return ZEL_FAIL("pVinCfg is NULL");

    const struct {
        const char *name;
        ZelUserAddress address;
        Bytes bytes;
    } blocks[] = {
        {"pVideoinCaps", request.pVideoinCaps, bytesOf(source->caps)},
        {"pVideoinCapsEx", request.pVideoinCapsEx, bytesOf(source->capsEx)},
        {"tabFormatP", request.tabFormatP, bytesOf(source->formatsP.entries)},
        {"tabFormatN", request.tabFormatN, bytesOf(source->formatsN.entries)},
        {"pFishEyeCaps", request.pFishEyeCaps, bytesOf(source->fishEye)},
        {"pConfilctCfg", request.pConfilctCfg, bytesOf(source->conflict)},
        {"pDynamicCaps", request.pDynamicCaps, bytesOf(source->dynamic)},
    };
    for (const auto &block : blocks) {
        if (!block.address)
            return ZEL_FAIL("para: %s is NULL", block.name);
    }

    std::ranges::copy(source->words4, request.words4);
    request.word10 = source->word10;
    std::ranges::copy(source->words14, request.words14);

    for (const auto &block : blocks) {
        if (!IoctlArg(UserPtr(block.address), kHwidBufferErrors).writeBytes(block.bytes))
            return -1;
    }
    return copyLight(source->light, IoctlArg(UserPtr(request.pLightCaps), kHwidBufferErrors)) ? 0 : -1;
}

int HWID_vinGetFreeSplice(UserPtr argument)
{
    ZelSpliceRequest request;
    if (!IoctlArg(argument, kHwidCopyErrors).read(request))
        return -1;
    if (!copyAllSplices(request, IoctlArg(argument, kHwidBufferErrors)))
        return ZEL_FAIL("HWID_vinGetFreeSplice failed !");
    return 0;
}

// ---- Exported ----

extern "C" int ZEL_vinGetVinCapsCfg(ZelVinCaps **ppVideoinCaps, u32 channel)
{
    if (!ppVideoinCaps)
        return ZEL_FAIL("ppVideoinCaps is NULL");
    VinChannel *found = channelOf(gVideoIn.use(), channel);
    if (!found)
        return ZEL_FAIL("videoChannelNum[%d] pVideoinCaps is NULL", channel);
    *ppVideoinCaps = &found->caps;
    return 0;
}

extern "C" int ZEL_vinGetVinCapsExCfg(ZelVinCapsEx **ppVideoinCapsEx, u32 channel)
{
    if (!ppVideoinCapsEx)
        return ZEL_FAIL("ppVideoinCapsEx is NULL");
    VinChannel *found = channelOf(gVideoIn.use(), channel);
    if (!found)
        return ZEL_FAIL("videoChannelNum[%d] pVideoinCapsEx is NULL", channel);
    *ppVideoinCapsEx = &found->capsEx;
    return 0;
}

extern "C" int ZEL_hwidForceDwdr()
{
    const auto channels = gVideoIn.use();
    VinChannel *first = channelOf(channels, 0);
    if (first && first->caps.wideDynamicRange == ZEL_WDR_TRUE) {
        first->caps.wideDynamicRange = ZEL_WDR_DIGITAL;
        ZEL_INFO("ZEL_hwidForceDwdr wideDynamicRange = 1!");
    }
    return 0;
}

}  // namespace zel
