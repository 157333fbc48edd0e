// The generic microcontroller on I2C.
#include "lib/i2c.h"
#include "lib/module_state.h"
#include "lib/thread.h"
#include "mcu/generic/generic_mcu.h"
#include "mcu/i2c/zel_mcuI2c.h"

namespace zel {
namespace {

using enum McuCommand;

constexpr u32 kRequestTimeoutMs = 1000;
constexpr u32 kBlockTimeoutMs = 5000;
constexpr u32 kBlockProgrammingMs = 200;
constexpr u32 kVersionSize = 2;

// Always read whole, however short the frame in it is.
using Reply = std::array<u8, 32>;

class McuI2cLink final : public GenericMcu {
public:
    I2cDevice device;
    Thread keepAliveThread;

private:
    int exchange(const McuCmdFrame &request, Replies) override { return MCUI2C_sendCmd(request); }
    int sendBlock(Bytes block) override;

    int MCUI2C_sendCmd(const McuCmdFrame &request);
    int MCUI2C_checkCmd(const Reply &reply);
    bool fileOwnReply(u8 reply, Bytes values);
};

constinit ModuleState<McuI2cLink> gMcuI2cModule;

// ---- The wire ----

int McuI2cLink::MCUI2C_sendCmd(const McuCmdFrame &request)
{
    if (!device.transfer(i2cWrite(request.bytes(), kRequestTimeoutMs)))
        return ZEL_FAIL("Fail to write");
    if (!isAnswered(request.command()))
        return 0;

    Reply reply{};
    return device.receive(reply) ? MCUI2C_checkCmd(reply) : ZEL_FAIL("Fail to read");
}

// The end byte is not looked at: the longest reply has no room for one.
int McuI2cLink::MCUI2C_checkCmd(const Reply &reply)
{
    if (reply[0] != McuCmdFrame::kStart) {
        ZEL_WARN("magic error %d", reply[0]);
        return -1;
    }
    const u32 bodySize = McuCmdFrame::bodySizeOf(reply);
    const u32 sumOffset = McuCmdFrame::kHeadSize + bodySize;
    if (sumOffset >= reply.size()) {
        ZEL_WARN("length error %d", bodySize);
        return -1;
    }
    if (const u8 sum = byteSum(std::span(reply).first(sumOffset)); sum != reply[sumOffset]) {
        ZEL_WARN("checkSum error %d, %d", reply[sumOffset], sum);
        return -1;
    }

    const Bytes body = std::span(reply).subspan(McuCmdFrame::kHeadSize);
    if (!fileOwnReply(body[0], body.subspan(1)))
        fileCommonReply(body[0], body.subspan(1));
    return 0;
}

bool McuI2cLink::fileOwnReply(u8 reply, Bytes values)
{
    const Lock lock(hLock);
    switch (reply) {
    case replyTo(ReadVersion):
        readings_.version = {values[0], values[1]};
        ZEL_INFO("mcu ver:%d.%d", values[0], values[1]);
        return true;
    case replyTo(ReadBattery):
        readings_.battery = {values[0], values[1]};
        return true;
    case replyTo(ReadShutdownFlag):
        readings_.shutdownFlag = values[0];
        return true;
    case replyTo(ReadKey):
        readings_.keyState = values[1];
        return true;
    default:
        return false;
    }
}

int McuI2cLink::sendBlock(Bytes block)
{
    if (!device.transfer(i2cWrite(block, kBlockTimeoutMs)))
        return ZEL_FAIL("fail to write");
    JOQ_msleep(kBlockProgrammingMs);

    u8 answer = 0;
    if (!device.transfer(i2cRead(mutableBytesOf(answer), kBlockTimeoutMs))) {
        ZEL_ERROR("fail to read");
        answer = 0;
    }
    return answer == XmodemBlock::kAccepted ? 0 : ZEL_FAIL("fail to ack,ack=%x", answer);
}

// ---- Operations ----

int MCUI2C_readTemp(TempValue &value) { return gMcuI2cModule->readTemp(value); }

int MCUI2C_heaterOpen(u32 channel) { return gMcuI2cModule->send(HeaterOn, channel); }

int MCUI2C_heaterClose(u32 channel) { return gMcuI2cModule->send(HeaterOff, channel); }

int MCUI2C_syncMcu() { return gMcuI2cModule->send(Synchronise); }

int MCUI2C_shutdownHost() { return gMcuI2cModule->send(ShutDownHost); }

int MCUI2C_readAlarm(MutableBytes bits) { return gMcuI2cModule->readAlarm(bits); }

int MCUI2C_writeAlarm(Bytes bits) { return gMcuI2cModule->send(WriteAlarm, 0, bits); }

int MCUI2C_setAlarmPirThr(Bytes data, u8 channel) { return gMcuI2cModule->send(SetPirThresholds, channel, data); }

int MCUI2C_GetMcuVertion(MutableBytes version) { return gMcuI2cModule->readVersion(version, kVersionSize); }

int MCUI2C_OpProcWrite(CommandLine line) { return gMcuI2cModule->runDebugCommand(line); }

int MCUI2C_powerCtrl(u32 pin, u32 level)
{
    if (gMcuI2cModule->send(PowerControl, 0, std::array{byteOf(pin, 0), byteOf(level, 0)}) != 0)
        return ZEL_FAIL("MCU power control failed, pin is 0x%x", pin);
    return 0;
}

int MCUI2C_GetBatteryInfo(McuBatteryInfo &battery)
{
    if (gMcuI2cModule->send(ReadBattery) != 0)
        return ZEL_FAIL("Fail to get battery status!");
    const auto [sufficient, level] = gMcuI2cModule->readings().battery;
    battery = {.sufficient = sufficient, .level = level};
    return 0;
}

int MCUI2C_getKey(McuKeyInfo &key)
{
    if (gMcuI2cModule->send(ReadKey, 0, bytesOf(byteOf(key.code, 0))) != 0)
        return -1;
    key.state = gMcuI2cModule->readings().keyState;
    return 0;
}

int MCUI2C_readShuntdownFlag(u32 &flag)
{
    if (gMcuI2cModule->send(ReadShutdownFlag) != 0)
        return ZEL_FAIL("Fail to read shutdown flag");
    flag = gMcuI2cModule->readings().shutdownFlag;
    return 0;
}

int MCUI2C_UpgradeStart(u32) { return gMcuI2cModule->startUpload(0); }

int MCUI2C_RawWrite(u32, Bytes image) { return gMcuI2cModule->upload(image); }

int MCUI2C_UpgradeEnd()
{
    gMcuI2cModule->upgrading = false;
    if (gMcuI2cModule->send(UpgradeEnd) != 0) {
        ZEL_ERROR("send cmd %d fail", static_cast<int>(UpgradeEnd));
        return ZEL_FAIL("update fail!");
    }
    ZEL_INFO("update success!");
    return 0;
}

// ---- Opening and closing ----

void MCUI2C_runThr() { gMcuI2cModule->keepAlive(nullptr); }

int MCUI2C_open(const McuInterfaceCfg &cfg)
{
    auto link = gMcuI2cModule.start();
    if (!link->hLock.create() || !link->hRwMutex.create())
        return ZEL_FAIL("Create mutex failed !");
    if (!link->device.create(cfg.i2c.device))
        return ZEL_FAIL("MCU i2c init failed !");
    link->logResetStatus();
    if (!link->keepAliveThread.start("zelMcuI2c", callback<MCUI2C_runThr>()))
        return ZEL_FAIL("Fail to create  mcu i2c run thread!");
    ZEL_INFO("MCU i2c init ok!");
    return link.commit();
}

int MCUI2C_close()
{
    gMcuI2cModule.reset();
    return 0;
}

constexpr McuOps kOps{
    .open = MCUI2C_open,
    .close = MCUI2C_close,
    .rawWrite = whileOpen<gMcuI2cModule, MCUI2C_RawWrite>,
    .readTemp = whileOpen<gMcuI2cModule, MCUI2C_readTemp>,
    .heaterOpen = whileOpen<gMcuI2cModule, MCUI2C_heaterOpen>,
    .heaterClose = whileOpen<gMcuI2cModule, MCUI2C_heaterClose>,
    .powerCtrl = whileOpen<gMcuI2cModule, MCUI2C_powerCtrl>,
    .syncMcu = whileOpen<gMcuI2cModule, MCUI2C_syncMcu>,
    .upgradeStart = whileOpen<gMcuI2cModule, MCUI2C_UpgradeStart>,
    .upgradeEnd = whileOpen<gMcuI2cModule, MCUI2C_UpgradeEnd>,
    .getBatteryInfo = whileOpen<gMcuI2cModule, MCUI2C_GetBatteryInfo>,
    .getKey = whileOpen<gMcuI2cModule, MCUI2C_getKey>,
    .shutdownHost = whileOpen<gMcuI2cModule, MCUI2C_shutdownHost>,
    .procWrite = whileOpen<gMcuI2cModule, MCUI2C_OpProcWrite>,
    .readAlarm = whileOpen<gMcuI2cModule, MCUI2C_readAlarm>,
    .writeAlarm = whileOpen<gMcuI2cModule, MCUI2C_writeAlarm>,
    .getMcuVertion = whileOpen<gMcuI2cModule, MCUI2C_GetMcuVertion>,
    .readShutdownFlag = whileOpen<gMcuI2cModule, MCUI2C_readShuntdownFlag>,
    .setAlarmPirThr = whileOpen<gMcuI2cModule, MCUI2C_setAlarmPirThr>,
};

}  // namespace

void MCUI2C_GenericOptSet(McuOps &ops) { ops = kOps; }

}  // namespace zel
