// The requests that reach a chip or a microcontroller, on the default board, with each of their transfers failing in
// turn: the request fails, copies nothing out, and the next one on a healthy bus succeeds. A row whose failed transfer
// is logged and ignored says so, with the line that tells of it.
//
// Each request's transfers are counted and failed on its own chip's port, since other classes talk on the board at
// the same time. Left out: requests that take their answer from what was read before (the bridge's reads, and the raw
// reads of the generic and the TW88xx microcontrollers), and the generic microcontroller's raw writes, which are a
// firmware upload.
#include <zel/adc.h>
#include <zel/audio.h>
#include <zel/compass.h>
#include <zel/eeprom.h>
#include <zel/flash.h>
#include <zel/fpga.h>
#include <zel/mcu.h>
#include <zel/radiometry.h>
#include <zel/rain_sensor.h>
#include <zel/rtc.h>
#include <zel/tavro.h>
#include <zel/temp.h>
#include <zel/uart_bridge.h>

#include <algorithm>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tests/chips/generic_mcu.h"
#include "tests/chips/nau8822l.h"
#include "tests/chips/rx_clock.h"
#include "tests/chips/tavro.h"
#include "tests/demo/demo.h"
#include "tests/rig/rig.h"

using namespace rig;

namespace {

// The caller's memory: the request's record and the buffers that it names. It starts as 0xEE, so that anything that
// the driver copies out shows.
class Memory {
public:
    Memory() { bytes.fill(0xEE); }

    template <typename T>
    T &at(size_t offset = 0)
    {
        return *reinterpret_cast<T *>(bytes.data() + offset);
    }
    template <typename T>
    [[nodiscard]] T at(size_t offset = 0) const
    {
        T value;
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }
    u32 address(size_t offset) { return static_cast<u32>(reinterpret_cast<uintptr_t>(bytes.data() + offset)); }
    u8 *data() { return bytes.data(); }

