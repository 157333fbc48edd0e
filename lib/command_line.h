// Takes apart the one-line commands that are written to proc files.
#pragma once

#include "lib/text.h"

namespace zel {

// Reads from left to right. Each reader skips blanks first, and one that finds nothing takes nothing more.
class CommandLine {
public:
    explicit CommandLine(std::string_view text) : text_(text), rest_(text) {}

    [[nodiscard]] std::string_view text() const { return text_; }  // all of it, with its line end
    [[nodiscard]] std::string_view rest() const { return rest_; }
    [[nodiscard]] bool atEnd() const { return rest_.find_first_not_of(kBlanks) == std::string_view::npos; }

    // Takes the very next character, a blank too; '\0' at the end.
    char letter();
    // Takes all up to the first '-', and gives the character after it; '\0' when there is none.
    char option() { return takeUntil(rest_, '-') ? letter() : '\0'; }
    // Drops what is left of the present word.
    void skipToBlank() { rest_ = tail(rest_, rest_.find_first_of(kBlanks)); }
    // Empty at the end.
    std::string_view word();

    // A number ends at its first character that is no digit. One that does not fit 32 bits is no number.
    [[nodiscard]] std::optional<s32> decimal();
    [[nodiscard]] std::optional<u32> number(u32 base = kAnyBase);  // without a sign
    [[nodiscard]] std::optional<u32> hex() { return number(16); }

private:
    void skipBlanks() { rest_ = tail(rest_, rest_.find_first_not_of(kBlanks)); }
    std::optional<u32> take(const Number &number);

    std::string_view text_;
    std::string_view rest_;
};

}  // namespace zel
