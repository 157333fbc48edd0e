// The commands of /dev/zelFpga: each copies its request and calls one entry of the operation tables.
#include "capture/fpga/fpga_ops.h"
#include "lib/list.h"

namespace zel {
namespace {

using Ops = FpgaCbOps;

struct Call {
    const ZEL_FpgaCfg &cfg;
    const FpgaTables &tables;
    const IoctlArg &arg;
    const char *operation;
};

// ---- Callbacks ----

// Only its type is used: that of the request which a slot takes.
template <class Parameter>
std::remove_cvref_t<Parameter> requestOf(int (*Ops::*slot)(Parameter));

int runSlot(const Call &call, auto slot, auto &request)
{
    const int result = slot(request);
    if (result != 0)
        ZEL_ERROR_AT("FPGA_ioctl", "%s failed !", call.operation);
    return result;
}

// Applications send their settings to every board, so a request for an empty slot succeeds.
template <auto Slot>
int tell(const Call &call)
{
    const auto slot = call.tables.callbacks.*Slot;
    return call.arg.in<decltype(requestOf(Slot))>(
        [&](auto &request) { return slot ? runSlot(call, slot, request) : 0; });
}

// Here and below, the answer goes out whatever the result.
template <auto Slot>
int exchange(const Call &call)
{
    const auto slot = call.tables.callbacks.*Slot;
    return call.arg.in<decltype(requestOf(Slot))>([&](auto &request) {
        const int result = slot ? runSlot(call, slot, request) : 0;
        return call.arg.reply(request) == 0 ? result : -1;
    });
}

template <auto Slot>
int ask(const Call &call)
{
    const auto slot = call.tables.callbacks.*Slot;
    decltype(requestOf(Slot)) answer{};
    const int result = slot ? runSlot(call, slot, answer) : -1;
    return call.arg.reply(answer) == 0 ? result : -1;
}

// ---- Registers, the loader and the data port ----

int accessRegister(const IoctlArg &arg, int (*operation)(FpgaRegRecord &))
{
    return arg.in<FpgaRegRecord>([&](FpgaRegRecord &record) {
        const int result = operation ? operation(record) : -1;
        return arg.reply(record) == 0 ? result : -1;
    });
}

int readRegister(const Call &call) { return accessRegister(call.arg, call.tables.registers.read); }
int writeRegister(const Call &call) { return accessRegister(call.arg, call.tables.registers.write); }
int startLoad(const Call &call) { return call.tables.loader.start ? call.tables.loader.start() : -1; }
int endLoad(const Call &call) { return call.tables.loader.end ? call.tables.loader.end() : -1; }

// Lengths come back as results.
constexpr bool fitsResult(u32 length) { return std::in_range<int>(length); }

int writeLoad(const Call &call)
{
    const auto write = call.tables.loader.write;
    return call.arg.in<FpgaLoadChunk>([write](const FpgaLoadChunk &chunk) {
        return write && fitsResult(chunk.length) ? write(UserPtr(chunk.buffer), chunk.length, chunk.tag) : -1;
    });
}

int readProgram(const Call &)
{
    ZEL_DETAIL("ZEL_READ_FPGA_PROGRAM");
    return -1;
}

int transfer(const Call &call)
{
    if (call.cfg.regAccess == ZEL_FPGA_ACCESS_I2C)
        return -1;
    const auto move = call.tables.spi.transfer;
    return call.arg.in<FpgaTransferReq>(
        [move](const FpgaTransferReq &request) { return move && fitsResult(request.length) ? move(request) : -1; });
}

struct Command {
    u32 number;
    int (*run)(const Call &call);
    const char *operation = nullptr;  // for the log
};

constexpr Command kCommands[] = {
    {ZEL_FPGA_READ_AD_REG, exchange<&Ops::FPGA_ReadAdReg>, "FPGA_ReadAdReg"},
    {ZEL_FPGA_WRITE_AD_REG, tell<&Ops::FPGA_WriteAdReg>, "FPGA_WriteAdReg"},
    {ZEL_FPGA_READ_FPGA_REG, exchange<&Ops::FPGA_ReadFpgaReg>, "FPGA_ReadFpgaReg"},
    {ZEL_FPGA_WRITE_FPGA_REG, tell<&Ops::FPGA_WriteFpgaReg>, "FPGA_WriteFpgaReg"},
    {ZEL_FPGA_SET_FLASH, tell<&Ops::FPGA_SetFlash>, "FPGA_SetFlash"},
    {ZEL_FPGA_SET_SYNC, tell<&Ops::FPGA_SetSync>, "FPGA_SetSync"},
    {ZEL_FPGA_SET_PHASE, tell<&Ops::FPGA_SetPhase>, "FPGA_SetPhase"},
    {ZEL_FPGA_SET_SYNC_LAMP_TIME, tell<&Ops::FPGA_SetSyncLampTime>, "FPGA_SetSyncLampTime"},
    {ZEL_FPGA_SET_SYNC_LAMP_BEGIN, tell<&Ops::FPGA_SetSyncLampBegin>, "FPGA_SetSyncLampBegin"},
    {ZEL_FPGA_SET_SYNC_LAMP_MODE, tell<&Ops::FPGA_SetSyncLampMode>, "FPGA_SetSyncLampMode"},
    {ZEL_FPGA_SET_REGION, tell<&Ops::FPGA_RegionInfo>, "FPGA_RegionInfo"},
    {ZEL_FPGA_SWITCH_REGION, tell<&Ops::FPGA_RegionCtrl>, "FPGA_RegionCtrl"},
    {ZEL_FPGA_READ_REGISTER, readRegister},
    {ZEL_FPGA_WRITE_REGISTER, writeRegister},
    {ZEL_FPGA_LOAD_START, startLoad},
    {ZEL_FPGA_LOAD_END, endLoad},
    {ZEL_FPGA_LOAD_WRITE, writeLoad},
    {ZEL_FPGA_READ_PROGRAM, readProgram},
    {ZEL_FPGA_GET_RGB_STATISTICS, exchange<&Ops::FPGA_RgbStatInfo>, "FPGA_RgbStatInfo"},
    {ZEL_FPGA_LUT_CONTROL, tell<&Ops::FPGA_LutCtrl>, "FPGA_LutCtrl"},
    {ZEL_FPGA_LUT_WRITE, tell<&Ops::FPGA_LutWrite>, "FPGA_LutWrite"},
    {ZEL_FPGA_LUT_WRITE_CHECK, tell<&Ops::FPGA_LutWriteCheck>, "FPGA_LutWriteCheck"},
    {ZEL_FPGA_GET_LUT_STATE, exchange<&Ops::FPGA_LutState>, "FPGA_LutState"},
    {ZEL_FPGA_SET_KILL_LINE, tell<&Ops::FPGA_SetKillLine>, "FPGA_SetKillLine"},
    {ZEL_FPGA_SET_MOTOR_MODE, tell<&Ops::FPGA_MotorMode>, "FPGA_MotorMode"},
    {ZEL_FPGA_MOTOR_CONTROL, tell<&Ops::FPGA_MotorCtrl>, "FPGA_MotorCtrl"},
    {ZEL_FPGA_SET_PULSE_LAMP_BEGIN, tell<&Ops::FPGA_PluseLampBegin>, "FPGA_PluseLampBegin"},
    {ZEL_FPGA_SET_PULSE_LAMP_MODE, tell<&Ops::FPGA_PluseLampMode>, "FPGA_PluseLampMode"},
    {ZEL_FPGA_SET_SYNC_LAMP_POLARITY, tell<&Ops::FPGA_SyncLampPolarity>, "FPGA_SyncLampPolarity"},
    {ZEL_FPGA_SET_SHORT_SHUTTER, tell<&Ops::FPGA_SetShortShut>, "FPGA_SetShortShut"},
    {ZEL_FPGA_GET_VERSION, exchange<&Ops::FPGA_GetVersion>, "FPGA_GetVersion"},
    {ZEL_FPGA_GET_MOTOR_STATUS, exchange<&Ops::FPGA_MotorGetStatus>, "FPGA_MotorGetStatus"},
    {ZEL_FPGA_SET_LAMP_LUMINANCE, tell<&Ops::FPGA_SetLampLum>, "FPGA_SetLampLum"},
    {ZEL_FPGA_TRANSFER, transfer},
    {ZEL_FPGA_SET_MIX_FLASH_TYPE, tell<&Ops::FPGA_SetMixFlashType>, "FPGA_SetMixFlashType"},
    {ZEL_FPGA_GET_WORK_STATE, exchange<&Ops::FPGA_GetWorkState>, "FPGA_GetWorkState"},
    {ZEL_FPGA_GET_STANDARD, exchange<&Ops::FPGA_GetStand>, "FPGA_GetStand"},
    {ZEL_FPGA_GET_EXTERN_SYNC, exchange<&Ops::FPGA_GetExternSync>, "FPGA_GetExternSync"},
    {ZEL_FPGA_GET_ACTIVE_PIXELS, exchange<&Ops::FPGA_GetPixelAct>, "FPGA_GetPixelAct"},
    {ZEL_FPGA_GET_PIXEL_CLOCK, exchange<&Ops::FPGA_GetPixelClock>, "FPGA_GetPixelClock"},
    {ZEL_FPGA_GET_VIDEO_CAPS, exchange<&Ops::FPGA_GetVideoCap>, "FPGA_GetVideoCap"},
    {ZEL_FPGA_GET_ALGORITHM_VERSION, ask<&Ops::FPGA_GetAlgorithmVer>, "FPGA_GetAlgorithmVer"},
    {ZEL_FPGA_SET_MULTI_LAMP_TIME, tell<&Ops::FPGA_SetMultiLampTime>, "FPGA_SetMultiLampTime"},
    {ZEL_FPGA_SET_MULTI_LAMP_BEGIN, tell<&Ops::FPGA_SetMultiLampBegin>, "FPGA_SetMultiLampBegin"},
    {ZEL_FPGA_SET_MULTI_LAMP_MODE, tell<&Ops::FPGA_SetMultiLampMode>, "FPGA_SetMultiLampMode"},
    {ZEL_FPGA_SET_MULTI_LAMP_POLARITY, tell<&Ops::FPGA_MultiLampPolarity>, "FPGA_MultiLampPolarity"},
    {ZEL_FPGA_SET_SYNC_LAMP_MODES, tell<&Ops::FPGA_SetSyncLampModeIndvdl>, "FPGA_SetSyncLampModeIndvdl"},
    {ZEL_FPGA_SET_SYNC_LAMP_BEGINS, tell<&Ops::FPGA_SetSyncLampBeginIndvdl>, "FPGA_SetSyncLampBeginIndvdl"},
    {ZEL_FPGA_SET_SYNC_LAMP_TIMES, tell<&Ops::FPGA_SetSyncLampTimeIndvdl>, "FPGA_SetSyncLampTimeIndvdl"},
    {ZEL_FPGA_SET_SYNC_LAMP_POLARITIES, tell<&Ops::FPGA_SyncLampPolarityIndvdl>, "FPGA_SyncLampPolarityIndvdl"},
    {ZEL_FPGA_GET_SYNC_LAMP_CAPS, ask<&Ops::FPGA_GetSyncLampIndvdlCap>, "FPGA_GetSyncLampIndvdlCap"},
    {ZEL_FPGA_GET_PULSE_LAMP_CAPS, ask<&Ops::FPGA_GetPulseLampIndvdlCap>, "FPGA_GetPulseLampIndvdlCap"},
    {ZEL_FPGA_SET_PULSE_LAMP_BEGINS, tell<&Ops::FPGA_PluseLampBeginIndvdl>, "FPGA_PluseLampBeginIndvdl"},
    {ZEL_FPGA_SET_PULSE_LAMP_TIMES, tell<&Ops::FPGA_SetPulseLampTimeIndvdl>, "FPGA_SetPulseLampTimeIndvdl"},
    {ZEL_FPGA_GET_SENSOR_ID, ask<&Ops::FPGA_GetSensorIDParam>, "FPGA_GetSensorIDParam"},
    {ZEL_FPGA_GET_DDR_STATE, ask<&Ops::FPGA_GetDDRStateParam>, "FPGA_GetDDRStateParams"},
};

}  // namespace

int FPGA_runCommand(const ZEL_FpgaCfg &cfg, const FpgaTables &tables, u32 command, const IoctlArg &arg)
{
    const Command *row = findEntry(kCommands, [command](const Command &entry) { return entry.number == command; });
    if (!row) {
        ZEL_WARN_AT("FPGA_ioctl", "unkown cmd 0x%x", command);
        return -1;
    }
    return row->run({cfg, tables, arg, row->operation});
}

}  // namespace zel
