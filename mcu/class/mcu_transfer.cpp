// The commands of /dev/zelMcu that carry a McuIoctlRequest.
#include "mcu/class/mcu_transfer.h"

#include "core/hwid/zel_hwid.h"
#include "lib/byte_order.h"
#include "lib/list.h"
#include "mcu/class/mcu_module.h"

namespace zel {
namespace {

constexpr const char *kDataInError = "JOQ_memCopyFromUser is Fail!";

// One command in progress. Its steps log their failures.
class Transfer {
public:
    Transfer(const McuOps &routed, UserPtr argument) : routed(routed), argument_(argument) {}

    [[nodiscard]] const McuOps &named() const { return mcuOfType(request.type, request.index); }
    [[nodiscard]] u8 port() const { return byteOf(request.addr, 0); }

    // Only once the length has been found to fit.
    [[nodiscard]] MutableBytes data() const { return gMcuModule->transfer.first(request.len); }

    [[nodiscard]] bool dataIn(const char *error, Site site = {}) const
    {
        return reported(UserPtr(request.buf).readBytes(data()) ? 0 : -1, error, site) == 0;
    }

    // These give the command's result.

    [[nodiscard]] int dataOut(const char *error = kMcuCopyErrors.toUser, Site site = {}) const
    {
        return reported(UserPtr(request.buf).writeBytes(data()) ? 0 : -1, error, site);
    }

    [[nodiscard]] int requestOut(const char *error = kMcuCopyErrors.toUser, Site site = {}) const
    {
        return reported(argument_.write(request) ? 0 : -1, error, site);
    }

    // Hands over the bytes that an operation has put into data(), and their number.
    [[nodiscard]] int deliver(u32 count, Site site = {})
    {
        request.len = std::min(request.len, count);
        return dataOut(kMcuCopyErrors.toUser, site) == 0 ? requestOut(kMcuCopyErrors.toUser, site) : -1;
    }

