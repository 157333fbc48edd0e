// Takes apart the one-line commands that are written to proc files.
#include "lib/command_line.h"

namespace zel {

char CommandLine::letter()
{
    const char next = rest_.empty() ? '\0' : rest_.front();
    rest_ = tail(rest_, 1);
    return next;
}

std::string_view CommandLine::word()
{
    skipBlanks();
    // The step below goes by the word's own length, because this search gives npos when the word
    // is the last one.
    const std::string_view word = head(rest_, rest_.find_first_of(kBlanks));
    rest_.remove_prefix(word.size());
    return word;
}

std::optional<s32> CommandLine::decimal()
{
    skipBlanks();
    // A negative number passes through take() as u32: -5 travels as 0xFFFFFFFB and becomes -5
    // again in the s32 result.
    return take(leadingSignedNumber(rest_, 10));
}

std::optional<u32> CommandLine::number(u32 base)
{
    skipBlanks();
    return take(leadingNumber(rest_, base));
}

std::optional<u32> CommandLine::take(const Number &number)
{
    // Refused text stays in rest_, without its leading blanks, so another reader can still try it.
    if (number.length == 0 || number.tooLarge)
        return std::nullopt;
    rest_.remove_prefix(number.length);
    return number.value;
}

}  // namespace zel
