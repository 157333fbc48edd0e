// What the bridge's core and its chip drivers share.
#pragma once

#include <atomic>

#include "board/bridge/bridge_bus.h"
#include "board/bridge/byte_ring.h"
#include "board/bridge/zel_i2c2uart.h"
#include "lib/char_device.h"
#include "lib/gpio.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "lib/proc_file.h"
#include "lib/thread.h"

namespace zel::bridge {

constexpr u32 kFifoResetMs = 10;
constexpr u32 kSamplesPerBit = 16;
constexpr u32 kMaxDivisor = 0xFFFF;
// A chip that never runs dry must not keep the worker from the other channel.
constexpr u32 kMaxReceiveRun = ZEL_UART_RING_SIZE;

// The mutexes are taken in the order in which they stand here.
struct Channel {
    u32 index = 0;

    Mutex mutex;
    OpenCount opens;
    std::atomic<bool> isOpen{false};  // for those who do not hold the mutex

    Mutex hTmiosMutex;
    I2C2UartTermios termios{};

    Mutex hRedaMutex;
    std::array<u8, ZEL_UART_RING_SIZE> readStage{};

    Mutex hWriteMutex;
    std::array<u8, ZEL_UART_RING_SIZE> writeStage{};

    Mutex sendMutex;  // from the ring to the chip, so that a writer and the worker keep the bytes in order
    std::atomic<u32> sentCount{0};

    ByteRing received;
    ByteRing toSend;
    WaitObject hReadWait;
    CharDevice device;
};

// What a pass of the worker found, from the least pressing to the most.
enum class Pass { Idle, Served, Unfinished };

// Each operation logs its own failures.
struct Chip {
    u32 type;
    const char *notFitted;  // logged on a board with another chip
    u32 defaultCrystalHz;
    const char *procName;
    ProcOps procOps;
    bool needsProcFile;

    bool (*startClocks)();       // may be null
    void (*enableInterrupts)();  // may be null
    void (*enableRs485)(const Channel &channel);

    bool (*enable)(const Channel &channel);
    bool (*disable)(const Channel &channel);
    // Under the settings mutex. It stores the settings once the chip has them.
    bool (*setTermios)(Channel &channel, const I2C2UartTermios &termios);
    bool (*resetReceiveFifo)(const Channel &channel);
    bool (*resetTransmitFifo)(const Channel &channel);
    bool (*write)(const Channel &channel, u8 byte);
    Pass (*service)();

    bool (*setExpanderDirection)(const Access &access, u8 outputs);
    std::optional<u8> (*readExpander)(const Access &access);
    bool (*writeExpander)(const Access &access, u8 levels);
};

// A board has one chip, so the drivers share this.
struct Bridge {
    const Chip *chip = nullptr;
    u32 crystalHz = 0;
    std::atomic<u32> irq_times{0};
    Pin interruptPin;
    Bus bus;
    std::array<Channel, ZEL_UART_CHANNELS> channels;
    WaitObject hKWait;
    Thread worker;
    PinInterrupt interrupt;
    ProcFile proc;
};
extern ModuleState<Bridge> gI2C2Uart_ModuleObj;

// `writeReg(hold(), …)` holds the chip to the end of the statement, so a statement may have only one.
[[nodiscard]] inline Access hold() { return Access(gI2C2Uart_ModuleObj->bus); }

// For steps whose failure has a line of its own: `return check(writeReg(…), "enable fail !");`
template <class Result>
[[nodiscard]] Result check(Result result, const char *error, Site site = {})
{
    if (!result)
        ZEL_ERROR_AT(site, "%s", error);
    return result;
}

int start(const Chip &chip);
int stop(const Chip &chip);

[[nodiscard]] int I2C2UART_init(Channel &channel, u32 index, const ZEL_I2C2UartChannelCfg &cfg);
bool I2C2UART_flushInBuf(Channel &channel);
// Empties the transmit ring into the chip. What follows a byte that fails is dropped.
[[nodiscard]] bool sendQueued(Channel &channel);
[[nodiscard]] bool requireOpen(const Channel &channel, Site site = {});

void fillExpanderSlots();
[[nodiscard]] int startExpander(const ZEL_I2C2UartParamsCfg &cfg);

}  // namespace zel::bridge
