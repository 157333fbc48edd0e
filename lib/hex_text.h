// Bytes as text, for a log line.
#pragma once

#include <cstdio>

#include "lib/types.h"

namespace zel {

// The first MaxBytes bytes, each printed by a format of at most Width characters: HexText<8>(bytes).text()
template <u32 MaxBytes, u32 Width = 3>
class HexText {
public:
    explicit HexText(Bytes bytes, const char *format = "%02x ")
    {
        u32 length = 0;
        for (u32 i = 0; i < bytes.size() && i < MaxBytes && length < text_.size(); ++i)
            length += std::snprintf(&text_[length], text_.size() - length, format, bytes[i]);
    }

    [[nodiscard]] const char *text() const { return text_.data(); }

private:
    std::array<char, MaxBytes * Width + 1> text_{};
};

}  // namespace zel
