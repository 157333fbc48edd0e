// The video configuration of the board, between its files and the commands of "zelHwid".
//
// The device exists before the files are read and after their contents are freed. Meanwhile, and when a file is
// missing or broken, the commands find the configuration absent.
#pragma once

#include <zel/video.h>

#include "lib/user_ptr.h"

namespace zel {

inline constexpr CopyErrors kHwidCopyErrors{"JOQ_memCopyFromUser failed !", "JOQ_memCopyToUser failed !"};
// For the buffers that a request points to, whichever way the copy went.
inline constexpr CopyErrors kHwidBufferErrors{"JOQ_memCopyToUser failed", "JOQ_memCopyToUser failed"};

void HWID_vinCfgInit();
void HWID_vinCfgExit();
void HWID_voutCfgInit();
void HWID_voutCfgExit();

// Fills the request and the caller's buffers that it points to.
int HWID_vinGetVinCfg(ZelVinChnCfg &request, u32 channel);

// Whole commands.
int HWID_vinGetFreeSplice(UserPtr argument);
int HWID_voutGetVoutCfg(UserPtr argument);

}  // namespace zel
