// Proc commands that are a word followed by numbers.
#include "lib/word_command.h"

namespace zel {

WordCommand::WordCommand(CommandLine line) : name_(line.word()), wordCount_(name_.empty() ? 0 : 1)
{
    for (; wordCount_ < kMaxWords && !line.atEnd(); ++wordCount_) {
        const std::string_view word = line.word();
        const Number number = leadingNumber(word, kAnyBase);
        if (numberCount_ + 1 == wordCount_ && number.length == word.size() && !number.tooLarge)
            numbers_[numberCount_++] = number.value;
    }
}

void WordCommand::logInvalid(Site site) const
{
    std::array<char, 64> name;
    storeText(name, name_);
    ZEL_ERROR_AT(site, "cmd %s or para count %d invalid", name.data(), wordCount_);
}

}  // namespace zel
