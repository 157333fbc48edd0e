// The misc device, and the table through which it and the modules reach features that have no device of their own.
#pragma once

#include <zel/misc.h>

#include "lib/types.h"

struct ZEL_ComPortCfg;

namespace zel {

// An empty slot means that the board lacks the feature. A handler returns 0 for success unless its line says otherwise.
//
// Modules fill or clear slots only in their Inits, before the device exists, so reading takes no lock. A slot stays
// filled after a failed Init and after the Exit, and other modules call some: a handler goes through
// ModuleState::use().
struct ZelMiscCbTable {
    int (*OpSetLedState)(const LedStateParam &request);
    int (*OpSetMixAlarm)(const AlarmState &outputs);
    int (*OpGetResetState)(u32 &state);
    int (*OpGetTauctrlState)(u32 &state);
    int (*OpSetTauctrlState)(const u32 &value);
    int (*OpSetRS485)(const Rs485Param &request);
    int (*OpReboot)();
    int (*OpGetComMapInfo)(ZEL_ComPortCfg &ports);
    int (*OpGetWpsKeyState)(WpsKeyState &state);
    int (*Op3gPowerOnOff)(const ModemPowerParam &request);
    int (*OpSetBeep)(const BeepParam &request);
    int (*OpShutDownSystem)();
    int (*OpGetKeyState)(KeyEvent &event);  // waits for the next event
    int (*OpGetFiveDirectKeyState)(u32 &present);
    int (*OpGetExtendAlarm)(AlarmState &inputs);
    int (*OpSetExtendAlarm)(const AlarmState &outputs);
    int (*OpSetLedStateEx)(const LedStateExParam &request);
    int (*OpResetLedEx)();
    int (*OpOpenDoor)(u32 door, u32 open);
    int (*OpSetParkLed)(const ParkLedParam &request);
    int (*OpGetLanguage)(std::span<char> name);
    int (*OpSetComChange)(const ComChangeParam &request);
    int (*OpSyncMcu)();
    int (*OpGetFanCtrlState)(FanCtrlParam &request);
    int (*OpSetFanCtrlState)(const FanCtrlParam &request);
    int (*OpGetI2C2UARTState)(u8 &state);
    int (*OpGetPtzType)(u32 &type);
    u8 (*OpChangeI2C2UARTState)(u8 state);  // returns it in the bit order that applications use
    int (*OpGet485Status)(u32 portId, u32 &status);
    int (*OpSetResetSync)(const ResetSyncInfo &info);
    int (*OpGetResetSync)(ResetSyncInfo &info);
    int (*OpGetBootmode)(u32 &mode);
    int (*OpGpsPowerOnOff)(const GpsPowerParam &request);
    int (*OpGetKeyCfg)(u16 &keyCount);
    int (*OpSetTX1PowerOn)();
    int (*OpGetVolState)();  // returns 0 for a normal supply, 1 for a high and 2 for a low one
    int (*OpGetGpioState)(u32 type, u32 &value);
    int (*OpSetI2C2UARTState)(u8 state);
    int (*OpSetExtSync)(const ExtSyncParam &request);
    int (*OpSetlcd)(u32 first, u32 second);
    int (*OpPAOper)(u32 enable);
    int (*OpSetPirThr)(const AlarmPirThrParam &thresholds);
    int (*OpSetGpioState)(u32 type, u32 value);
    int (*OpGetHwVer)(u32 &version);
    int (*OpFpgaSetAlarm)(u32 index, u32 level);
    int (*OpSetIccardKeyInfo)(const IccardKeyInfo &keys);
    int (*OpGetResetSvac)(u32 &state);
    int (*OptouchKey_getVersion)(MutableBytes version);
    int (*OpTouch_getVersion)(std::span<u32> versions);  // one for each touch chip
};

// The table is there from load to unload, whether or not the device is:
//     ZEL_miscGetCbParams().OpSetBeep = BEEP_setState;
ZelMiscCbTable &ZEL_miscGetCbParams();

int ZEL_miscInit();
int ZEL_miscExit();

}  // namespace zel
