// The boot parameters.
#pragma once

#include <zel/bootpara.h>

namespace zel {

// Filled at load. Only product identification writes it afterwards, once, to override the product name.
extern constinit ZelBootPara bootpara;

void ZEL_initBootParameter();

}  // namespace zel
