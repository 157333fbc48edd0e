// The operation tables of the FPGA class, and the loaders and register accesses that fill them.
#pragma once

#include <zel/fpga.h>

#include "lib/user_ptr.h"

namespace zel {

struct FpgaLoaderOps {
    int (*start)();
    int (*write)(UserPtr piece, u32 length, u32 tag);  // returns the bytes taken
    int (*end)();
};

struct FpgaRegOps {
    int (*write)(FpgaRegRecord &record);
    int (*read)(FpgaRegRecord &record);
};

struct FpgaSpiOps {
    int (*transfer)(const FpgaTransferReq &request);  // returns the length
};

struct FpgaCbOps {
    int (*FPGA_init)();
    int (*FPGA_ReadAdReg)(FpgaRawRegister &answer);
    int (*FPGA_WriteAdReg)(const FpgaRawRegister &request);
    int (*FPGA_ReadFpgaReg)(FpgaRawRegister &answer);
    int (*FPGA_WriteFpgaReg)(const FpgaRawRegister &request);
    int (*FPGA_SetFlash)(u32 value);
    int (*FPGA_SetPulseLampTimeIndvdl)(const FpgaLampSetting &request);
    int (*FPGA_SetSync)(u32 value);
    int (*FPGA_SetPhase)(u32 value);
    int (*FPGA_GetSyncLampIndvdlCap)(u32 &answer);
    int (*FPGA_SetSyncLampTime)(u32 value);
    int (*FPGA_SetSyncLampTimeIndvdl)(const FpgaLampSetting &request);
    int (*FPGA_SetSyncLampBegin)(u32 value);
    int (*FPGA_SetSyncLampBeginIndvdl)(const FpgaLampSetting &request);
    int (*FPGA_SetSyncLampMode)(u32 value);
    int (*FPGA_SetSyncLampModeIndvdl)(const FpgaLampSetting &request);
    int (*FPGA_SetMultiLampTime)(u32 value);
    int (*FPGA_SetMultiLampBegin)(u32 value);
    int (*FPGA_SetMultiLampMode)(u32 value);
    int (*FPGA_RegionInfo)(const FpgaRegionInfo &request);
    int (*FPGA_RegionCtrl)(const FpgaRegionCtrl &request);
    int (*FPGA_RgbStatInfo)(FpgaRgbStatistics &answer);
    int (*FPGA_LutCtrl)(u32 value);
    int (*FPGA_LutWrite)(u32 value);
    int (*FPGA_LutWriteCheck)(u32 value);
    int (*FPGA_LutState)(u32 &answer);
    int (*FPGA_SetKillLine)(const FpgaImageParams &request);
    int (*FPGA_GetVersion)(u32 &answer);
    int (*FPGA_MotorMode)(u32 value);
    int (*FPGA_MotorCtrl)(u32 value);
    int (*FPGA_MotorGetStatus)(u32 &answer);
    int (*FPGA_GetPulseLampIndvdlCap)(u32 &answer);
    int (*FPGA_PluseLampBegin)(u32 value);
    int (*FPGA_PluseLampBeginIndvdl)(const FpgaLampSetting &request);
    int (*FPGA_PluseLampMode)(u32 value);
    int (*FPGA_SyncLampPolarity)(u32 value);
    int (*FPGA_SyncLampPolarityIndvdl)(const FpgaLampSetting &request);
    int (*FPGA_MultiLampPolarity)(u32 value);
    int (*FPGA_SetShortShut)(const FpgaImageParams &request);
    int (*FPGA_SetLampLum)(u32 value);
    int (*FPGA_SetMixFlashType)(u32 value);
    int (*FPGA_GetWorkState)(u32 &answer);
    int (*FPGA_GetStand)(u32 &answer);
    int (*FPGA_GetExternSync)(u32 &answer);
    int (*FPGA_GetPixelAct)(u32 &answer);
    int (*FPGA_GetVideoCap)(u32 &answer);
    int (*FPGA_GetPixelClock)(u32 &answer);
    int (*FPGA_SetFlashCapture)(u32 lampMask);
    int (*FPGA_GetAlgorithmVer)(u32 &answer);
    int (*FPGA_GetSensorIDParam)(FpgaSensorId &answer);
    int (*FPGA_GetDDRStateParam)(FpgaDdrState &answer);
};

// An empty entry means that the board lacks the operation. Nothing changes once the device exists.
struct FpgaTables {
    FpgaLoaderOps loader;
    FpgaRegOps registers;
    FpgaSpiOps spi;
    FpgaCbOps callbacks;
};

int FPGA_runCommand(const ZEL_FpgaCfg &cfg, const FpgaTables &tables, u32 command, const IoctlArg &arg);

// ---- Loaders ----

int ZEL_FpgaPsInit(const FpgaPsCfg &cfg, FpgaLoaderOps &ops);
int ZEL_FpgaPsExit();
int ZEL_FpgaSsInit(const FpgaSsCfg &cfg, FpgaLoaderOps &ops);
int ZEL_FpgaSsExit();

// ---- Register access ----

int ZEL_FpgaRegrwI2cInit(const FpgaI2cCfg &cfg, FpgaRegOps &ops);
int ZEL_FpgaRegrwI2cExit();
int ZEL_fpgaSpiQwInit(const FpgaSpiCfg &cfg, FpgaRegOps &ops);
int ZEL_fpgaSpiInit(const FpgaSpiCfg &cfg, FpgaSpiOps &ops);
int ZEL_fpgaSpiExit();  // of both
int ZEL_fpgaSpiOmuInit(const FpgaSpiCfg &cfg, FpgaCbOps &ops);
int ZEL_fpgaSpiOmuExit();

// These count the users of the FPGA's interrupt, and do nothing where there is none.
int ZEL_fpgaSpiOpen();
int ZEL_fpgaSpiClose();

// Sends a piece of a bitstream over the plain or QW access's device. Returns its length, or -1.
int FPGA_transferSpi_upgrade(UserPtr piece, u32 length);

}  // namespace zel