    std::array<u8, 8192> bytes{};
};

enum class Bus { I2c, Spi };

// One try of a request with its nth transfer failed.
struct Try {
    size_t nth;
    std::span<const Transfer> clean;  // the transfers of the request on a healthy bus
    int result;
    const Memory &given;  // the memory as the request was made, and as it came back
    const Memory &got;
    Board &board;  // whose log begins with the request
};

// What the failed transfer makes of the request.
using Outcome = std::function<void(const Try &)>;

// It fails with this result and copies nothing out.
Outcome fails(int failure = -1)
{
    return [failure](const Try &made) {
        EXPECT_EQ(made.result, failure);
        EXPECT_TRUE(made.got.bytes == made.given.bytes) << "copied out";
    };
}

// The driver logs the failure of these transfers and goes on (all of them when none is named); the others fail it.
Outcome ignores(const char *line, std::set<size_t> transfers = {}, int failure = -1)
{
    return [=](const Try &made) {
        if (!transfers.empty() && !transfers.contains(made.nth)) {
            fails(failure)(made);
            return;
        }
        EXPECT_GE(made.result, 0);
        EXPECT_TRUE(made.board.logged(line));
    };
}

// The driver gives 0 for this failure, with its line in the log, and copies nothing out.
Outcome answersNothing(const char *line)
{
    return [=](const Try &made) {
        EXPECT_EQ(made.result, 0);
        EXPECT_TRUE(made.got.bytes == made.given.bytes) << "copied out";
        EXPECT_TRUE(made.board.logged(line));
    };
}

struct Request {
    const char *name;
    const char *device;  // under /dev
    Bus bus;
    u32 busNumber;
    u32 address;  // or chip select
    // Puts the request's own input into the memory; then the request is made.
    std::function<void(Memory &)> input;
    std::function<int(const Device &, Memory &)> make;
    Outcome failed = fails();
    // Made before each try, its transfers neither counted nor failed.
    std::function<void(const Device &)> prepare = nullptr;
    // Given the transfers of the clean request, how many fail from the nth on: 0 spares those that are many and all
    // alike, and more fail all the tries of a step that the driver repeats by itself. One when not given.
    std::function<size_t(std::span<const Transfer> clean, size_t nth)> failing = nullptr;
};

// An ioctl whose argument is the memory's start.
std::function<int(const Device &, Memory &)> command(u32 number)
{
    return [number](const Device &device, Memory &memory) { return device.ioctl(number, memory.data()); };
}

template <typename T>
std::function<void(Memory &)> record(T value)
{
    return [value](Memory &memory) { memory.at<T>() = value; };
}

void none(Memory & /*memory*/) {}

constexpr size_t kData = 4096;  // where a request's buffer lies in the memory

// A request whose record names a buffer of this many bytes at kData.
template <typename T>
std::function<void(Memory &)> withBuffer(T value, ZelUserAddress T::*buffer)
{
    return [=](Memory &memory) {
        memory.at<T>() = value;
        memory.at<T>().*buffer = memory.address(kData);
    };
}

const RtcTime kTime{.second = 5, .minute = 4, .hour = 3, .day = 2, .month = 1, .year = 2030, .weekday = 3};
const CodecIoctlParam kVolume{.volume = {.chanlMask = 1, .volume = 50}};

// A failed read of the sensor is told in the value, and the command succeeds.
void readsAsUnknown(const Try &made)
{
    EXPECT_EQ(made.result, 0);
    EXPECT_EQ(made.got.at<TempValue>().degrees, 65535);
    EXPECT_TRUE(made.board.logged("Fail to read"));
}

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

std::function<void(Memory &)> mcuRequest(u32 type, u32 length)
{
    return withBuffer(McuIoctlRequest{.type = type, .len = length}, &McuIoctlRequest::buf);
}

// The TW8836's flash upgrade: halted once, each page erased before it is written.
constexpr u32 kDisplay = 3;
const Bytes kPage = [] {
    Bytes page(256);
    for (size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<u8>(i * 7 + 3);
    }
    return page;
}();

int sendToMcu(const Device &device, u32 number, u32 type, const Bytes &data)
{
    McuIoctlRequest request{.type = type, .len = static_cast<u32>(data.size())};
    request.buf = static_cast<u32>(reinterpret_cast<uintptr_t>(data.data()));
    return device.ioctl(number, &request);
}

void eraseOnePage(const Device &device)
{
    static bool halted = false;
    if (!halted) {
        McuIoctlRequest start{.type = kDisplay};
        ASSERT_EQ(device.ioctl(ZEL_MCU_UPGRADE_START, &start), 0);
        halted = true;
    }
    ASSERT_EQ(sendToMcu(device, ZEL_MCU_RAW_WRITE, kDisplay, hex("5a 08 05") + le32(kPage.size())), 7);
}

const Bytes kPagePacket = hex("5a 09") + le32(0) + le32(kPage.size()) + kPage;

int writePage(const Device &device, Memory & /*memory*/)
{
    return sendToMcu(device, ZEL_MCU_RAW_WRITE, kDisplay, kPagePacket);
}

// A register write that the driver reads back, and tries again by itself up to four times. The hand-over of the
// extended memory (0xC2) is tried again up to ten times, and so is not failed; the DMA's control (0xF4) is written
// plainly and then polled, and so are the page's bytes (0xDD) one by one.
constexpr size_t kTriesOfAWrite = 4;

bool isCheckedWrite(std::span<const Transfer> clean, size_t nth)
{
    const Transfer &write = clean[nth - 1];
    if (write.messages.size() != 1 || write.written.size() != 2 || nth >= clean.size()) {
        return false;
    }
    const u8 address = write.written[0];
    const Transfer &next = clean[nth];
    return address != 0xC2 && address != 0xF4 && address != 0xDD && next.messages.size() == 2 &&
           next.written == Bytes{address};
}

bool isPagesByte(const Transfer &transfer) { return !transfer.written.empty() && transfer.written[0] == 0xDD; }

// Each checked write fails all its tries; the page's bytes but the first and the last, the hand-over and the reads
// that check a write are spared; everything else fails once.
size_t failingOfAPage(std::span<const Transfer> clean, size_t nth)
{
    if (isCheckedWrite(clean, nth)) {
        return 2 * kTriesOfAWrite;
    }
    const bool innerByte = isPagesByte(clean[nth - 1]) && nth >= 2 && isPagesByte(clean[nth - 2]) &&
                           nth < clean.size() && isPagesByte(clean[nth]);
    const bool handOver = !clean[nth - 1].written.empty() && clean[nth - 1].written[0] == 0xC2;
    const bool checksAWrite = nth >= 2 && isCheckedWrite(clean, nth - 1);
    return innerByte || handOver || checksAWrite ? 0 : 1;
}

// A page whose write fails in one of its three stages is tried again, and the stage tells of it: the extended memory
// is filled until it is given back (0xC2 = 0), the DMA programs the flash until its read-back starts (mode 0xE5),
// and then the CRC is checked.
void triesThePageAgain(const Try &made)
{
    EXPECT_EQ(made.result, static_cast<int>(kPagePacket.size()));
    auto startsReadBack = [](const Transfer &transfer) {
        return transfer.written == Bytes{0xF3, 0xE5} && transfer.messages.size() == 1;
    };
    auto releasesXmem = [](const Transfer &transfer) {
        return transfer.written == Bytes{0xC2, 0x00} && transfer.messages.size() == 1;
    };
    const auto upTo = made.clean.subspan(0, made.nth);
    const char *stage = std::ranges::any_of(upTo, startsReadBack) ? "TW8836 crc-16 check error!"
                        : std::ranges::any_of(upTo, releasesXmem) ? "TW8836 write flash error!"
                                                                  : "TW8836 put xmem error!";
    EXPECT_TRUE(made.board.logged(stage)) << stage;
}

// A read of the flash, at its start; the position stays.
int readFlash(const Device &device, Memory &memory)
{
    return static_cast<int>(::read(device.fd(), memory.data() + kData, 16));
}

const Request kRequests[] = {
    {"RtcReadTime", "zelRtc", Bus::I2c, 1, RxClock::kAddress, none, command(ZEL_RTC_READ_TIME)},
    {"RtcWriteTime", "zelRtc", Bus::I2c, 1, RxClock::kAddress, record(kTime), command(ZEL_RTC_WRITE_TIME)},
    {"TempRead", "zelTemp", Bus::I2c, 6, 0x48, record(TempValue{.portId = 0}), command(ZEL_TEMP_READ), readsAsUnknown},
    {"CompassReadFirst", "zelCompass", Bus::I2c, 7, 0x0c, record(CompassData{.portId = 0}), command(ZEL_COMPASS_READ)},
    {"CompassReadSecond", "zelCompass", Bus::I2c, 7, 0x0e, record(CompassData{.portId = 1}), command(ZEL_COMPASS_READ)},
    // Reads within a page: a read that spans pages copies each page out as it comes.
    {"EepromReadI2c", "zelEEPROM", Bus::I2c, 5, 0x54,
     withBuffer(EepromRwParam{.offset = 64, .length = 8}, &EepromRwParam::buffer), command(ZEL_EEPROM_READ)},
    {"EepromWriteI2c", "zelEEPROM", Bus::I2c, 5, 0x54,
     withBuffer(EepromRwParam{.offset = 60, .length = 8}, &EepromRwParam::buffer), command(ZEL_EEPROM_WRITE)},
    {"EepromReadSpi", "zelEEPROM1", Bus::Spi, 2, 1,
     withBuffer(EepromRwParam{.offset = 32, .length = 8}, &EepromRwParam::buffer), command(ZEL_EEPROM_READ)},
    // Over two pages; each page's write is enabled and disabled around it, and those two may fail unheeded.
    {"EepromWriteSpi", "zelEEPROM1", Bus::Spi, 2, 1,
     withBuffer(EepromRwParam{.offset = 28, .length = 8}, &EepromRwParam::buffer), command(ZEL_EEPROM_WRITE),
     ignores("Fail to VEM_spiTransfer", {2, 4, 7, 9})},
    {"AdcReadConverter", "zelAdc", Bus::I2c, 6, 0x4d, record(AdcValueParam{.channel = 2}),
     command(ZEL_ADC_GET_CHANNEL_VALUE)},
    {"RainRead", "zelRainSensor", Bus::I2c, 7, 0x48, none, command(ZEL_RAIN_SENSOR_READ)},
    {"RadiometryReadRaw", "zelRadioMetryModule", Bus::I2c, 7, 0x33,
     withBuffer(RadioMetryRawParam{.length = 4, .address = 0x8000}, &RadioMetryRawParam::buffer),
     command(ZEL_RADIO_READ_RAW)},
    {"RadiometryWriteRaw", "zelRadioMetryModule", Bus::I2c, 7, 0x33,
     [](Memory &memory) {
         memory.at<RadioMetryRawParam>() = {memory.address(kData), 2, 0x800D};
         memory.at<u16>(kData) = 0x0119;
     },
     command(ZEL_RADIO_WRITE_RAW)},
    {"BridgeSetTermios", "zelUart0", Bus::I2c, 4, 0x48,
     record(I2C2UartTermios{.baudRate = 19200, .dataBits = 8, .stopBits = 1}), command(ZEL_UART_SET_TERMIOS)},
    {"BridgeWrite", "zelUart0", Bus::I2c, 4, 0x48, withBuffer(I2C2UartXferReq{.length = 8}, &I2C2UartXferReq::buffer),
     command(ZEL_UART_WRITE), countsWhatWasSent},
    // The composite sequence logs the failures of its first four writes only.
    {"TavroSetMode", "zelTavro", Bus::I2c, 0, Tavro::kAddress, record(TavroModeReq{.mode = ZEL_TAVRO_MODE_PAL}),
     command(ZEL_TAVRO_SET_MODE), ignores(" Tavro Fail to write register", {1, 2, 3, 4})},
    {"TavroGetState", "zelTavro", Bus::I2c, 0, Tavro::kAddress, none, command(ZEL_TAVRO_GET_STATE),
     ignores("get videoMode fail !")},
    {"TavroEnableAudio", "zelTavro", Bus::I2c, 0, Tavro::kAddress, record(TavroAudioReq{.value = 1}),
     command(ZEL_TAVRO_ENABLE_AUDIO), ignores(" Tavro Fail to write register")},
    {"TavroWrite", "zelTavro", Bus::I2c, 0, Tavro::kAddress,
     withBuffer(TavroChanReq{.count = 4, .timeout = 100}, &TavroChanReq::buffer), command(ZEL_TAVRO_WRITE)},
    {"CodecSetInVolume", "ACodec", Bus::I2c, 0, Nau8822l::kAddress, record(kVolume), command(ZEL_CODEC_SET_IN_VOLUME)},
    {"CodecSetOutVolume", "ACodec", Bus::I2c, 0, Nau8822l::kAddress, record(kVolume),
     command(ZEL_CODEC_SET_OUT_VOLUME)},
    {"FlashErase", "qv_flash", Bus::Spi, 2, 0, record(FlashEraseRequest{.offset = 0, .length = 0x10000}),
     command(ZEL_FLASH_ERASE)},
    {"FlashRead", "qv_flash", Bus::Spi, 2, 0, none, readFlash},
    {"FpgaReadRegisters", "zelFpga", Bus::Spi, 3, 0,
     withBuffer(FpgaTransferReq{.length = 8, .direction = ZEL_FPGA_FROM_DEVICE}, &FpgaTransferReq::buffer),
     command(ZEL_FPGA_TRANSFER)},
    {"FpgaWriteRegisters", "zelFpga", Bus::Spi, 3, 0,
     withBuffer(FpgaTransferReq{.length = 8, .direction = ZEL_FPGA_TO_DEVICE}, &FpgaTransferReq::buffer),
     command(ZEL_FPGA_TRANSFER)},
    {"McuI2cSetHeater", "zelMcu", Bus::I2c, 2, I2cMcu::kAddress, record(u32{1}), command(ZEL_MCU_SET_HEATER)},
    // The generic microcontroller's temperature may fail unheeded: the status still gives its battery.
    {"McuI2cGetStatus", "zelMcu", Bus::I2c, 2, I2cMcu::kAddress, none, command(ZEL_MCU_GET_STATUS),
     ignores("ReadTemp failed !", {1, 2})},
    {"McuI2cGetVersion", "zelMcu", Bus::I2c, 2, I2cMcu::kAddress,
     [](Memory &memory) { memory.at<McuVersionRecord>().request = {.type = 1, .index = 0}; },
     command(ZEL_MCU_GET_VERSION)},
    {"McuAlarmsRawWrite", "zelMcu", Bus::I2c, 2, 0x30,
     withBuffer(McuIoctlRequest{.type = 5, .addr = 0x30, .len = 4}, &McuIoctlRequest::buf), command(ZEL_MCU_RAW_WRITE)},
    {"McuAlarmsRawRead", "zelMcu", Bus::I2c, 2, 0x30,
     withBuffer(McuIoctlRequest{.type = 5, .addr = 0x30, .len = 4}, &McuIoctlRequest::buf), command(ZEL_MCU_RAW_READ),
     answersNothing("RawRead failed !")},
    // A raw write to the microcontrollers on SPI; the generic one on I2C takes its raw writes as a firmware upload.
    {"McuAccessRawWrite", "zelMcu", Bus::Spi, 1, 0, mcuRequest(8, 4), command(ZEL_MCU_RAW_WRITE)},
    {"McuTw88xxUpgradePage", "zelMcu", Bus::I2c, 2, 0x45, none, writePage, triesThePageAgain, eraseOnePage,
     failingOfAPage},
    {"McuRfidRawWrite", "zelMcu", Bus::Spi, 1, 1, mcuRequest(9, 4), command(ZEL_MCU_RAW_WRITE)},
};

Port &portOf(Board &board, const Request &request)
{
    return request.bus == Bus::I2c ? board.i2c(request.busNumber, request.address)
                                   : board.spi(request.busNumber, request.address);
}

void failEachTransferOf(const Request &request, const Device &device, Board &board)
{
    Port &port = portOf(board, request);
    auto prepare = [&] {
        if (request.prepare) {
            request.prepare(device);
        }
    };
    auto make = [&](Memory &memory) {
        prepare();
        request.input(memory);
        return request.make(device, memory);
    };
    Memory clean;
    prepare();
    request.input(clean);
    const size_t before = port.count();
    ASSERT_GE(request.make(device, clean), 0) << "on a healthy bus";
    const std::vector<Transfer> all = port.transfers();
    const std::vector<Transfer> made(all.begin() + static_cast<long>(before), all.end());
    const size_t transfers = made.size();
    ASSERT_GT(transfers, 0U) << "the request reaches no bus";

    for (size_t nth = 1; nth <= transfers; ++nth) {
        const size_t count = request.failing ? request.failing(made, nth) : 1;
        if (count == 0) {
            continue;
        }
        Memory memory;
        prepare();
        request.input(memory);
        const Memory given = memory;
        board.clearLog();
        port.failNth(nth, count);
        const int result = request.make(device, memory);
        port.heal();
        {
            SCOPED_TRACE(testing::Message() << "transfer " << nth << " of " << transfers << " failed");
            request.failed({nth, made, result, given, memory, board});
        }
        if (result >= 0) {
            continue;  // it went on, or tried again, on the bus that it had
        }
        Memory next;
        EXPECT_GE(make(next), 0) << "after transfer " << nth << " of " << transfers << " failed";
    }
    std::cout << request.name << ": " << transfers << " transfers\n";
}

// One load for the requests of each device.
class BusRequests : public BoardTest, public testing::WithParamInterface<std::string> {};

TEST_P(BusRequests, FailEachTransferInTurnAndCopyNothing)
{
    demo::fit(board);
    board.load();
    const Device device(GetParam());
    for (const Request &request : kRequests) {
        if (request.device == GetParam()) {
            SCOPED_TRACE(request.name);
            failEachTransferOf(request, device, board);
        }
    }
}

std::vector<std::string> devicesOfTheRequests()
{
    std::vector<std::string> devices;
    for (const Request &request : kRequests) {
        if (std::ranges::find(devices, request.device) == devices.end()) {
            devices.emplace_back(request.device);
        }
    }
    return devices;
}

INSTANTIATE_TEST_SUITE_P(Sweep, BusRequests, testing::ValuesIn(devicesOfTheRequests()),
                         [](const testing::TestParamInfo<std::string> &info) { return info.param; });

}  // namespace
