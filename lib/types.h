// The integer and byte-range types of the driver.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <utility>

namespace zel {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using s8 = std::int8_t;
using s16 = std::int16_t;
using s32 = std::int32_t;
using s64 = std::int64_t;

using Bytes = std::span<const u8>;
using MutableBytes = std::span<u8>;

static_assert(std::endian::native == std::endian::little, "records are little-endian in files and in memory");

// Plain data, whose bytes are all there is to it. A pointer or a view here is nearly always a slip for its target.
template <class T>
concept Record = std::is_trivially_copyable_v<T> && !std::is_pointer_v<T> && !requires
{
    T::extent;
};

template <Record T>
Bytes bytesOf(const T &record)
{
    return {reinterpret_cast<const u8 *>(&record), sizeof(T)};
}

template <Record T>
MutableBytes mutableBytesOf(T &record)
{
    return {reinterpret_cast<u8 *>(&record), sizeof(T)};
}

template <Record T>
Bytes bytesOfAll(std::span<T> records)
{
    return {reinterpret_cast<const u8 *>(records.data()), records.size_bytes()};
}

// Base of what must stay where it is, because the platform holds its address.
struct Immovable {
    constexpr Immovable() = default;
    Immovable(const Immovable &) = delete;
    Immovable &operator=(const Immovable &) = delete;
};

}  // namespace zel
