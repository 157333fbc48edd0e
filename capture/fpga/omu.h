// The OMU line's FPGA: blocks of registers, whose places a table inside the FPGA tells.
#pragma once

#include "capture/fpga/fpga_ops.h"

namespace zel {

// By their identifiers in that table.
enum class OmuBlock : u32 { Halo = 0xD, Lamp = 0x50000 };

struct OmuRegister {
    std::optional<OmuBlock> block;  // none: the offset is the address
    u32 offset;

    [[nodiscard]] constexpr OmuRegister plusWords(u32 count) const { return {block, offset + count * sizeof(u32)}; }
};

// All of these need the module running. The first to succeed reads the table, for good.
int FPGA_init();
[[nodiscard]] std::optional<u32> omuAddress(OmuRegister reg);
[[nodiscard]] int omuRead(OmuRegister reg, u32 &value);
[[nodiscard]] int omuWrite(OmuRegister reg, u32 value);
[[nodiscard]] int omuSetAlarm(u32 index, u32 level, Site site = {});

extern const FpgaCbOps kOmuCallbacks;

}  // namespace zel
