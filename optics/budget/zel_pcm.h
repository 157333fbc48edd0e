// The power budget, as the module walk and its clients inside the driver see it.
#pragma once

#include <zel/pcm.h>

namespace zel {

// 0, or -1 with nothing changed. They sleep. Before the module has started and after it has stopped, they refuse.
[[nodiscard]] int PCM_moduleRegister(const PcmParam &param);
[[nodiscard]] int PCM_alloc(const PcmParam &param);
[[nodiscard]] int PCM_realloc(const PcmParam &param);
[[nodiscard]] int PCM_free(const PcmParam &param);

int ZEL_pcmInit();
int ZEL_pcmExit();

}  // namespace zel