    const McuOps &routed;
    McuIoctlRequest request{};

private:
    UserPtr argument_;
};

// ---- Raw access and firmware ----

int checkRawRead(const McuIoctlRequest &request)
{
    if (productLine() != ZEL_PRDT_LINE_RZ)
        return request.len <= ZEL_MCU_MAX_TRANSFER ? 0 : ZEL_FAIL("You Can not Read size large than 4096!");
    if (request.len > ZEL_MCU_RADAR_MAX_READ)
        return ZEL_FAIL("You Can not Read size large than %d!", ZEL_MCU_RADAR_MAX_READ);
    return request.addr == ZEL_MCU_RADAR_ADDRESS ? 0 : ZEL_FAIL("zel_mcu read radar addr must is 10");
}

int rawRead(Transfer &t)
{
    const McuOps &ops = t.named();
    if (!ops.rawRead)
        return 0;
    if (checkRawRead(t.request) != 0)
        return -1;
    const int count = ops.rawRead(t.request.addr, t.data());
    if (count >= 0)
        return t.deliver(count);
    ZEL_ERROR("RawRead failed !");
    return 0;  // an upgrade tool asks for answers that may not be there yet
}

int rawWrite(Transfer &t)
{
    if (!t.dataIn(kDataInError))
        return -1;
    const McuOps &ops = t.named();
    const int result = ops.rawWrite ? ops.rawWrite(t.request.addr, t.data()) : 0;
    if (result < 0)
        ZEL_ERROR("RawWrite failed , rwLen=%d!", result);
    return result;
}

// Only warns, so that the upload can go on.
int upgradeStart(Transfer &t)
{
    const McuOps &ops = t.named();
    if (ops.upgradeStart && ops.upgradeStart(t.request.len) != 0)
        ZEL_WARN("UpgradeStart failed !");
    return 0;
}

int upgradeEnd(Transfer &t)
{
    const McuOps &ops = t.named();
    return ops.upgradeEnd ? reported(ops.upgradeEnd(), "UpgradeEnd failed !") : 0;
}

int upgradeWireless(Transfer &t)
{
    const McuOps &ops = t.named();
    if (!ops.upgradeWireless || ops.upgradeWireless() == 0)
        return 0;
    ZEL_WARN("wireless upgrade failed !");
    return -1;
}

int resetMcu(Transfer &t)
{
    const McuOps *named = mcuFind(t.request.type);
    const McuOps &ops = named ? *named : t.routed;
    return ops.resetMcu ? checked(ops.resetMcu(), "ResetMcu failed !") : 0;
}

int initSpiConfig(Transfer &t)
{
    if (!t.dataIn(kDataInError))
        return -1;
    const McuOps &ops = mcuOfType(t.request.type);
    return ops.InitSpiConfig ? checked(ops.InitSpiConfig(t.data()), "InitSpiConfig failed !") : 0;
}

// ---- The serial ports and the CAN bus behind a microcontroller ----

int sendToPort(Transfer &t, int (*operation)(u8, Bytes), const char *error, Site site = {})
{
    if (!operation)
        return 0;
    if (!t.dataIn(kMcuCopyErrors.fromUser, site))
        return -1;
    return operation(t.port(), t.data()) < 0 ? ZEL_FAIL_AT(site, "%s", error) : 0;
}

int uartCfg(Transfer &t) { return sendToPort(t, t.routed.uartCfg, "UartCfg failed !"); }

int uartSend(Transfer &t) { return sendToPort(t, t.routed.uartSend, "UartSend failed !"); }

int uartGet(Transfer &t)
{
    if (!t.routed.uartGet)
        return 0;
    std::ranges::fill(t.data(), 0);
    const int count = t.routed.uartGet(t.port(), t.data());
    return count < 0 ? 0 : t.deliver(count);
}

int canSend(Transfer &t)
{
    if (!t.routed.canSend)
        return 0;
    if (!t.dataIn(kMcuCopyErrors.fromUser))
        return -1;
    return t.routed.canSend(t.data()) < 0 ? ZEL_FAIL("CanSend failed !") : 0;
}

int canGet(Transfer &t)
{
    if (!t.routed.canGet)
        return 0;
    const int count = t.routed.canGet(t.data());
    return count < 0 ? ZEL_FAIL("CanGet failed !") : t.deliver(count);
}

// ---- Access control ----

int getResetRequest(Transfer &t)
{
    if (!t.routed.resetIP)
        return 0;
    t.request.len = 1;
    u8 &requested = t.data().front();
    requested = 0;
    return t.routed.resetIP(requested) < 0 ? ZEL_FAIL("ResetIP failed !") : t.deliver(1);
}

int writeRfid(Transfer &t)
{
    if (!t.dataIn(kDataInError))
        return -1;
    const std::span<const McuEntry> entries = mcuCountedEntries();
    const McuOps *named = entries.size() > 1 ? mcuFind(t.request.type, 0, entries) : nullptr;
    const McuOps &ops = named ? *named : t.routed;
    if (!ops.writeRfid) {
        ZEL_INFO("WriteRfid is NULL");
        return 0;
    }
    if (const int result = reported(ops.writeRfid(t.request.addr, t.data()), "WriteRfid failed !"); result != 0)
        return result;
    return t.dataOut("JOQ_memCopyToUser pBuf is Fail!") == 0 ? t.requestOut("JOQ_memCopyToUser arg is Fail!") : -1;
}

// The outcome travels in the data, and the command itself succeeds.
int putCardNumber(Transfer &t)
{
    if (!t.routed.putCardNo)
        return 0;
    if (!t.dataIn(kDataInError))
        return -1;
    const int outcome = reported(t.routed.putCardNo(t.data()), "put card_no failed !");
    storeLe(gMcuModule->transfer.first(sizeof(outcome)), outcome);
    return t.dataOut();
}

int readPassword(Transfer &t)
{
    if (!t.routed.readPassword)
        return ZEL_FAIL("ReadPassword is NULL!");
    if (!t.dataIn(kDataInError))
        return -1;
    const MutableBytes buffer = gMcuModule->transfer.span();
    if (const int result = t.routed.readPassword(buffer, t.request.len); result != 0)
        return result;

    t.request.len = std::min<u32>(t.request.len, buffer.size());
    const int lengthResult = t.requestOut();
    const int dataResult = t.dataOut();
    std::ranges::fill(t.data(), 0);  // the buffer serves every command
    return lengthResult != 0 ? lengthResult : dataResult;
}

int setWiegandConfig(Transfer &t)
{
    if (!t.routed.setWiegandConfig)
        return 0;
    if (!t.dataIn(kDataInError))
        return -1;
    return reported(t.routed.setWiegandConfig(t.data()), "SetWiegand config failed !");
}

// ---- The table ----

enum class Length {
    Free,    // not the size of any data, or the command's own to test
    Write,   // at most ZEL_MCU_MAX_TRANSFER on every product line
    Buffer,  // at most the transfer buffer
};

enum class BadRequest { Silent, Logged };

struct Row {
    u32 command;
    int (*run)(Transfer &transfer);
    Length length;
    BadRequest badRequest;
};

constexpr Row kRows[] = {
    {ZEL_MCU_RAW_READ, rawRead, Length::Free, BadRequest::Silent},
    {ZEL_MCU_RAW_WRITE, rawWrite, Length::Write, BadRequest::Silent},
    {ZEL_MCU_UPGRADE_START, upgradeStart, Length::Free, BadRequest::Silent},
    {ZEL_MCU_UPGRADE_END, upgradeEnd, Length::Free, BadRequest::Silent},
    {ZEL_MCU_UART_CFG, uartCfg, Length::Buffer, BadRequest::Logged},
    {ZEL_MCU_UART_SEND, uartSend, Length::Buffer, BadRequest::Logged},
    {ZEL_MCU_UART_GET, uartGet, Length::Buffer, BadRequest::Logged},
    {ZEL_MCU_CAN_SEND, canSend, Length::Buffer, BadRequest::Logged},
    {ZEL_MCU_CAN_GET, canGet, Length::Buffer, BadRequest::Logged},
    {ZEL_MCU_GET_RESET_REQUEST, getResetRequest, Length::Free, BadRequest::Logged},
    {ZEL_MCU_RESET, resetMcu, Length::Free, BadRequest::Silent},
    {ZEL_MCU_INIT_SPI_CONFIG, initSpiConfig, Length::Write, BadRequest::Silent},
    {ZEL_MCU_WRITE_RFID, writeRfid, Length::Write, BadRequest::Logged},
    {ZEL_MCU_PUT_CARD_NUMBER, putCardNumber, Length::Buffer, BadRequest::Logged},
    {ZEL_MCU_READ_PASSWORD, readPassword, Length::Buffer, BadRequest::Silent},
    {ZEL_MCU_SET_WIEGAND_CONFIG, setWiegandConfig, Length::Buffer, BadRequest::Logged},
    {ZEL_MCU_UPGRADE_WIRELESS, upgradeWireless, Length::Free, BadRequest::Silent},
};

int checkLength(Length rule, u32 length)
{
    if (rule == Length::Write && length > ZEL_MCU_MAX_TRANSFER)
        return ZEL_FAIL("You Can not write size large than 4096!");
    if (rule == Length::Buffer && length > gMcuModule->transfer.size())
        return ZEL_FAIL("The data len %u is too long !", length);
    return 0;
}

}  // namespace

std::optional<int> runTransferCommand(u32 command, const McuOps &routed, UserPtr argument)
{
    const Row *row = findEntry(kRows, [=](const Row &candidate) { return candidate.command == command; });
    if (!row)
        return std::nullopt;

    Transfer transfer(routed, argument);
    if (!argument.read(transfer.request))
        return row->badRequest == BadRequest::Logged ? ZEL_FAIL("%s", kMcuCopyErrors.fromUser) : -1;
    return checkLength(row->length, transfer.request.len) == 0 ? row->run(transfer) : -1;
}

}  // namespace zel
