// An SRAM file: a pair of flash files and, in some modes, a share in the mirror.
#include "board/sram/zel_sramFile.h"

#include <algorithm>

#include "board/sram/zel_sramImage.h"
#include "board/sram/zel_sramMirror.h"
#include "board/sram/zel_sramPair.h"
#include "lib/log.h"
#include "lib/memory.h"
#include "lib/sync.h"

namespace zel {

struct SramFileObj {
    SramMode mode;
    SramLayout layout;
    u32 flushInterval;
    Mutex mutex;                   // guards all below; taken before the mirror's
    std::optional<u64> lastFlush;  // in ticks
    SramMirror mirror;             // empty in the modes that have none
    SramPair pair;
};

namespace {

using Side = SramPair::Side;

SramFileObj *objectOf(const SramFile &file, Site site = {})
{
    if (!file)
        ZEL_ERROR_AT(site, "pObj is NULL");
    return file.get();
}

// ---- Creating ----

bool allocateParts(SramFileObj &object, Site site = {})
{
    if (!object.pair.chief.image.allocate(object.layout.totalLength)) {
        ZEL_ERROR_AT(site, "malloc pSramBuf failed");
        return false;
    }
    if (!object.pair.backup.image.allocate(object.layout.totalLength)) {
        ZEL_ERROR_AT(site, "malloc pSramBufBackup failed");
        return false;
    }
    if (!object.mutex.create()) {
        ZEL_ERROR_AT(site, "Create sramFile mutex failed !");
        return false;
    }
    return true;
}

bool synchronise(const SramFileObj &object, const SramPaths &paths)
{
    if (object.mode == SramMode::Unsynchronised)
        return true;
    return object.mode == SramMode::Resize ? SRAM_fileResize(object.pair, paths) : SRAM_fileSyn(object.pair, paths);
}

bool openStorage(SramFileObj &object, const SramPaths &paths, Site site = {})
{
    // The mirror comes first: a layout that it refuses must not have cleared the files already.
    const bool mirrored = object.mode == SramMode::Mirror || object.mode == SramMode::Unsynchronised;
    if (mirrored && !object.mirror.join(object.layout)) {
        ZEL_WARN_AT(site, "SRAM_DDRInit failed!");
        return false;
    }
    if (!SRAM_checkOpen(object.pair, paths) || !synchronise(object, paths)) {
        ZEL_WARN_AT(site, "SRAM_fileSyn failed!");
        return false;
    }
    if (mirrored)
        object.mirror.loadUnlessSound(object.pair.chief.image.span(), object.pair.backup.image.span());
    return true;
}

// ---- Reading and writing. The caller's bytes, in kernel or user memory, pass through the chief image. ----

bool givesAccessToData(const SramFileObj &object, Site site)
{
    if (object.mode != SramMode::Unsynchronised)
        return true;
    ZEL_ERROR_AT(site, "Not support this mode: %d", static_cast<int>(object.mode));
    return false;
}

// Whether a write to the mirror goes on to flash; if so, the interval starts anew.
bool claimFlush(SramFileObj &object, u32 offset)
{
    const u64 now = JOQ_getOsTicks();
    if (offset == ZEL_SRAM_RATE_LIMITED_OFFSET && object.lastFlush && now - *object.lastFlush < object.flushInterval)
        return false;
    object.lastFlush = now;
    return true;
}

// `bool deliver(Bytes)` hands the data to the caller.
int readData(const SramFile &file, u32 offset, u32 length, auto deliver, Site site = {})
{
    const SramFileObj *object = objectOf(file, site);
    if (!object)
        return -1;
    if (!object->layout.holdsData(offset, length))
        return ZEL_FAIL_AT(site, "offset %d or len %d invalid, pObj->totalLen = %d", offset, length,
                           object->layout.totalLength);
    if (!givesAccessToData(*object, site))
        return -1;

    const Lock lock(object->mutex);
    const u32 position = object->layout.dataPosition() + offset;
    const MutableBytes data = object->pair.chief.image.span().subspan(position, length);
    if (object->mirror)
        object->mirror.read(position, data);
    else if (!SRAM_readChief(object->pair, site))
        return -1;

    if (!deliver(data))
        return ZEL_FAIL_AT(site, "JOQ_memCopyToUser failed !");
    return 0;
}

// `bool fetch(MutableBytes)` gets the data from the caller.
int writeData(const SramFile &file, u32 offset, u32 length, auto fetch, Site site = {})
{
    SramFileObj *object = objectOf(file, site);
    if (!object)
        return -1;
    if (!object->layout.holdsData(offset, length))
        return ZEL_FAIL_AT(site, "offset %d or len %d invalid", offset, length);
    if (!givesAccessToData(*object, site))
        return -1;

    const Lock lock(object->mutex);
    const u32 position = object->layout.dataPosition() + offset;
    const MutableBytes image = object->pair.chief.image.span();
    if (!object->mirror && !SRAM_readChief(object->pair, site))
        return -1;
    if (!fetch(image.subspan(position, length)))
        return ZEL_FAIL_AT(site, "JOQ_memCopyFromUser failed!");

    if (object->mirror) {
        object->mirror.merge(image, position, length);
        if (!claimFlush(*object, offset))
            return 0;
    } else {
        SRAM_seal(image);
    }
    return SRAM_writeBoth(object->pair, site) ? 0 : -1;
}

// ---- Checking and copying ----

// One of the two files of an object.
struct Place {
    const SramFileObj &object;
    const Side &side;
};

Place chiefOf(const SramFileObj &object) { return {object, object.pair.chief}; }

Place backupOf(const SramFileObj &object) { return {object, object.pair.backup}; }

// The length of a file whose CRC holds over that length. 0 for any other, and for one longer than an image.
u32 soundLength(Place place)
{
    const Lock lock(place.object.mutex);
    const u32 length = SRAM_getFileLen(place.side.file);
    if (length > place.side.image.size())
        return 0;
    const MutableBytes content = place.side.image.first(length);
    return SRAM_readFile(place.side.file, content) && SRAM_isSealed(content) ? length : 0;
}

// Fills as much of `image` as the file has bytes for.
bool readUpTo(Place place, MutableBytes image)
{
    const Lock lock(place.object.mutex);
    return SRAM_readFile(place.side.file, image.first(std::min(SRAM_getFileLen(place.side.file), image.size())));
}

// Extends a short source with zeros and renews the CRC. The two mutexes are never held together.
int SRAM_fileCopy(Place destination, Place source)
{
    Buffer image;
    if (!image.allocate(destination.object.layout.totalLength))
        return ZEL_FAIL("JOQ_memCalloc:  %#x", destination.object.layout.totalLength);
    if (!readUpTo(source, image.span()))
        return ZEL_FAIL("SRAM_readFile failed!");
    SRAM_seal(image.span());

    const Lock lock(destination.object.mutex);
    if (!SRAM_writeFile(destination.side.file, image.span()))
        return ZEL_FAIL("SRAM_writeFile: failed!");
    return 0;
}

}  // namespace

int ZEL_sramCreate(const SramFileSettings &settings, SramFile &file)
{
    file.release();
    if (settings.mode > SramMode::Resize)
        return ZEL_FAIL("not support this mode: %d", static_cast<int>(settings.mode));
    const std::optional<SramLayout> layout = SramLayout::of(settings.headerLength, settings.dataLength);
    if (!layout)
        return ZEL_FAIL("A header of %u bytes and data of %u are too long", settings.headerLength, settings.dataLength);
    const std::optional<SramPaths> paths = SramPaths::of(settings.path);
    if (!paths)
        return ZEL_FAIL("sramFileName too long !!");

    Box<SramFileObj> object;
    if (!object.create(settings.mode, *layout, settings.flushInterval))
        return ZEL_FAIL("alloc failed");
    if (!allocateParts(*object) || !openStorage(*object, *paths))
        return -1;
    *file.slot() = object.detach();
    return 0;
}

void ZEL_sramDelete(SramFileObj *object) { destroyAndFree(object); }

int ZEL_sramRead(const SramFile &file, u32 offset, MutableBytes to)
{
    return readData(file, offset, to.size(), [to](Bytes data) {
        std::copy(data.begin(), data.end(), to.begin());
        return true;
    });
}

int ZEL_sramRead(const SramFile &file, u32 offset, UserPtr to, u32 length)
{
    return readData(file, offset, length, [to](Bytes data) { return to.writeBytes(data); });
}

int ZEL_sramWrite(const SramFile &file, u32 offset, Bytes from)
{
    return writeData(file, offset, from.size(), [from](MutableBytes data) {
        std::copy(from.begin(), from.end(), data.begin());
        return true;
    });
}

int ZEL_sramWrite(const SramFile &file, u32 offset, UserPtr from, u32 length)
{
    return writeData(file, offset, length, [from](MutableBytes data) { return from.readBytes(data); });
}

int ZEL_sramWriteFlag(const SramFile &file, u32 index, u8 value)
{
    const SramFileObj *object = objectOf(file);
    if (!object)
        return -1;
    if (index >= object->layout.headerLength)
        return ZEL_FAIL("Flag %u is outside the header of %u bytes", index, object->layout.headerLength);

    // The files are rebuilt from the chief file: what only the mirror holds waits for its flush.
    const Lock lock(object->mutex);
    const u32 position = SramLayout::kCrcLength + index;
    const MutableBytes image = object->pair.chief.image.span();
    if (!SRAM_readChief(object->pair))
        return -1;
    image[position] = value;
    SRAM_seal(image);
    if (!SRAM_writeBoth(object->pair))
        return -1;
    if (object->mirror)
        object->mirror.merge(image, position, sizeof(value));
    return 0;
}

int ZEL_sramCopyFile(const SramFile &destination, const SramFile &source)
{
    const SramFileObj *to = objectOf(destination);
    const SramFileObj *from = objectOf(source);
    if (!to || !from)
        return -1;

    const int chiefResult = SRAM_fileCopy(chiefOf(*to), chiefOf(*from));
    const int backupResult = SRAM_fileCopy(backupOf(*to), chiefOf(*from));
    return chiefResult | backupResult;
}

int ZEL_sramCheckFile(const SramFile &file, SramHealth &health)
{
    const SramFileObj *object = objectOf(file);
    if (!object)
        return -1;

    const Place chief = chiefOf(*object);
    const Place backup = backupOf(*object);
    const u32 chiefLength = soundLength(chief);
    const u32 backupLength = soundLength(backup);
    if (chiefLength == 0 && backupLength == 0) {
        ZEL_INFO("Chief and Backup File have been destoryed!");
        health = SramHealth::BothDamaged;
        return 0;
    }

    // A damaged file is restored before a short one is extended, so that the only sound file is never the one written.
    health = SramHealth::Usable;
    int result = 0;
    if (chiefLength == 0)
        result |= SRAM_fileCopy(chief, backup);
    if (backupLength == 0)
        result |= SRAM_fileCopy(backup, chief);
    if (chiefLength != 0 && chiefLength < object->layout.totalLength)
        result |= SRAM_fileCopy(chief, chief);
    if (backupLength != 0 && backupLength < object->layout.totalLength)
        result |= SRAM_fileCopy(backup, backup);
    return result;
}

}  // namespace zel
