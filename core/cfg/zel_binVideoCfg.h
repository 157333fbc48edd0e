// The files that describe the video inputs and the video output. docs/interfaces/video.md has their format.
#pragma once

#include <zel/video.h>

#include "lib/arena.h"

namespace zel {

// The entries go to applications whole, so the splice records are kept beside them and no entry holds an address.
struct VinFormatTable {
    std::array<ZelVinFormat, ZEL_VIN_MAX_FORMATS> entries;
    std::array<std::span<const ZelVinSplice>, ZEL_VIN_MAX_FORMATS> splices;
};

struct VinLight {
    ZelLightValues values;
    ZelLightDetail detail;
    ZelLightExtra extra;  // no file fills it
};

// What a ZelVinChnCfg and its blocks are filled from. Whatever the file leaves out is 0.
struct VinChannel {
    Arena memory;  // holds the splice records
    ZelVinCaps caps;
    ZelVinCapsEx capsEx;
    VinFormatTable formatsP;
    VinFormatTable formatsN;
    ZelFishEyeCaps fishEye;
    ZelConflictCfg conflict;
    std::array<ZelDynamicCaps, ZEL_VIN_MAX_DYNAMIC_CAPS> dynamic;
    VinLight light;
    decltype(ZelVinChnCfg::words4) words4;
    u32 word10;
    decltype(ZelVinChnCfg::words14) words14;
};

// Likewise for a ZelVoutCfg.
struct VideoOut {
    ZelVoutCaps caps;
    ZelVoutMode mode;
    u32 word0;
    decltype(ZelVoutCfg::words3) words3;
};

// Both take zeroed records, and leave them partly filled when they fail. There is at least one channel.
int ZEL_binVideoInCfgInit(std::span<VinChannel> channels);
int ZEL_binVideoOutCfgInit(VideoOut &output);

}  // namespace zel
