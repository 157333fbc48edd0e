// The chief file and its backup: opening them, repairing one from the other, and writing both.
#include "board/sram/zel_sramPair.h"

#include <algorithm>
#include <cstring>

#include "board/sram/zel_sramImage.h"
#include "lib/text.h"

namespace zel {
namespace {

// What a file holds: a sound image, or no bytes when it is damaged. Nothing at all when it could not be read, which
// says nothing about its content and so must not lead to a repair.
using Finding = std::optional<Bytes>;

Finding examine(const File &file, MutableBytes image, Site site)
{
    if (!SRAM_readFile(file, image)) {
        ZEL_ERROR_AT(site, "SRAM_readFile failed!");
        return std::nullopt;
    }
    return SRAM_isSealed(image) ? image : Bytes{};
}

Finding examineExactLength(const SramPair::Side &side, Site site = {})
{
    if (SRAM_getFileLen(side.file) != side.image.size())
        return Bytes{};
    return examine(side.file, side.image.span(), site);
}

Finding examineAnyLength(const File &file, Buffer<> &content, Site site = {})
{
    const u32 length = SRAM_getFileLen(file);
    if (length == 0)
        return Bytes{};
    if (!content.allocate(length)) {
        ZEL_ERROR_AT(site, "JOQ_memCalloc:  %#x", length);
        return std::nullopt;
    }
    return examine(file, content.span(), site);
}

Finding restore(const File &file, Bytes image, const char *fromPath, const char *toPath, Site site)
{
    if (!SRAM_writeFile(file, image)) {
        ZEL_ERROR_AT(site, "SRAM_writeFile failed!");
        return std::nullopt;
    }
    ZEL_INFO("Copy %s To %s OK!", fromPath, toPath);
    return image;
}

// The CRC is cleared too, so the files count as damaged until the first write.
Finding clear(const SramPair &pair, Site site)
{
    const MutableBytes zeros = pair.chief.image.span();
    std::fill(zeros.begin(), zeros.end(), 0);
    if (!SRAM_writeFile(pair.chief.file, zeros) || !SRAM_writeFile(pair.backup.file, zeros)) {
        ZEL_ERROR_AT(site, " Clear Chief and Backup Filefailed!");
        return std::nullopt;
    }
    return zeros;
}

// Returns what the chief file holds afterwards.
Finding reconcile(const SramPair &pair, const SramPaths &paths, Finding chief, Finding backup, Site site = {})
{
    if (!chief || !backup)
        return std::nullopt;
    if (chief->empty() && backup->empty()) {
        ZEL_WARN_AT(site, "Both of Chief and Backup File have been destoryed!");
        return clear(pair, site);
    }
    if (backup->empty())
        return restore(pair.backup.file, *chief, paths.chief(), paths.backup(), site);
    if (chief->empty())
        return restore(pair.chief.file, *backup, paths.backup(), paths.chief(), site);

    // They differ after an update that stopped between the two; the chief is then the newer.
    ZEL_INFO("Both of Chief and Backup File CRC check OK!");
    return chief;
}

// Cuts the content or extends it with zeros. It may be the image itself.
void fitInto(MutableBytes image, Bytes content)
{
    const u32 kept = std::min(image.size(), content.size());
    std::memmove(image.data(), content.data(), kept);
    std::fill(image.begin() + kept, image.end(), 0);
}

bool openOrCreate(File &file, const char *path, Site site = {})
{
    if (file.open(path, JOQ_FILE_UPDATE))
        return true;
    ZEL_ERROR_AT(site, "JOQ_fileOpen: %s failed!", path);
    return false;
}

}  // namespace

std::optional<SramPaths> SramPaths::of(const char *chief)
{
    const std::string_view name(chief);
    if (name.size() >= ZEL_SRAM_PATH_SIZE)
        return std::nullopt;

    SramPaths paths;
    paths.chief_ = chief;
    storeText(paths.backup_, name);
    storeText(std::span(paths.backup_).subspan(name.size()), kBackupSuffix);
    return paths;
}

bool SRAM_checkOpen(SramPair &pair, const SramPaths &paths)
{
    return openOrCreate(pair.chief.file, paths.chief()) && openOrCreate(pair.backup.file, paths.backup());
}

bool SRAM_fileSyn(const SramPair &pair, const SramPaths &paths)
{
    const Finding chief = examineExactLength(pair.chief);
    const Finding backup = examineExactLength(pair.backup);
    const Finding content = reconcile(pair, paths, chief, backup);
    if (content)
        fitInto(pair.chief.image.span(), *content);
    return content.has_value();
}

bool SRAM_fileResize(const SramPair &pair, const SramPaths &paths)
{
    ZEL_INFO("SRAM_FILE_UPDATE");
    Buffer chiefContent;
    Buffer backupContent;
    const Finding chief = examineAnyLength(pair.chief.file, chiefContent);
    const Finding backup = examineAnyLength(pair.backup.file, backupContent);
    const Finding content = reconcile(pair, paths, chief, backup);
    if (!content)
        return false;

    const MutableBytes image = pair.chief.image.span();
    ZEL_INFO("%s", image.size() >= content->size() ? "pObj->totalLen >= len" : "pObj->totalLen < len");
    fitInto(image, *content);
    if (image.size() == content->size())
        return true;

    ZEL_INFO("pObj->totalLen != len");
    SRAM_seal(image);
    return SRAM_writeBoth(pair);
}

bool SRAM_readChief(const SramPair &pair, Site site)
{
    const MutableBytes image = pair.chief.image.span();
    const bool read = SRAM_readFile(pair.chief.file, image);
    if (read && SRAM_isSealed(image))
        return true;

    // A failed write leaves the chief torn. The next write would seal that, and put it over the only sound copy.
    if (const Finding backup = examineExactLength(pair.backup, site); backup && !backup->empty()) {
        ZEL_WARN_AT(site, "The chief file is damaged; using its backup");
        fitInto(image, *backup);
        return true;
    }

    if (!read)
        ZEL_ERROR_AT(site, "SRAM_readFile failed!");
    return read;  // cleared files have no CRC until their first write
}

bool SRAM_writeBoth(const SramPair &pair, Site site)
{
    if (!SRAM_writeFile(pair.chief.file, pair.chief.image.span())) {
        ZEL_ERROR_AT(site, "SRAM_writeFile: write chief failed!");
        return false;
    }
    if (!SRAM_writeFile(pair.backup.file, pair.chief.image.span())) {
        ZEL_ERROR_AT(site, "SRAM_writeFile: write bak failed!");
        return false;
    }
    return true;
}

}  // namespace zel
