// The skeleton of a card reader on a serial line.
#include "mcu/rfcard/serial_reader.h"

#include <tuple>

#include "core/zel_tib.h"

namespace zel {
namespace {

constexpr u32 kResetMs = 10;
constexpr u32 kIdleMs = 200;
constexpr u32 kReadSleepMs = 100;
constexpr u32 kCheckTimeoutMs = 1000;

}  // namespace

int SerialReader::init(const ZEL_RfcardCfg &cfg, Site site)
{
    if (cfg.interface > ZEL_RFCARD_INTERFACE_SERIAL)
        return ZEL_FAIL_AT(site, "Unknow RF Interface TYPE :%x.", cfg.interface);
    pulseReset(Gpio(cfg.resetGpio));
    if (cfg.interface != ZEL_RFCARD_INTERFACE_SERIAL)
        return ZEL_FAIL_AT(site, "Unsupport RF Interface TYPE :%02x.", cfg.interface);

    // The boot loader may have routed the pins already, so the port is tried whatever this gives.
    std::ignore = pins_.claim({cfg.firstMuxPin, cfg.firstMuxValue}, {cfg.secondMuxPin, cfg.secondMuxValue}, site);
    if (model_.openTty(tty_, cfg) != 0 || createQueues(site) != 0)
        return -1;
    if (!thread_.start(model_.threadName, callback<&SerialReader::run>(*this)))
        return ZEL_FAIL_AT(site, "Fail to create  rfcard uart run thread!");
    return 0;
}

void SerialReader::pulseReset(Gpio reset)
{
    if (!reset.present() || (!reset_.claimOutput(reset) && !model_.resetsUnclaimed()))
        return;
    reset.setDirection(VEM_GPIO_OUTPUT);
    reset.pulse(0, kResetMs);
}

int SerialReader::createQueues(Site site)
{
    if (!hRfcardFreeQue_.create(pool_.size()))
        return ZEL_FAIL_AT(site, "Fail to create hRfcardFreeQue!");
    if (!hRfcardDataQue_.create(pool_.size()))
        return ZEL_FAIL_AT(site, "Fail to create hRfcardDataQue!");
    for (RfcardCardInfo &record : pool_) {
        if (!hRfcardFreeQue_.put(&record))
            return ZEL_FAIL_AT(site, "Fail to put queue!");
    }
    return 0;
}

void SerialReader::run()
{
    while (!JOQ_thrShouldStop()) {
        if (scanning_)
            model_.receiveFrame(*this);
        else
            JOQ_msleep(kIdleMs);
    }
}

bool SerialReader::read(MutableBytes bytes, Site site) const
{
    const Tty::Received received = tty_.read(bytes, kReadSleepMs);
    if (received.error != 0) {
        ZEL_tibWrite(ZEL_TIB_RFCARD_READ);
        ZEL_ERROR_AT(site, "kernel_read fail, ret=%d", received.error);
        JOQ_msleep(kReadSleepMs);
    }
    return received.count == bytes.size();
}

void SerialReader::deliver(u32 kind, Bytes number, Site site)
{
    RfcardCardInfo *record = hRfcardFreeQue_.take().value_or(nullptr);
    if (!record)
        return ZEL_ERROR_AT(site, "JOQ_queGet hRfcardFreeQue fail");
    *record = {.kind = kind, .length = number.size()};
    std::ranges::copy(number, record->number);
    if (!hRfcardDataQue_.put(record))
        ZEL_ERROR_AT(site, "JOQ_quePut fail, count:%d", hRfcardDataQue_.count());
}

int SerialReader::check(RfcardCardInfo &card)
{
    scanning_ = true;
    RfcardCardInfo *record = hRfcardDataQue_.take(kCheckTimeoutMs).value_or(nullptr);
    if (!record)
        return -1;
    card = *record;
    return hRfcardFreeQue_.put(record) ? 0 : ZEL_FAIL("Fail to put queue!");
}

}  // namespace zel
