// Turns the record entry of an iris whose kind the board does not know into that of the iris which is fitted.
#pragma once

#include "optics/iris/zel_iris.h"

namespace zel {

// They keep the connector routed, so they stay claimed.
struct IrisProbePins {
    Pin a;
    Pin b;
    Pin c;
};

// For ZEL_IRIS_TYPE_PROBED. After a failure the entry is as it was.
[[nodiscard]] int resolveProbedIris(ZEL_IrisCfg &entry, IrisProbePins &pins);
// For ZEL_IRIS_TYPE_HALL_OR_DC.
void resolveHallOrDcIris(ZEL_IrisCfg &entry, bool isHall);

}  // namespace zel
