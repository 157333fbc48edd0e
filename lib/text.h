// Reading and storing short texts. std::string_view::substr() and at() need the C++ run-time library; these do not.
#pragma once

#include <algorithm>
#include <string_view>

#include "lib/types.h"

namespace zel {

constexpr std::string_view kBlanks = " \t\n\v\f\r";

// A position past the end, npos too, counts as the end.
constexpr std::string_view head(std::string_view text, u32 length)
{
    return {text.data(), std::min<u32>(length, text.size())};
}

constexpr std::string_view tail(std::string_view text, u32 position)
{
    text.remove_prefix(std::min<u32>(position, text.size()));
    return text;
}

// Takes what stands before the first separator off the text, and the separator too. Without one, takes nothing.
constexpr std::optional<std::string_view> takeUntil(std::string_view &text, char separator)
{
    const u32 length = text.find(separator);
    if (length == std::string_view::npos)
        return std::nullopt;
    return head(std::exchange(text, tail(text, length + 1)), length);
}

// The text in a field or buffer: up to its first NUL, or all of it.
constexpr std::string_view textOf(std::span<const char> field)
{
    return {field.data(), static_cast<u32>(std::find(field.begin(), field.end(), '\0') - field.begin())};
}

inline std::string_view textOf(Bytes bytes)
{
    return textOf(std::span(reinterpret_cast<const char *>(bytes.data()), bytes.size()));
}

// Cuts the text to fit with its NUL, and fills the rest of the field with NULs.
void storeText(std::span<char> field, std::string_view text);

struct Number {
    u32 value = 0;   // the low 32 bits
    u32 length = 0;  // the characters that it took; 0 when the text starts with no digit
    bool tooLarge = false;
};

constexpr u32 kAnyBase = 0;  // hexadecimal after "0x", octal after "0", else decimal

// The unsigned number at the start of a text. In base 16 it may begin with "0x".
Number leadingNumber(std::string_view text, u32 base);
// The same after an optional '-', in two's complement.
Number leadingSignedNumber(std::string_view text, u32 base);

}  // namespace zel
