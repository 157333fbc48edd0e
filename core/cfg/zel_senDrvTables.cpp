// Which compiled sensor table belongs to which product.
#include "core/cfg/zel_senDrvCfg.h"

namespace zel {
namespace {

#include "core/cfg/data/sensor_tables.inc"

// clang-format off
constexpr SensorRow<ZEL_SenDrvInfo> gSenCfgParams[] = {
    {ZEL_PRDT_LINE_JY,  0xA8,  0,  &kHivra},
    {ZEL_PRDT_LINE_JY,  0xB9,  0,  &kHivra},
    {ZEL_PRDT_LINE_OMU, 0xD6,  0,  &kBrelo},
    {ZEL_PRDT_LINE_OMU, 0xF4,  0,  &kBrelo},
    {ZEL_PRDT_LINE_OMU, 0xEA,  0,  &kSulta},
    {ZEL_PRDT_LINE_OMU, 0xEB,  0,  &kXirpa},
    {ZEL_PRDT_LINE_OMU, 0xE5,  0,  &kVarnu},
    {ZEL_PRDT_LINE_OMU, 0xD7,  0,  &kCrovu},
    {ZEL_PRDT_LINE_OMU, 0xF5,  0,  &kCrovu},
    {ZEL_PRDT_LINE_OMU, 0xDB,  0,  &kRimbo},
    {ZEL_PRDT_LINE_OMU, 0xDC,  0,  &kTevro},
    {ZEL_PRDT_LINE_OMU, 0xE0,  0,  &kGorpa},
    {ZEL_PRDT_LINE_OMU, 0xE0,  16, &kGorpa},
    {ZEL_PRDT_LINE_OMU, 0xF3,  16, &kQesta},
    {ZEL_PRDT_LINE_OMU, 0xFA,  0,  &kWispo},
    {ZEL_PRDT_LINE_OMU, 0xFD,  0,  &kLurma},
    {ZEL_PRDT_LINE_OMU, 0xFE,  0,  &kYundo},
    {ZEL_PRDT_LINE_OMU, 0x106, 0,  &kVarnuS3},
    {.line = kSensorListEnd},
};

constexpr SensorRow<ZEL_SenDrvExtInfo> gSenExtCfgParams[] = {
    {.line = kSensorListEnd},
};
// clang-format on

}  // namespace

std::span<const SensorRow<ZEL_SenDrvInfo>> ZEL_getSenCfgParams() { return gSenCfgParams; }
std::span<const SensorRow<ZEL_SenDrvExtInfo>> ZEL_getSenExtCfgParams() { return gSenExtCfgParams; }

}  // namespace zel
