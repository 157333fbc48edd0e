// The start and stop of product identification.
#include "core/hwid/zel_hwid.h"

#include "core/hwid/hwid_internal.h"
#include "core/hwid/hwid_video.h"
#include "lib/log.h"

namespace zel {

constinit ZelIdentity gHwidObj{};

int ZEL_hwidInit()
{
    gHwidObj = {};
    if (HWID_initFromBoot() != 0) {
        ZEL_ERROR("Hwid init failed !");
        return -1;
    }
    if (HWID_deviceInit() != 0)
        return -1;

    // A board may have no video files, and is identified all the same.
    HWID_vinCfgInit();
    HWID_voutCfgInit();
    return 0;
}

// Also runs after a failed start. The records stay, for those who still ask.
int ZEL_hwidDeinit()
{
    HWID_vinCfgExit();
    HWID_voutCfgExit();
    if (HWID_deviceExit() != 0)
        return -1;
    ZEL_INFO("Exit hwid driver");
    return 0;
}

}  // namespace zel
