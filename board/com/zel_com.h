// The serial ports, as the module walk and the other readers of their record see them.
#pragma once

#include <zel/com.h>

#include "lib/list.h"

namespace zel {

// The ports before the end mark, of a ZEL_ComPortCfg that may be const.
constexpr auto comPortsOf(auto &cfg)
{
    return untilEndMark(cfg.ports, [](const ZEL_ComPort &port) { return port.portId == ZEL_COM_PORT_END; });
}

int ZEL_comInit();
int ZEL_comExit();

}  // namespace zel
