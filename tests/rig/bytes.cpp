// Making and printing byte strings.
#include "tests/rig/bytes.h"

#include <algorithm>
#include <charconv>
#include <ostream>

namespace rig {

Bytes &Bytes::operator+=(ByteView more)
{
    insert(end(), more.begin(), more.end());
    return *this;
}

Bytes Bytes::slice(size_t offset, size_t length) const
{
    // The length is compared with what is left, because offset + length could overflow. An offset
    // equal to size() is inside, and without a length it gives an empty result.
    if (offset > size() || (length != std::dynamic_extent && length > size() - offset)) {
        throw std::out_of_range("the slice at " + std::to_string(offset) + " is not inside " + std::to_string(size()) +
                                " bytes");
    }
    return ByteView(*this).subspan(offset, length);
}

Bytes &Bytes::put(size_t offset, ByteView bytes)
{
    // This never shrinks the string, and a gap is filled with zeros: two bytes put at 4 into an
    // empty string make six, the first four of them 0.
    resize(std::max(size(), offset + bytes.size()));
    std::ranges::copy(bytes, data() + offset);
    return *this;
}

Bytes operator+(Bytes left, const Bytes &right)
{
    left += right;
    return left;
}

std::ostream &operator<<(std::ostream &stream, const Bytes &bytes)
{
    constexpr size_t kMostShown = 256;
    if (bytes.size() <= kMostShown) {
        return stream << '[' << toHex(bytes) << ']';
    }
    return stream << '[' << toHex(bytes.slice(0, kMostShown)) << " ... " << bytes.size() << " bytes]";
}

void PrintTo(const Bytes &bytes, std::ostream *stream) { *stream << bytes; }

Bytes hex(std::string_view digits)
{
    Bytes bytes;
    // Blanks are skipped between pairs but not within one: "a501" and "a5 01" are the same, while
    // "a 5" or a single last digit throws, since from_chars must consume exactly two digits.
    for (size_t at = 0; (at = digits.find_first_not_of(" \n", at)) != std::string_view::npos; at += 2) {
        const std::string_view pair = digits.substr(at, 2);
        u8 value = 0;
        if (std::from_chars(pair.begin(), pair.end(), value, 16).ptr != pair.begin() + 2) {
            throw std::invalid_argument("not pairs of hexadecimal digits: " + std::string(digits));
        }
        bytes.push_back(value);
    }
    return bytes;
}

Frames frames(std::string_view digits)
{
    Frames list;
    for (size_t at = 0; at < digits.size();) {
        // Without another bar, the rest is the last frame. "10 || 11" has an empty frame in the
        // middle, but a bar at the very end adds none.
        const size_t bar = std::min(digits.find('|', at), digits.size());
        list.push_back(hex(digits.substr(at, bar - at)));
        at = bar + 1;
    }
    return list;
}

Bytes ascii(std::string_view text) { return bytesOf(text); }

std::string toHex(ByteView bytes)
{
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (const u8 byte : bytes) {
        if (!text.empty()) {
            text += ' ';
        }
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xf];
    }
    return text;
}

Bytes noise(size_t length, u32 seed)
{
    Bytes bytes(length);
    u32 state = seed * 0x9e3779b9U;
    for (u8 &byte : bytes) {
        state = state * 1664525U + 1013904223U;
        // The top byte is taken because the low bits of such a generator repeat after a few steps;
        // the lowest merely alternates.
        byte = state >> 24;
    }
    return bytes;
}

Bytes le16(u16 value) { return bytesOf(value); }

Bytes le32(u32 value) { return bytesOf(value); }

// Swapped first and then stored in the CPU's order, which is little-endian here: 0x1234 gives 12
// 34.
Bytes be16(u16 value) { return le16(__builtin_bswap16(value)); }

Bytes be32(u32 value) { return le32(__builtin_bswap32(value)); }

Bytes words(std::initializer_list<u32> values) { return bytesOf(values); }

}  // namespace rig
