// The mirror: one image in reserved memory, which all mirrored SRAM files share.
#include "board/sram/zel_sramMirror.h"

#include "board/sram/zel_sramRegion.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/sync.h"

namespace zel {

struct SharedMirror {
    SramRegion region;
    Mutex mutex;  // guards the image, since each file's own mutex keeps out only that file's callers
    u32 users = 0;
    SramLayout layout;  // of all the users
};

namespace {

constexpr u32 kImagePosition = 512;  // in the region

// Guards the two below, and the mirror's users and layout. The clock chips come here before ZEL_sramFileInit().
constinit StaticMutex gUsersMutex{"sram mirror users"};
constinit ModuleState<SharedMirror> gMirror;
constinit bool gUnloading = false;

int SRAM_DDRInit()
{
    auto mirror = gMirror.start();
    if (!mirror->mutex.create())
        return ZEL_FAIL("Create sramFile mutex failed !");
    return mirror->region.map() ? mirror.commit() : -1;
}

void unmapIfDone()
{
    if (gUnloading && gMirror && gMirror->users == 0)
        gMirror.reset();
}

}  // namespace

bool SramMirror::join(const SramLayout &layout)
{
    SharedMirror **share = slot();
    const Lock lock(gUsersMutex);
    if (!gMirror && SRAM_DDRInit() != 0)
        return false;

    if (u64{kImagePosition} + layout.totalLength > gMirror->region.size()) {
        ZEL_ERROR("An image of %u bytes does not fit the reserved memory", layout.totalLength);
        return false;
    }
    if (gMirror->users > 0 && layout != gMirror->layout) {
        ZEL_ERROR("The mirror is in use for an image of %u bytes with a header of %u", gMirror->layout.totalLength,
                  gMirror->layout.headerLength);
        return false;
    }
    gMirror->layout = layout;
    ++gMirror->users;
    *share = &*gMirror;
    return true;
}

void SramMirror::loadUnlessSound(Bytes image, MutableBytes scratch) const
{
    const Lock lock(get()->mutex);
    get()->region.read(kImagePosition, scratch);
    if (SRAM_isSealed(scratch))
        return;
    ZEL_INFO("DDRdata crc incorrect, Load from sramFile");
    get()->region.write(kImagePosition, image);
}

void SramMirror::read(u32 position, MutableBytes to) const
{
    const Lock lock(get()->mutex);
    get()->region.read(kImagePosition + position, to);
}

void SramMirror::merge(MutableBytes image, u32 position, u32 length) const
{
    const Lock lock(get()->mutex);
    const SramRegion &region = get()->region;
    region.write(kImagePosition + position, image.subspan(position, length));
    region.read(kImagePosition, image);
    SRAM_seal(image);
    region.write(kImagePosition, image.first(SramLayout::kCrcLength));
}

void SRAM_leaveMirror(SharedMirror *mirror)
{
    const Lock lock(gUsersMutex);
    --mirror->users;
    unmapIfDone();
}

void SRAM_unmapMirrorWhenUnused()
{
    const Lock lock(gUsersMutex);
    gUnloading = true;
    unmapIfDone();
}

}  // namespace zel
