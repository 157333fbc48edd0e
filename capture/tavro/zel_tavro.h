// The analog HD video link, as the module walk sees it.
#pragma once

namespace zel {

int ZEL_tavroInit();
int ZEL_tavroDeinit();

}  // namespace zel
