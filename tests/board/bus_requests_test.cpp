// The board's requests that reach a chip and copy data out, go past some of their failures or set a device up, each
// with its transfers failed in turn; the request sweep fails the others. Left out: the bridge's reads, which take
// their answer from what was read before.
#include <zel/eeprom.h>
#include <zel/flash.h>
#include <zel/led.h>
#include <zel/mcu.h>
#include <zel/misc.h>
#include <zel/rtc.h>
#include <zel/uart_bridge.h>

#include <unistd.h>

#include <algorithm>

#include "tests/chips/access_mcu.h"
#include "tests/chips/led_controllers.h"
#include "tests/chips/rx_clock.h"
#include "tests/demo/demo.h"
#include "tests/rig/failed_transfers.h"

using namespace rig;

namespace {

// A write of the bridge's channel gives how many bytes reached the chip: each takes a look at the room in its FIFO
// and the byte itself.
void countsWhatWasSent(const Try &made)
{
    const int sent = static_cast<int>((made.nth - 1) / 2);
    if (sent == 0) {
        fails()(made);
    } else {
        EXPECT_EQ(made.result, sent);
    }
}

// A read of the flash, at its start; the position stays.
int readFlash(const Device &device, Memory &memory)
{
    return static_cast<int>(::read(device.fd(), memory.data() + kData, 16));
}

// A write of the SPI EEPROM, of the memory's 0xEE bytes.
const EepromRwParam kSpiWrite{.offset = 28, .length = 8};

Bytes spiEeprom(const Device &device, EepromRwParam request, Bytes data)
{
    request.buffer = static_cast<u32>(reinterpret_cast<uintptr_t>(data.data()));
    EXPECT_EQ(device.ioctl(ZEL_EEPROM_READ, &request), 0);
    return data;
}

void clearsTheWrite(const Device &device)
{
    Bytes zeros(kSpiWrite.length, 0);
    EepromRwParam request = kSpiWrite;
    request.buffer = static_cast<u32>(reinterpret_cast<uintptr_t>(zeros.data()));
    ASSERT_EQ(device.ioctl(ZEL_EEPROM_WRITE, &request), 0);
    ASSERT_EQ(spiEeprom(device, kSpiWrite, Bytes(kSpiWrite.length)), zeros);
}

void storesTheWrite(const Try &made)
{
    EXPECT_EQ(spiEeprom(made.device, kSpiWrite, Bytes(kSpiWrite.length)), Bytes(kSpiWrite.length, 0xEE));
}

const Request kRequests[] = {
    {"RtcReadTime", "zelRtc", Bus::I2c, 1, RxClock::kAddress, none, command(ZEL_RTC_READ_TIME)},
    // Reads within a page: a read that spans pages copies each page out as it comes.
    {"EepromReadI2c", "zelEEPROM", Bus::I2c, 5, 0x54,
     withBuffer(EepromRwParam{.offset = 64, .length = 8}, &EepromRwParam::buffer), command(ZEL_EEPROM_READ)},
    {"EepromReadSpi", "zelEEPROM1", Bus::Spi, 2, 1,
     withBuffer(EepromRwParam{.offset = 32, .length = 8}, &EepromRwParam::buffer), command(ZEL_EEPROM_READ)},
    // Over two pages; each page's write is enabled and disabled around it, and those two may fail unheeded.
    // The bytes are cleared before each try, and then hold what it wrote.
    {"EepromWriteSpi", "zelEEPROM1", Bus::Spi, 2, 1, withBuffer(kSpiWrite, &EepromRwParam::buffer),
     command(ZEL_EEPROM_WRITE), ignores("Fail to VEM_spiTransfer", {2, 4, 7, 9}, storesTheWrite), clearsTheWrite},
    {"BridgeWrite", "zelUart0", Bus::I2c, 4, 0x48, withBuffer(I2C2UartXferReq{.length = 8}, &I2C2UartXferReq::buffer),
     command(ZEL_UART_WRITE), countsWhatWasSent},
    {"FlashRead", "qv_flash", Bus::Spi, 2, 0, none, readFlash},
    // A first open sets the chip up: the clock is enabled, the bridge's channel takes its line and its interrupts.
    firstOpen("RtcFirstOpen", "zelRtc", Bus::I2c, 1, RxClock::kAddress),
    firstOpen("BridgeFirstOpen", "zelUart0", Bus::I2c, 4, 0x48),
};

class BoardRequests : public FailedTransfers {};

TEST_P(BoardRequests, FailEachTransferInTurnAndCopyNothing)
{
    demo::fit(board);
    board.load();
    failEach();
}

INSTANTIATE_TEST_SUITE_P(FailedTransfers, BoardRequests, testing::ValuesIn(FailedTransfers::of(kRequests)),
                         FailedTransfers::name);

// Indicator LEDs behind the access-control microcontroller on SPI: of each LED type one, 0x204 taking colour frames.
constexpr u32 kMcuBus = 1;
constexpr u32 kMcuSelect = 0;
constexpr u32 kColourLed = 0x204;
constexpr u32 kPlainLed = 0x21;

// Each try starts from dark and steady LEDs, and from a colour frame that the next one differs from.
std::function<void(const Device &)> darkens(u32 type)
{
    return [type](const Device & /*device*/) {
        ASSERT_EQ(Device("zelMisc").send(ZEL_MISC_SET_LED, LedStateParam{.type = type}), 0);
    };
}

// The frames, which begin with 0x5A, fail; the reads of the link's data thread only lose what the next one brings.
const auto framesSent = writesStartingWith(0x5A);

const Request kLedRequests[] = {
    {"LedSetSteady", "zelMisc", Bus::Spi, kMcuBus, kMcuSelect, record(LedStateParam{.type = kColourLed, .state = 3}),
     command(ZEL_MISC_SET_LED), fails(), darkens(kColourLed), framesSent},
    {"LedSetAll", "zelMisc", Bus::Spi, kMcuBus, kMcuSelect, record(LedStateParam{.type = ZEL_LED_TYPE_ALL, .state = 1}),
     command(ZEL_MISC_SET_LED), fails(), darkens(ZEL_LED_TYPE_ALL), framesSent},
    // A blink that starts lights the LED at once.
    {"LedProcBlink", "zelMcu", Bus::Spi, kMcuBus, kMcuSelect, none, procWrite("zelMcu", "L 1 2"),
     failsAndLogs("LED_setState  err"), darkens(kPlainLed), framesSent},
};

class LedRequests : public FailedTransfers {};

TEST_P(LedRequests, FailEachTransferInTurnAndCopyNothing)
{
    constexpr u16 kReadyPin = 100;
    board.attach<SpiAccessMcu>(kMcuBus, kMcuSelect, kReadyPin);
    board.configure<McuInterfaceCfg>(
        zel::ModuleId::Mcu,
        {{.type = 8,
          .interface = ZEL_MCU_INTERFACE_SPI,
          .spi = {.busId = kMcuBus, .cs = kMcuSelect, .bitLen = 8, .freq = 1000000, .dataReadyGpio = kReadyPin},
          .powerGpio = VEM_GPIO_NONE},
         {.type = ZEL_MCU_TYPE_END}});
    const auto led = [](u16 number, u32 type) {
        return ZEL_LedCfg{.gpio = number, .type = static_cast<u16>(type), .ledId = number, .way = ZEL_LED_WAY_MCU};
    };
    board.configure<ZEL_LedCfg>(zel::ModuleId::Led, {led(5, 0x200), led(6, kColourLed), led(7, kPlainLed)});
    board.load();
    failEach();
}

INSTANTIATE_TEST_SUITE_P(FailedTransfers, LedRequests, testing::ValuesIn(FailedTransfers::of(kLedRequests)),
                         FailedTransfers::name);

// An extended LED behind an I2C chip on bus 3, set through the misc device or by hand through the proc file: a request
// that the chip did not take fails, and its way logs what failed.
constexpr u32 kLedExBus = 3;
constexpr u32 kLedExAddress = 0x54;

ZEL_LedCfgEx onLedExChip(u32 way)
{
    ZEL_LedCfgEx led{.way = way, .initial = {.state = 1}};
    led.i2c = {.bus = kLedExBus, .address = kLedExAddress};
    return led;
}

// The ST5308 microcontroller, which acknowledges each frame in a status that the driver reads up to three times.
St5308 *st5308 = nullptr;

// It is asked for its health every five seconds: each try starts after a question, so that none comes between.
void afterAHealthCheck(const Device & /*device*/)
{
    const auto questions = [] {
        return std::ranges::count(st5308->port().transfers(), Bytes{0x00}, &Transfer::written);
    };
    const auto asked = [&] {
        const Lock lock;
        return questions();
    }();
    ASSERT_TRUE(waitUntil([&] { return questions() > asked; }, 6s));
}

// The frame fails, or every read of its status.
void logsWhatWasLost(const Try &made)
{
    failsAndLogs(made.nth == 1 ? "LED_i2cWrite is fail!" : "Get the status is fail!")(made);
}

size_t allReadsOfTheStatus(std::span<const Transfer> /*clean*/, size_t nth) { return nth == 1 ? 1 : 3; }

const LedStateExParam kRed{.number = 0, .state = 0, .colour = 0xFF0000};

const Request kLedExMcuRequests[] = {
    {"LedExSetMicrocontroller", "zelMisc", Bus::I2c, kLedExBus, kLedExAddress, record(kRed),
     command(ZEL_MISC_SET_LED_EX), logsWhatWasLost, afterAHealthCheck, allReadsOfTheStatus},
    {"LedExProcMicrocontroller", "zelMisc", Bus::I2c, kLedExBus, kLedExAddress, none, procWrite("ledex", "0 0 ff0000"),
     logsWhatWasLost, afterAHealthCheck, allReadsOfTheStatus},
};

class LedExMcuRequests : public FailedTransfers {};

TEST_P(LedExMcuRequests, FailEachTransferInTurnAndCopyNothing)
{
    st5308 = &board.attach<St5308>(kLedExBus, kLedExAddress);
    board.configure(zel::ModuleId::LedEx, onLedExChip(ZEL_LED_SET_I2C));
    board.load();
    failEach();
}

INSTANTIATE_TEST_SUITE_P(FailedTransfers, LedExMcuRequests, testing::ValuesIn(FailedTransfers::of(kLedExMcuRequests)),
                         FailedTransfers::name);

// The 18-channel driver: a request writes the enable bits of the channels and then the update register, and a failed
// write stops none of those that follow.
const Request kLedExChannelRequests[] = {
    {"LedExSetChannels", "zelMisc", Bus::I2c, kLedExBus, kLedExAddress, record(LedStateExParam{.colour = 0xFF}),
     command(ZEL_MISC_SET_LED_EX), failsAndLogs("Fail to write"), nullptr, firstAndMiddle},
    {"LedExProcChannels", "zelMisc", Bus::I2c, kLedExBus, kLedExAddress, none, procWrite("ledex", "0 0 ff"),
     failsAndLogs("Fail to write"), nullptr, firstAndMiddle},
};

class LedExChannelRequests : public FailedTransfers {};

TEST_P(LedExChannelRequests, FailEachTransferInTurnAndCopyNothing)
{
    board.attach<LedChannels>(kLedExBus, kLedExAddress);
    ZEL_LedCfgEx led = onLedExChip(ZEL_LED_SET_I2C_EX);
    std::ranges::fill(led.i2c.map, ZEL_LED_MAP_END);
    led.i2c.map[0] = ZEL_LED_MAP_RED;
    led.i2c.map[1] = ZEL_LED_MAP_GREEN;
    led.i2c.map[2] = ZEL_LED_MAP_BLUE;
    board.configure(zel::ModuleId::LedEx, led);
    board.load();
    failEach();
}

INSTANTIATE_TEST_SUITE_P(FailedTransfers, LedExChannelRequests,
                         testing::ValuesIn(FailedTransfers::of(kLedExChannelRequests)), FailedTransfers::name);

}  // namespace
