// Keeps the configuration of the video output, and hands it to applications.
#include <algorithm>

#include "core/cfg/zel_binVideoCfg.h"
#include "core/hwid/hwid_video.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constinit ModuleState<VideoOut> gVideoOut;

// A board without a video output answers too: with words of 0, and leaving the two buffers as they are.
int fillRequest(ZelVoutCfg &request, Site site = {})
{
    if (!request.pVideoOutCaps)
        return ZEL_FAIL_AT(site, "para: pVideoOutCaps is NULL");
    if (!request.pVoutMode)
        return ZEL_FAIL_AT(site, "para: pVoutMode is NULL");

    const auto output = gVideoOut.use();
    if (!output) {
        request.word0 = 0;
        std::ranges::fill(request.words3, 0);
        return 0;
    }

    request.word0 = output->word0;
    std::ranges::copy(output->words3, request.words3);
    const IoctlArg caps(UserPtr(request.pVideoOutCaps), kHwidBufferErrors, site);
    return caps.reply(output->caps) == 0 ? caps.at(request.pVoutMode).reply(output->mode) : -1;
}

}  // namespace

void HWID_voutCfgInit()
{
    auto output = gVideoOut.start();
    if (ZEL_binVideoOutCfgInit(*output) == 0)
        output.commit();
}

void HWID_voutCfgExit() { gVideoOut.reset(); }

int HWID_voutGetVoutCfg(UserPtr argument)
{
    const IoctlArg arg(argument, kHwidCopyErrors);
    ZelVoutCfg request;
    if (!arg.read(request))
        return -1;
    if (fillRequest(request) != 0)
        return ZEL_FAIL("Copy error !");
    return arg.reply(request);
}

}  // namespace zel
