// videoOut.bin: the capabilities and modes of the video output.
#include "core/cfg/cfg_file.h"
#include "core/cfg/cfg_reader.h"
#include "core/cfg/zel_binVideoCfg.h"

namespace zel {
namespace {

constexpr const char *kPath = "/var/custom/zelConfig/videoOut.bin";

bool ZEL_binVideoOutCfgLoad(Bytes bytes, VideoOut &output)
{
    ByteReader file(bytes);
    const CfgCursor reader(file);

    u32 capsCount = 0;
    if (!reader.read(output.word0) || !reader.read(capsCount) ||
        !reader.readFirst(capsCount, std::span(&output.caps, 1)))
        return false;
    if (capsCount > 1)
        ZEL_WARN("pVideoOutCaps ptrCnt = %d > 1.", capsCount);

    u32 modeCount = 0;
    return reader.read(modeCount) &&
           reader.holdsEnd(u64{modeCount} * sizeof(ZelVoutMode) + sizeof(output.words3) +
                           sizeof(ZelVoutCfg::reserved)) &&
           reader.readFirst(modeCount, std::span(&output.mode, 1)) && reader.read(output.words3);
}

int ZEL_binVideoOutCallBack(const YATRUN_Buffer *buffer, const YATRUN_User *user)
{
    auto *output = parserContext<VideoOut>(buffer, user);
    return output && ZEL_binVideoOutCfgLoad({buffer->data, buffer->length}, *output) ? 0 : -1;
}

}  // namespace

int ZEL_binVideoOutCfgInit(VideoOut &output)
{
    return loadCfgFile(YATRUN_VIDEO_OUT, kPath, ZEL_binVideoOutCallBack, {.context = &output});
}

}  // namespace zel
