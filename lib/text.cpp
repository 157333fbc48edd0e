// Reading and storing short texts.
#include "lib/text.h"

namespace zel {
namespace {

constexpr u32 kNoDigit = 16;

constexpr u32 digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return kNoDigit;
}

bool hasHexPrefix(std::string_view text)
{
    return text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && digitValue(text[2]) != kNoDigit;
}

}  // namespace

void storeText(std::span<char> field, std::string_view text)
{
    if (field.empty())
        return;
    text = head(text, field.size() - 1);
    std::fill(std::copy(text.begin(), text.end(), field.begin()), field.end(), '\0');
}

Number leadingNumber(std::string_view text, u32 base)
{
    Number number;
    if ((base == kAnyBase || base == 16) && hasHexPrefix(text)) {
        base = 16;
        number.length = 2;
    } else if (base == kAnyBase) {
        base = text.starts_with('0') ? 8 : 10;
    }

    for (const char c : tail(text, number.length)) {
        if (digitValue(c) >= base)
            break;
        const u64 next = u64{number.value} * base + digitValue(c);
        number.value = static_cast<u32>(next);
        number.tooLarge |= next != number.value;
        ++number.length;
    }
    return number;
}

Number leadingSignedNumber(std::string_view text, u32 base)
{
    if (!text.starts_with('-'))
        return leadingNumber(text, base);
    Number number = leadingNumber(tail(text, 1), base);
    if (number.length > 0) {
        number.tooLarge |= number.value > 1U << 31;
        number.value = -number.value;
        ++number.length;
    }
    return number;
}

}  // namespace zel
