// Cuts a range of a memory at the edges of its pages.
#pragma once

#include <algorithm>

#include "lib/types.h"

namespace zel {

// Cannot be misled by an end that wraps.
constexpr bool liesWithin(u32 offset, u32 length, u32 size) { return offset <= size && length <= size - offset; }

struct Piece {
    u32 offset;  // in the memory
    u32 length;
    u32 done;  // how much of the range lies before it
};

// Calls visit(Piece) for each page that the range touches, until one gives a result other than 0.
[[nodiscard]] int forEachPiece(u32 offset, u32 length, u32 pageSize, auto &&visit)
{
    u32 room = pageSize - offset % pageSize;
    for (u32 done = 0; done < length; room = pageSize) {
        const Piece piece{offset + done, std::min(room, length - done), done};
        if (const int result = visit(piece); result != 0)
            return result;
        done += piece.length;
    }
    return 0;
}

}  // namespace zel
