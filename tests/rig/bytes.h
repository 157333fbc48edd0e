// Byte strings that are short to write and readable when a comparison fails.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace rig {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using ByteView = std::span<const u8>;

// A vector of bytes that prints as hexadecimal and joins with +.
class Bytes : public std::vector<u8> {
public:
    using vector::vector;
    Bytes(ByteView view) : vector(view.begin(), view.end()) {}  // NOLINT(google-explicit-constructor)

    Bytes &operator+=(ByteView more);
    // Throws when the range is not inside. Without a length, the rest.
    [[nodiscard]] Bytes slice(size_t offset, size_t length = std::dynamic_extent) const;
    [[nodiscard]] std::string text() const { return {begin(), end()}; }

    // The object that lies at an offset, in the CPU's byte order: reply.as<u32>(4).
    template <typename T>
    [[nodiscard]] T as(size_t offset = 0) const
    {
        T value;
        std::memcpy(&value, slice(offset, sizeof value).data(), sizeof value);
        return value;
    }

    // Overwrites from an offset, growing as needed: Bytes(184).put(8, le32(3)).put(12, hex("32")).
    Bytes &put(size_t offset, ByteView bytes);
};

Bytes operator+(Bytes left, const Bytes &right);
std::ostream &operator<<(std::ostream &stream, const Bytes &bytes);
void PrintTo(const Bytes &bytes, std::ostream *stream);

using Frames = std::vector<Bytes>;

Bytes hex(std::string_view digits);      // hex("a5 01 02"); blanks are optional
Frames frames(std::string_view digits);  // frames("10 01 | 11 02")
Bytes ascii(std::string_view text);
std::string toHex(ByteView bytes);
Bytes noise(size_t length, u32 seed = 1);  // pseudo-random, the same for the same seed
Bytes le16(u16 value);
Bytes le32(u32 value);
Bytes be16(u16 value);
Bytes be32(u32 value);
Bytes words(std::initializer_list<u32> values);  // little-endian, as in a record

// The memory of an object, or of the elements of a vector, array, span or string.
template <typename T>
auto memoryOf(T &object)
{
    if constexpr (requires { std::span(object); }) {
        return std::as_bytes(std::span(object));
    } else {
        static_assert(std::is_trivially_copyable_v<T>);
        return std::as_bytes(std::span(&object, 1));
    }
}

template <typename T>
Bytes bytesOf(const T &object)
{
    const auto memory = memoryOf(object);
    return ByteView(reinterpret_cast<const u8 *>(memory.data()), memory.size());
}

}  // namespace rig
