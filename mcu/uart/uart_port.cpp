// The serial line to the generic microcontroller.
#include "mcu/uart/uart_port.h"

#include "lib/deadline.h"

namespace zel {
namespace {

constexpr u32 kDirectionPollMs = 1;
constexpr u32 kTtyInputCapacity = 4096;

}  // namespace

int McuUartPort::MCUUART_pinInit(const McuUartCfg &cfg)
{
    if (!pins_.claim({cfg.muxPinB, cfg.muxValueB}, {cfg.muxPinA, cfg.muxValueA}))
        return -1;

    const Gpio transceiver(cfg.transceiverPin);
    if (cfg.transceiverMode == ZEL_MCU_TRANSCEIVER_NONE || !transceiver.present())
        return 0;
    if (!transceiver_.claimOutput(transceiver))
        return ZEL_FAIL("VEM_gpioGetPin failed !");
    transceiver_.set(0);
    isRs485_ = cfg.transceiverMode == ZEL_MCU_TRANSCEIVER_RS485;
    return !isRs485_ || directionLock_.create() ? 0 : ZEL_FAIL("Create direction lock failed !");
}

int McuUartPort::MCUUART_uartCfg(const ZelSerialLine &line)
{
    if (!tty_.open({"ttyS", "ttyAMA"}, line.number))
        return ZEL_FAIL("open ttyS(AMA)%u error", line.number);
    ZEL_INFO("open %s ok", tty_.path());
    return tty_.configure(line) ? 0 : -1;
}

void McuUartPort::setTransmitting(bool transmitting)
{
    if (!isRs485_)
        return;
    const Lock lock(directionLock_);
    transmitting_ = transmitting;
    transceiver_.set(transmitting ? 1 : 0);
}

bool McuUartPort::turnToReceive()
{
    if (!isRs485_)
        return true;
    const Lock lock(directionLock_);
    if (!transmitting_)
        transceiver_.set(0);
    return !transmitting_;
}

int McuUartPort::MCUUART_Read(MutableBytes bytes, u32 timeoutMs)
{
    if (!pollUntil(timeoutMs, kDirectionPollMs, [this] { return turnToReceive(); }))
        return kTimedOut;
    const Tty::Received received = tty_.read(bytes, timeoutMs);
    if (received.error != 0)
        return ZEL_FAIL("kernel_read fail, ret=%d", received.error);
    return received.count == bytes.size() ? 0 : kTimedOut;
}

int McuUartPort::MCUUART_Write(Bytes bytes)
{
    setTransmitting(true);
    const int written = tty_.writeAll(bytes);
    const int drained = written == 0 && isRs485_ ? tty_.drain(bytes.size()) : 0;
    setTransmitting(false);

    if (written != 0)
        return ZEL_FAIL("kernel_write error");
    if (drained != 0)
        ZEL_ERROR("ioctl(TIOCSERGETLSR) failed");
    return drained == JOQ_TIMED_OUT ? -1 : drained;
}

void McuUartPort::dropInput()
{
    std::array<u8, 64> bytes;
    for (u32 dropped = 0; dropped < kTtyInputCapacity && tty_.readSome(bytes) > 0;)
        dropped += bytes.size();
}

}  // namespace zel
