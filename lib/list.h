// Lists in configuration records, which end at a mark or at their capacity.
#pragma once

#include <algorithm>

#include "lib/types.h"

namespace zel {

// The entries before the first for which isEnd() holds; all of them when there is no mark.
constexpr auto untilEndMark(auto &&entries, auto isEnd)
{
    const std::span all(entries);
    return all.first(std::find_if(all.begin(), all.end(), isEnd) - all.begin());
}

// The first `count` entries, for a count that comes from a record and may exceed the list.
constexpr auto atMost(auto &&entries, u32 count)
{
    const std::span all(entries);
    return all.first(std::min<u32>(count, all.size()));
}

// The first entry that matches, or null.
constexpr auto *findEntry(auto &&entries, auto matches)
{
    const std::span all(entries);
    const auto found = std::find_if(all.begin(), all.end(), matches);
    return found == all.end() ? nullptr : &*found;
}

constexpr bool contains(const auto &entries, const auto &value)
{
    return std::find(std::begin(entries), std::end(entries), value) != std::end(entries);
}

}  // namespace zel
