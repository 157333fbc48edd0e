// The mirror: one image in reserved memory, which all mirrored SRAM files share.
#pragma once

#include "board/sram/zel_sramImage.h"
#include "lib/handle.h"

namespace zel {

struct SharedMirror;
void SRAM_leaveMirror(SharedMirror *mirror);

// One SRAM file's share in the mirror. Positions count from the start of the image.
class SramMirror : public Handle<SharedMirror, SRAM_leaveMirror> {
public:
    // Fails when the image does not fit the region, or when the mirror is in use with another layout.
    [[nodiscard]] bool join(const SramLayout &layout);

    // A sound mirror is at least as new as the files, and stays; any other takes `image`. Overwrites `scratch`.
    void loadUnlessSound(Bytes image, MutableBytes scratch) const;

    void read(u32 position, MutableBytes to) const;
    // Stores that range of `image` and renews the CRC. Afterwards all of `image` equals the mirror.
    void merge(MutableBytes image, u32 position, u32 length) const;
};

// The region stays mapped while files come and go, until this is called. From then on it goes with its last user:
// the clock chips release their files after the store has stopped.
void SRAM_unmapMirrorWhenUnused();

}  // namespace zel
