// The SD card, whose record is only logged.
#include "board/sdcard/zel_sdCard.h"

#include "core/cfg/zel_cfg.h"
#include "lib/log.h"

namespace zel {

int ZEL_sdCardInit()
{
    if (const auto *cfg = cfgRecord<ZEL_SdCardCfg>(ModuleId::SdCard))
        ZEL_INFO("sdcard :powerGpioCfg = %d, irqGpioCfg  = %d", cfg->powerGpioCfg, cfg->irqGpioCfg);
    else
        ZEL_WARN("Get SdCard cfg failed !");
    return 0;
}

int ZEL_sdCardExit() { return 0; }

}  // namespace zel
