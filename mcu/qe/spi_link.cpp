// Carries frames to and from the access-control microcontroller over SPI.
#include "mcu/qe/spi_link.h"

#include "core/hwid/zel_hwid.h"
#include "core/zel_tib.h"
#include "lib/byte_order.h"
#include "lib/list.h"

namespace zel {
namespace {

using enum PackType;

constexpr u32 kTransferTimeoutMs = 1000;
constexpr u32 kMaxRawRead = 128;
constexpr u32 kMaxRawWrite = 2048;
constexpr u32 kRawReadPauseUs = 10;
constexpr u32 kRingSize = 4095;
constexpr u32 kChunkSize = 4;

// The data thread outranks every application, so it must sleep now and then even if the pin is stuck.
constexpr u32 kChunksInABurst = 64;
constexpr u32 kBurstPauseMs = 5;
constexpr u32 kFailurePauseMs = 10;

constexpr u32 kReplyTimeoutMs = 500;
constexpr u32 kUpgradeSettleMs = 300;
constexpr u32 kDevInfoTries = 3;
constexpr u32 kDumpBytesInALine = 32;

// clang-format off
constexpr QueueLayout kQueues[] = {
    {Alarm, 64},       {Key, 64},         {Card, 64},       {Version, 64},    {CardWithKind, 64}, {IpReset, 64},
    {DevInfo, 64},     {PutCardData, 64}, {Password, 64},   {FaultCode, 64},  {PowerState, 64},   {WiegandCard, 64},
    {AdcValue, 64},    {Finger, 256},     {Com2Data, 128, QueueKind::Stream}, {CanData, 128, QueueKind::Stream},
    // Nobody reads these.
    {PackType{0}, 64}, {DoorLock, 64}, {PackType{8}, 64}, {PackType{9}, 64}, {PackType{10}, 64}, {Led, 64},
    {LedColour, 64},   {Sync, 64},
};
// clang-format on

bool isAccepted(PackType type)
{
    return type <= PowerState || contains(std::array{Finger, SmartHome, WiegandCard, AdcValue}, type);
}

// Some products share a firmware, which must be told which of them it is in.
std::optional<u8> devInfoOfProduct()
{
    const std::string_view name = ZEL_hwidGetPdtName();
    if ((name.starts_with("Tamrel1") && !name.starts_with("Tamrel1K")) || name.starts_with("Tamrel3P"))
        return 2;
    return name.starts_with("Tamrel3Q") ? std::optional<u8>(1) : std::nullopt;
}

void dumpSent(Bytes bytes)
{
    JOQ_TimeOfDay now{};
    JOQ_getTimeOfDay(&now);
    ZEL_RAW("===== Send time:%d s, %d ms =====\n", now.seconds, now.microseconds / 1000);
    for (u32 i = 0; i < bytes.size(); ++i)
        ZEL_RAW("TxBuf[%d]=0x%x\n", i, bytes[i]);
    ZEL_RAW("\n\n");
}

void dumpReceived(const McuDataPack &pack)
{
    if (pack.type() == Card || pack.type() == CardWithKind)
        return;
    JOQ_logWrite(JOQ_LOG_INFO, 2, "[zel] spi rx msg: ");
    PasswordFilter filter;
    u32 printed = 0;
    for (const u8 byte : pack.bytes()) {
        if (!filter.passes(byte))
            continue;
        if (printed++ % kDumpBytesInALine == 0)
            ZEL_RAW("\n");
        ZEL_RAW("0x%02x ", byte);
    }
    ZEL_RAW("\n");
}

}  // namespace

// ---- Opening and closing ----

QeSpiLink::QeSpiLink() : spi_(kTransferTimeoutMs), parser_(QeSpiPorts::kMaxMessage, isAccepted) {}

int QeSpiLink::MCUSPIQE_open(const McuInterfaceCfg &cfg)
{
    if (ports.create(cfg.fifoSize) != 0)
        return -1;
    if (!queues.allocate(kQueues))
        return ZEL_FAIL("can not alloc fifo...");
    if (!queues.createLock() || !busLock_.create())
        return ZEL_FAIL("Create mutex failed !");
    if (!parserWait_.create())
        return ZEL_FAIL("Create rfid spi thr kWait failed !");
    if (mcuSpiInit(spi_, cfg.spi, "MCUSPIQE_spiInit") != 0)
        return -1;
    if (MCUSPIQE_gpioIntInit(Gpio(cfg.spi.dataReadyGpio)) != 0)
        return ZEL_FAIL("MCUSPIQE_gpioIntInit failed !");
    if (!parserThread_.start("zelMcuSpiParse", callback<&QeSpiLink::MCUSPIQE_parseDataPackThead>(*this),
                             Priority::highest(JOQ_SCHED_REALTIME)))
        return ZEL_FAIL("Fail to create muc spi thread!");

    ZEL_INFO("EnableInt GPIO:%d", dataReady_.pin());
    if (enableInterrupt() != 0 || powerUp(cfg) != 0)
        return -1;
    ZEL_INFO("MCU SPI init ok!");
    return 0;
}

int QeSpiLink::MCUSPIQE_gpioIntInit(Gpio dataReady)
{
    if (!ring_.allocate(kRingSize))
        return ZEL_FAIL("ERROR: malloc fail");
    if (!dataWait_.create())
        return ZEL_FAIL("Create rfid spi thr kWait failed !");

    ZEL_INFO("GetPin Interrupt GPIO:%d", dataReady.pin());
    if (!dataReady.present() || !dataReady_.claimInput(dataReady))
        return ZEL_FAIL("Fail to Get pin");
    ZEL_INFO("RegInt GPIO:%d", dataReady.pin());
    if (!interrupt_.attach(dataReady, VEM_TRIGGER_FALLING, callback<&QeSpiLink::MCUSPIQE_gpio2Isr>(*this)))
        return ZEL_FAIL("VEM_gpioRegInt failed");
    if (!dataThread_.start("zelMcuSpiData", callback<&QeSpiLink::MCUSPIQE_getDataPackThead>(*this),
                           Priority::highest(JOQ_SCHED_REALTIME)))
        return ZEL_FAIL("Fail to create mcu kThr!");
    return 0;
}

int QeSpiLink::enableInterrupt()
{
    if (!interrupt_.enable()) {
        ZEL_BARE_ERROR("VEM_gpioEnableInt failed! ");
        return -1;
    }
    if (hasData())  // the pin fell unseen, and will not fall again before it is served
        dataWait_.wake();
    return 0;
}

int QeSpiLink::powerUp(const McuInterfaceCfg &cfg)
{
    const Gpio power(cfg.powerGpio);
    if (cfg.powerEnable == 0 || !power.present())
        return 0;
    if (!power_.claimOutput(power))
        return ZEL_FAIL("Fail to Get pin");
    power_.set(cfg.powerLevel);
    ZEL_INFO("MCU power init ok!");
    return 0;
}

bool QeSpiLink::stop()
{
    const std::array released{parserThread_.release(), dataThread_.release(), interrupt_.release(),
                              dataReady_.release(),    power_.release(),      spi_.release()};
    return !contains(released, false);
}

int QeSpiLink::MCUSPIQE_upgradeStart(u32)
{
    upgrading_ = true;
    if (!interrupt_.disable()) {
        ZEL_BARE_ERROR("VEM_gpioDisableInt failed! ");
        return -1;
    }
    ZEL_INFO("MCUSPIQE update begin!");
    JOQ_msleep(kUpgradeSettleMs);
    return 0;
}

int QeSpiLink::MCUSPIQE_upgradeEnd()
{
    endUpgrade();
    if (enableInterrupt() != 0)
        return -1;
    ZEL_INFO("MCUSPIQE update end!");
    return 0;
}

// ---- The bus ----

// Under the bus lock.
void QeSpiLink::MCUSPIQE_writeDataToBuf(Bytes bytes)
{
    if (!ring_.put(bytes)) {
        ZEL_ERROR("tempBuf is Just full, not store currently,return ");
        ZEL_ERROR("MCUSPIQE_writeDataToBuf failed!");
    }
    parserWait_.wake();
}

u32 QeSpiLink::MCUSPIQE_readDataFmBuf(MutableBytes bytes)
{
    const Lock lock(busLock_);
    return ring_.take(bytes);
}

bool QeSpiLink::clockIn()
{
    std::array<u8, kChunkSize> chunk{};
    const Lock lock(busLock_);
    if (!spi_.exchange(chunk))
        return false;
    MCUSPIQE_writeDataToBuf(chunk);
    return true;
}

void QeSpiLink::MCUSPIQE_getDataPackThead()
{
    for (u32 chunks = 1; !JOQ_thrShouldStop(); ++chunks) {
        // Only a request to stop ends this wait without a wake-up.
        if (!hasData() && dataWait_.wait() != WaitResult::Woken)
            return;
        if (clockIn()) {
            JOQ_msleep(chunks % kChunksInABurst == 0 ? kBurstPauseMs : 0);
        } else {
            ZEL_ERROR("Fail to read!");
            JOQ_msleep(kFailurePauseMs);
        }
    }
}

int QeSpiLink::MCUSPIQE_rawWrite(u32, MutableBytes bytes)
{
    if (bytes.size() > kMaxRawWrite)
        return ZEL_FAIL("mcu write input error. p1 = %p, p2 = %u", bytes.data(), bytes.size());
    if (bytes.empty())
        return 0;
    if (debug)
        dumpSent(bytes);

    const Lock lock(busLock_);
    if (!spi_.exchange(bytes)) {
        ZEL_tibWrite(kTibWrite);
        return ZEL_FAIL("Fail to write");
    }
    if (!upgrading_)
        MCUSPIQE_writeDataToBuf(bytes);
    return bytes.size();
}

// For the boot loader's answers: these bytes pass the ring by.
int QeSpiLink::MCUSPIQE_rawRead(u32, MutableBytes bytes)
{
    if (bytes.size() > kMaxRawRead)
        return ZEL_FAIL("MCUSPIQE_rawRead input error. p1 = %p, p2 = %u", bytes.data(), bytes.size());
    if (bytes.empty() || !hasData())
        return 0;
    std::ranges::fill(bytes, 0);
    if (!spi_.exchange(bytes)) {
        ZEL_tibWrite(kTibRead);
        return ZEL_FAIL("Fail to read!");
    }
    JOQ_udelay(kRawReadPauseUs);
    return bytes.size();
}

int QeSpiLink::sendCmd(PackType type, Bytes payload)
{
    if (upgrading_) {
        ZEL_INFO("MCU is upgrading");
        return 0;
    }
    if (payload.size() > McuDataPack::kMaxPayload)
        return refuseLength(payload.size());
    McuDataPack pack(type, payload);
    return MCUSPIQE_rawWrite(0, pack.bytes()) < 0 ? ZEL_FAIL_AT("MCUSPIQE_sendCmd", "MCUSPIQE_rawWrite failed!") : 0;
}

// ---- Messages ----

void QeSpiLink::MCUSPIQE_parseDataPackThead()
{
    std::array<u8, 64> bytes{};
    while (!JOQ_thrShouldStop()) {
        const u32 count = MCUSPIQE_readDataFmBuf(bytes);
        for (const u8 byte : std::span(bytes).first(count)) {
            if (parser_.feed(byte) == PackParser::Outcome::Frame)
                MCUSPIQE_parseMsg(parser_.pack());
        }
        if (count == 0 && parserWait_.wait() != WaitResult::Woken)
            return;
    }
}

void QeSpiLink::MCUSPIQE_parseMsg(const McuDataPack &pack)
{
    switch (pack.type()) {
    case SerialExtend:
        ports.fileExtension(pack.payload());
        break;
    case SmartHome:
        ports.fileSmartHome(pack.payload());
        break;
    case IccardEncryption:
        answerEncryptionRequest(pack.payload());
        break;
    case DevInfo:
        file(pack);
        answerDevInfo();
        break;
    case FaultCode:
        file(pack);
        MCU_writeErrorCode();
        break;
    default:
        file(pack);
    }
    if (debug)
        dumpReceived(pack);
}

void QeSpiLink::file(const McuDataPack &pack)
{
    const MessageQueues::Filed filed = queues.file(pack);
    if (filed == MessageQueues::Filed::NoQueue)
        ZEL_WARN("unknow packet:%d", numberOf(pack.type()));
    else if (filed == MessageQueues::Filed::Overflow)
        ZEL_BARE_WARN("FIFO full, MSG_TYPE:%d", numberOf(pack.type()));
}

int QeSpiLink::take(PackType type, MutableBytes buffer)
{
    const u32 length = queues.takeRecord(type, buffer).value_or(0);
    if (length <= buffer.size())
        return length;
    return ZEL_FAIL_AT("MCUSPIQE_fifoOutLocked", "Buf size is not enough! type:%d,len:%d rlen:%d", numberOf(type),
                       length, buffer.size());
}

void QeSpiLink::MCU_writeErrorCode()
{
    std::array<u8, sizeof(u32)> code{};
    if (std::cmp_equal(take(FaultCode, code), code.size()))
        return ZEL_tibWrite(loadLe32(code));
    ZEL_BARE_WARN("mcu spi get data ret not eq 4!");
    ZEL_BARE_WARN("MCU_writeErrorCode failed! ");
}

int QeSpiLink::getSoftwareVer(QeLink::Version &version)
{
    constexpr Site kSite = "MCUSPIQE_getSoftwareVer";
    if (requestVersion() != 0)
        return ZEL_FAIL_AT(kSite, "Fail to getSoftwareVer");
    return awaitVersion(version, kReplyTimeoutMs, kSite);
}

// ---- Telling the microcontroller its product ----

bool QeSpiLink::offerDevInfo(u8 value)
{
    if (sendByte(SetDevInfo, value) != 0 || sendByte(DevInfo, value) != 0) {
        ZEL_ERROR("Fail to set dev info");
        return false;
    }
    u8 held = 0;
    const int length = awaitReply(DevInfo, mutableBytesOf(held), sizeof(held), kReplyTimeoutMs);
    if (length < 1)
        ZEL_ERROR("get dev info Err,status=%d", length);
    return length >= 1 && held == value;
}

void QeSpiLink::MCUSPIQE_setDevInfo()
{
    const std::optional<u8> value = devInfoOfProduct();
    if (!value)
        return;
    for (u32 tries = 0; tries < kDevInfoTries; ++tries) {
        if (offerDevInfo(*value))
            return;
    }
    ZEL_ERROR("set dev info fail");
}

void QeSpiLink::answerDevInfo()
{
    const std::optional<u8> value = devInfoOfProduct();
    if (value && sendByte(SetDevInfo, *value) != 0) {
        ZEL_ERROR("Fail to set dev info");
        ZEL_ERROR("set dev info fail");
    }
}

}  // namespace zel
