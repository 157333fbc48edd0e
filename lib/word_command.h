// Proc commands that are a word followed by numbers, such as "erase 0x10000 4096".
#pragma once

#include "lib/command_line.h"
#include "lib/list.h"
#include "lib/log.h"

namespace zel {

class WordCommand {
public:
    static constexpr u32 kMaxWords = 10;  // further ones are ignored

    // The numbers take the prefixes of C, and end at the first word that is not wholly one.
    explicit WordCommand(CommandLine line);

    u32 operator[](u32 index) const { return numbers_[index]; }

    // The row of a table whose `name` is the command's word. Logs and gives null when there is none, or when the line
    // has fewer numbers than the row's `numberCount`.
    [[nodiscard]] auto *findIn(const auto &table, Site site = {}) const
    {
        auto *row =
            findEntry(table, [this](const auto &row) { return row.name == name_ && row.numberCount <= numberCount_; });
        if (!row)
            logInvalid(site);
        return row;
    }

private:
    void logInvalid(Site site) const;

    std::string_view name_;
    u32 wordCount_ = 0;
    u32 numberCount_ = 0;
    std::array<u32, kMaxWords - 1> numbers_{};
};

}  // namespace zel
