// The generic microcontroller on a serial line: its operations, and opening the link.
#include "mcu/uart/zel_mcuUart.h"

#include "core/hwid/zel_hwid.h"
#include "mcu/uart/uart_link.h"
#include "mcu/uart/wireless_upgrade.h"

namespace zel {
namespace {

using enum McuCommand;

constexpr u32 kVersionSize = 4;
constexpr u32 kRawReadTimeoutMs = 20;
constexpr u32 kLastUploadTarget = 2;
constexpr u32 kDefaultUploadTarget = 1;

bool isWireless(const McuInterfaceCfg &cfg) { return cfg.uart.wireless == ZEL_MCU_WIRELESS; }

// ---- Commands ----

int MCUUART_readTemp(TempValue &value) { return gMcuUartModule->readTemp(value); }

int MCUUART_heaterOpen(u32 channel) { return gMcuUartModule->send(HeaterOn, channel); }

int MCUUART_heaterClose(u32 channel) { return gMcuUartModule->send(HeaterOff, channel); }

int MCUUART_syncMcu() { return gMcuUartModule->send(Synchronise); }

int MCUUART_ReadAlarm(MutableBytes bits) { return gMcuUartModule->readAlarm(bits); }

int MCUUART_WriteAlarm(Bytes bits) { return gMcuUartModule->send(WriteAlarm, 0, bits); }

int MCUUART_GetMcuVertion(MutableBytes version) { return gMcuUartModule->readVersion(version, kVersionSize); }

int MCUUART_OpProcWrite(CommandLine line) { return gMcuUartModule->runDebugCommand(line); }

int MCUUART_GetLinkState(u32 port, u32 &state)
{
    if (gMcuUartModule->send(ReadLinkState, port) != 0)
        return ZEL_FAIL("Fail to MCUUART_GetLinkState");
    state = gMcuUartModule->readings().linkState;
    return 0;
}

int MCUUART_GetAdcValue(u32 &value)
{
    if (gMcuUartModule->send(ReadAdc) != 0)
        return ZEL_FAIL("Fail to MCUUART_GetAdcValue");
    value = gMcuUartModule->readings().adcValue;
    return 0;
}

// ---- Raw data ----

int MCUUART_UartSend(u8, Bytes bytes)
{
    const Lock lock(gMcuUartModule->hRwMutex);
    return gMcuUartModule->upgrading ? -1 : gMcuUartModule->port.MCUUART_Write(bytes);
}

// All or nothing. The receive thread takes bytes too, until the application has closed it.
int MCUUART_UartGet(u8, MutableBytes bytes)
{
    const Lock lock(gMcuUartModule->hRwMutex);
    if (gMcuUartModule->upgrading || !gMcuUartModule->port.isOpen())
        return -1;
    return gMcuUartModule->port.MCUUART_Read(bytes, kRawReadTimeoutMs) == 0 ? static_cast<int>(bytes.size()) : 0;
}

// The keep-alive goes on, or the microcontroller would reset the board.
int MCUUART_CloseThread()
{
    gMcuUartModule->receiveThread.release();
    return 0;
}

// ---- Firmware ----

int MCUUART_UpgradeStart(u32 target)
{
    return gMcuUartModule->startUpload(target <= kLastUploadTarget ? target : kDefaultUploadTarget);
}

int MCUUART_RawWrite(u32, Bytes image) { return gMcuUartModule->upload(image); }

int MCUUART_UpgradeEnd()
{
    constexpr std::array kEnd{XmodemBlock::kEndOfTransmission, XmodemBlock::kEndOfTransmission};
    const Lock lock(gMcuUartModule->hRwMutex);
    const int result = gMcuUartModule->port.MCUUART_Write(kEnd);
    gMcuUartModule->upgrading = false;
    if (result != 0)
        return -1;
    ZEL_INFO("update success!");
    return 0;
}

// ---- Opening and closing ----

void MCUUART_runThr() { gMcuUartModule->keepAlive("updateing, forbid feed"); }

int startThreads(McuUartLink &link, Site site = {})
{
    const Priority middle{JOQ_SCHED_NORMAL, (Priority::lowest().value + Priority::highest().value) / 2};
    if (!link.keepAliveThread.start("zelMcuUart", callback<MCUUART_runThr>()) ||
        !link.receiveThread.start("zelMcuUartRecv", callback<&McuUartLink::MCUUART_recvThr>(link), middle))
        return ZEL_FAIL_AT(site, "Fail to create  mcu uart run thread!");
    return 0;
}

int MCUUART_open(const McuInterfaceCfg &cfg)
{
    auto link = gMcuUartModule.start(cfg.uart);
    if (!link->hLock.create())
        return ZEL_FAIL("Create hLock failed !");
    if (!link->hRwMutex.create())
        return ZEL_FAIL("Create hRwMutex failed !");
    if (link->port.MCUUART_pinInit(cfg.uart) != 0)
        return ZEL_FAIL("MCUUART_pinInit failed !");
    if (link->port.MCUUART_uartCfg(cfg.uart.line) != 0)
        return ZEL_FAIL("MCUUART_uartCfg failed !");

    if (!isWireless(cfg)) {
        if (link->createQueues() != 0 || startThreads(*link) != 0)
            return -1;
        link->logResetStatus();
    }
    ZEL_INFO("MCU uart init ok!");
    return link.commit();
}

int MCUUART_close()
{
    gMcuUartModule.reset();
    return 0;
}

constexpr McuOps kOps{
    .open = MCUUART_open,
    .close = MCUUART_close,
    .rawWrite = whileOpen<gMcuUartModule, MCUUART_RawWrite>,
    .readTemp = whileOpen<gMcuUartModule, MCUUART_readTemp>,
    .heaterOpen = whileOpen<gMcuUartModule, MCUUART_heaterOpen>,
    .heaterClose = whileOpen<gMcuUartModule, MCUUART_heaterClose>,
    .syncMcu = whileOpen<gMcuUartModule, MCUUART_syncMcu>,
    .upgradeStart = whileOpen<gMcuUartModule, MCUUART_UpgradeStart>,
    .upgradeEnd = whileOpen<gMcuUartModule, MCUUART_UpgradeEnd>,
    .procWrite = whileOpen<gMcuUartModule, MCUUART_OpProcWrite>,
    .readAlarm = whileOpen<gMcuUartModule, MCUUART_ReadAlarm>,
    .writeAlarm = whileOpen<gMcuUartModule, MCUUART_WriteAlarm>,
    .uartSend = whileOpen<gMcuUartModule, MCUUART_UartSend>,
    .uartGet = whileOpen<gMcuUartModule, MCUUART_UartGet>,
    .getMcuVertion = whileOpen<gMcuUartModule, MCUUART_GetMcuVertion>,
    .getLinkState = whileOpen<gMcuUartModule, MCUUART_GetLinkState>,
    .getAdcValue = whileOpen<gMcuUartModule, MCUUART_GetAdcValue>,
    .closeThread = whileOpen<gMcuUartModule, MCUUART_CloseThread>,
    .upgradeWireless = onOpenLink<gMcuUartModule, MCUUART_UpgradeWireless>,
};

}  // namespace

int ZEL_mcuUartInit()
{
    // On access-control terminals a serial descriptor stands for another microcontroller, with a link of its own.
    if (productLine() == ZEL_PRDT_LINE_QE)
        return 0;
    const std::optional<McuDescriptors> descriptors = mcuDescriptors();
    if (!descriptors)
        return -1;

    McuOps ops = kOps;
    if (!descriptors->empty() && isWireless(descriptors->front())) {
        ops.readTemp = nullptr;
        ops.getMcuVertion = nullptr;
    }
    return mcuStartFirstLink(*descriptors, ZEL_MCU_INTERFACE_UART, ops, "MCUUART_open is fail!");
}

int ZEL_mcuUartExit() { return MCUUART_close(); }

}  // namespace zel
