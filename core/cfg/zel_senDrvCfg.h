// The sensor records of a board that has neither sensor file: copies of tables compiled in for its product.
#pragma once

#include <zel/hwid.h>
#include <zel/sensor.h>

#include "core/cfg/cfg_store.h"

namespace zel {

// ---- The compiled tables ----

template <class Info>
struct SensorRow {
    u16 line;
    u16 type;
    u16 variant;
    const Info *pCfg;
};

// The line of the row that ends a list.
constexpr u16 kSensorListEnd = 12;

[[nodiscard]] std::span<const SensorRow<ZEL_SenDrvInfo>> ZEL_getSenCfgParams();
[[nodiscard]] std::span<const SensorRow<ZEL_SenDrvExtInfo>> ZEL_getSenExtCfgParams();

// ---- The copies ----

void ZEL_sensorCfgInit();
void ZEL_sensorCfgExit();  // safe without the Init

// The Init's second half, on the given list.
void SEN_extCfgInit(std::span<const SensorRow<ZEL_SenDrvExtInfo>> rows, const ZelPdtInfo &product);

// Absent when there is no copy. The size counts the record and its own lists, but not the lists of their entries.
[[nodiscard]] CfgRecord ZEL_getSensorCfg();
[[nodiscard]] CfgRecord ZEL_getSensorExtCfg();

}  // namespace zel
