// For tests of the video configuration: its files put together by hand, and an application that asks for it.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

inline const std::string kVideoInFile = "/var/custom/zelConfig/videoIn.bin";
inline const std::string kMultiVideoInFile = "/var/custom/zelConfig/multiVideoIn.bin";
inline const std::string kVideoOutFile = "/var/custom/zelConfig/videoOut.bin";

// A count, and that many elements.
inline Bytes counted(const Bytes &elements, u32 elementSize) { return le32(elements.size() / elementSize) + elements; }

// One video input. What a file does not load is 0xff.
struct VideoInBlock {
    [[nodiscard]] Bytes bytes() const
    {
        return counted(caps, 128) + formatsP + formatsN + counted(capsEx, 1024) + words4 + counted(fishEye, 128) +
               word10 + counted(conflict, 32) + counted(dynamic, 64) + light + words14 + Bytes(48, 0xFF);
    }

    static Bytes format(const Bytes &head, u32 subAreas, const Bytes &middle, const Bytes &splices)
    {
        return head + counted(Bytes(16 * subAreas, 0xFF), 16) + middle + counted(splices, 128) + Bytes(64, 0xFF);
    }

    Bytes caps, formatsP = le32(0), formatsN = le32(0), capsEx, words4 = Bytes(20), fishEye, word10 = le32(0);
    Bytes conflict, dynamic, light = le32(0), words14 = Bytes(24);
};

}  // namespace rig
