// The bridge chip's eight general-purpose pins.
#include "board/bridge/bridge.h"
#include "core/misc/zel_misc.h"

namespace zel {
namespace {

using namespace bridge;  // NOLINT(google-build-using-namespace)

// Reads and writes the pins as one byte, with pin 0 in bit 0, for other modules and for the start
// of the bridge. Calls from outside first take a use of the bridge and fail if they get none;
// startExpander() runs inside start() and goes to the chip directly. A change to one pin holds a
// single Access over its read and write, because the chip takes all eight levels at once.
constexpr u32 kPinCount = 8;
constexpr u8 kLevelsAtStartOnSpi = 0x19;

std::optional<u8> readPins(const Access &access)
{
    return check(gI2C2Uart_ModuleObj->chip->readExpander(access), "Read iic2uart gpio state fail !");
}

bool writePins(const Access &access, u8 levels)
{
    return check(gI2C2Uart_ModuleObj->chip->writeExpander(access, levels), "Write iic2uart gpio state fail !");
}

int readState(u8 &state)
{
    const auto bridge = gI2C2Uart_ModuleObj.use();
    // The temporary from hold() lasts for this statement, so the lock covers just the one read. On
    // failure the caller's state stays untouched.
    const std::optional<u8> levels = bridge ? readPins(hold()) : std::nullopt;
    if (!levels)
        return -1;
    state = *levels;
    return 0;
}

int I2C2UART_writeGpioState(u8 state)
{
    const auto bridge = gI2C2Uart_ModuleObj.use();
    return bridge && writePins(hold(), state) ? 0 : -1;
}

// A board that uses all pins as inputs has a row of switches on them.
void logSwitches()
{
    const std::optional<u8> levels = readPins(hold());
    if (!levels)
        return;
    // After the reversal pin 0 is in bit 7 and pin 7 in bit 0, so the low four bits logged below
    // are pins 7 to 4 and the 0x80 bit is pin 0.
    const u8 switches = I2C2UART_changeGpioState(*levels);
    ZEL_INFO("SWITCH_STATUS = 0x%02x", switches);
    ZEL_INFO("SWITCH_STATUS_LOW4BITS = 0x%02x", switches & 0x0F);
    ZEL_INFO("SWITCH_STATUS_BIT8 = 0x%02x", switches & 0x80);
}

}  // namespace

void bridge::fillExpanderSlots()
{
    // start() fills these before the bridge object exists; the two that reach the chip check for a
    // bridge on each call.
    ZelMiscCbTable &slots = ZEL_miscGetCbParams();
    slots.OpGetI2C2UARTState = readState;
    slots.OpChangeI2C2UARTState = I2C2UART_changeGpioState;
    slots.OpSetI2C2UARTState = I2C2UART_writeGpioState;
}

int bridge::startExpander(const ZEL_I2C2UartParamsCfg &cfg)
{
    // The direction is set before the pins are read or driven. A failure here fails the start,
    // while one in the steps below is just logged.
    if (!gI2C2Uart_ModuleObj->chip->setExpanderDirection(hold(), cfg.expanderDirection))
        return ZEL_FAIL("set iic2uart gpio direction set fail !");
    if (cfg.busKind == ZEL_BRIDGE_BUS_I2C && cfg.expanderDirection == 0)
        logSwitches();
    if (cfg.busKind == ZEL_BRIDGE_BUS_SPI)
        writePins(hold(), kLevelsAtStartOnSpi);
    return 0;
}

std::optional<u32> expanderLevel(u32 pin)
{
    u8 levels = 0;
    if (pin >= kPinCount || readState(levels) != 0)
        return std::nullopt;
    // With levels 0x19, pin 3 gives 0x19 >> 3 = 3 and so 1, and pin 1 gives 0x0C and so 0.
    return levels >> pin & 1;
}

std::optional<u8> setExpanderPin(u32 pin, bool high)
{
    // Declared ahead of the Access and so released after it: the lock lives in the bridge and must
    // be let go first.
    const auto bridge = gI2C2Uart_ModuleObj.use();
    if (!bridge || pin >= kPinCount)
        return std::nullopt;

    const Access access = hold();
    const u8 mask = 1 << pin;
    const std::optional<u8> before = readPins(access);
    // With 0x19 before, setting pin 1 high writes 0x1B and returns 0x19. A failed read skips the
    // write, as the other seven levels would be unknown.
    return before && writePins(access, high ? *before | mask : *before & ~mask) ? before : std::nullopt;
}

extern "C" int I2C2UART_readGpioState(u8 *state)
{
    const auto bridge = gI2C2Uart_ModuleObj.use();
    // Serves the SC16IS752 alone; readState() in the slot table works for either chip.
    if (!state || !bridge || bridge->chip->type != ZEL_BRIDGE_SC16IS752)
        return ZEL_FAIL("Read iic2uart gpio state fail !");
    return readState(*state);
}

extern "C" int I2C2UART_readGpioChgState(u8 *state)
{
    if (I2C2UART_readGpioState(state) != 0)
        return ZEL_FAIL("I2C2UART_readGpioChgState failed");
    *state = I2C2UART_changeGpioState(*state);
    return 0;
}

// Mirrors the byte: 0x19 (00011001) becomes 0x98 (10011000). Applied twice, it gives the first
// value back.
extern "C" u8 I2C2UART_changeGpioState(u8 value)
{
    u8 reversed = 0;
    for (u32 bit = 0; bit < kPinCount; ++bit)
        reversed = reversed << 1 | (value >> bit & 1);
    return reversed;
}

}  // namespace zel
