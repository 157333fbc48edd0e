// The standard reflected CRC-32.
#pragma once

#include "lib/types.h"

namespace zel {

// Start with 0; pass a result back in to go on with more bytes.
[[nodiscard]] u32 ZEL_crc32(u32 crc, Bytes bytes);

}  // namespace zel
