// The compiled board tables: the boards that start without a peripherals.bin, and how one is picked.
//
// Each board's records are data wired to the emulated board; a real product supplies its own.
#pragma once

#include <zel/hwid.h>

#include <span>

#include "lib/types.h"

namespace zel {

// Takes the product information, which no board function reads, and gives the result of ZEL_cfgRegister().
using BoardInit = int (*)(const ZelPdtInfo &product);

// The first word holds the key, as the first word of ZelPdtInfo does: the line in its low half, the type in its high.
struct CfgParam {
    u16 productLine;
    u16 productType;
    BoardInit init;
};
static_assert(sizeof(CfgParam) == 8 && offsetof(CfgParam, init) == 4);

// The board list, in the order in which it is searched. It ends at an entry whose line is 0.
[[nodiscard]] std::span<const CfgParam> CFG_getCfgParams();

int ZEL_cfgInit_Nepto(const ZelPdtInfo &product);
int ZEL_cfgInit_Hivra(const ZelPdtInfo &product);
int ZEL_cfgInit_Crovu(const ZelPdtInfo &product);
int ZEL_cfgInit_Dufra(const ZelPdtInfo &product);
int ZEL_cfgInit_Gorpa(const ZelPdtInfo &product);
int ZEL_cfgInit_Jentu(const ZelPdtInfo &product);
int ZEL_cfgInit_Kulva(const ZelPdtInfo &product);
int ZEL_cfgInit_Lurma(const ZelPdtInfo &product);

}  // namespace zel
