// The chief file and its backup: opening them, repairing one from the other, and writing both.
#pragma once

#include <zel/sram_file.h>

#include <string_view>

#include "lib/file.h"
#include "lib/log.h"
#include "lib/memory.h"

namespace zel {

class SramPaths {
public:
    // Nothing when the path is too long.
    static std::optional<SramPaths> of(const char *chief);

    [[nodiscard]] const char *chief() const { return chief_; }
    [[nodiscard]] const char *backup() const { return backup_.data(); }

private:
    static constexpr std::string_view kBackupSuffix = "BackUp";

    const char *chief_ = nullptr;
    std::array<char, ZEL_SRAM_PATH_SIZE + kBackupSuffix.size()> backup_{};
};

struct SramPair {
    struct Side {
        File file;
        Buffer<> image;  // room for one image
    };

    Side chief;
    Side backup;
};

// Opens both files as they are, and creates those that are missing.
[[nodiscard]] bool SRAM_checkOpen(SramPair &pair, const SramPaths &paths);

// Each rewrites a damaged file from the other, or clears both, and leaves the chief file's content in chief.image.
// For the first a file of another length is damaged; the second cuts it or extends it with zeros.
[[nodiscard]] bool SRAM_fileSyn(const SramPair &pair, const SramPaths &paths);
[[nodiscard]] bool SRAM_fileResize(const SramPair &pair, const SramPaths &paths);

// Reads the chief file into chief.image; or the backup, when only that is sound. Repairs nothing.
[[nodiscard]] bool SRAM_readChief(const SramPair &pair, Site site = {});
// Writes chief.image to both files. The backup is not touched until the chief is safe, so one is always whole.
[[nodiscard]] bool SRAM_writeBoth(const SramPair &pair, Site site = {});

}  // namespace zel
