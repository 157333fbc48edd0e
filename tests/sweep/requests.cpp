// The catalogue of requests, and the table of those that go past a failure.
#include "tests/sweep/requests.h"

#include <zel/adc.h>
#include <zel/audio.h>
#include <zel/coil.h>
#include <zel/compass.h>
#include <zel/eeprom.h>
#include <zel/flash.h>
#include <zel/fpga.h>
#include <zel/mcu.h>
#include <zel/radiometry.h>
#include <zel/rtc.h>
#include <zel/sram_file.h>
#include <zel/tavro.h>
#include <zel/uart_bridge.h>
#include <zel/wdt.h>

#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/chips/rx_clock.h"
#include "tests/sweep/commands.h"

namespace sweep {
namespace {

using rig::Device;
using rig::Memory;
using rig::none;
using rig::record;
using rig::u16;
using rig::u32;
using rig::u8;
using rig::withBuffer;

// A device, and the function of its class that serves its commands.
struct Class {
    const char *device;
    const char *handler;
};

constexpr Class kAdc{"zelAdc", "Adc_ioctl"};
constexpr Class kCodec{"ACodec", "nau8822l::NAU8822L_ioctl"};
constexpr Class kCoil{"zelCoil", "COIL_ioctl"};
constexpr Class kCompass{"zelCompass", "COMPASS_ioctl"};
constexpr Class kCpu{"zelCpu", "CPU_drcIoctl"};
constexpr Class kEeprom{"zelEEPROM", "EEPROM_ioctl"};
constexpr Class kSpiEeprom{"zelEEPROM1", "EEPROM_ioctl"};
constexpr Class kFinger{"zelFinger", "Finger_ioctl"};
constexpr Class kFlash{"qv_flash", "SPIFlash_ioctl"};
constexpr Class kFpga{"zelFpga", "FPGA_ioctl"};
constexpr Class kLdr{"zelLdr", "LDR_ioctl"};
constexpr Class kMcu{"zelMcu", "MCU_ioctl"};
constexpr Class kMisc{"zelMisc", "MISC_ioctl"};
constexpr Class kRadiometry{"zelRadioMetryModule", "RadioMetryModule_ioctl"};
constexpr Class kRain{"zelRainSensor", "RAINSENSOR_ioctl"};
constexpr Class kRecord{"zelRecord", "RECORD_drvIoctl"};
constexpr Class kRtc{"zelRtc", "RTC_ioctl"};
constexpr Class kSramFile{"zelSramFile", "SramFile_devIoctl"};
constexpr Class kTavro{"zelTavro", "tavro::Tavro_ioctl"};
constexpr Class kTemp{"zelTemp", "TEMP_ioctl"};
constexpr Class kBridge{"zelUart0", "bridge::I2C2UART_ioctl"};
constexpr Class kVoltage{"zelVol", "Vol_Ioctl"};
constexpr Class kWatchdog{"zelWdt", "WDT_ioctl"};

u32 numberOf(std::string_view name)
{
    for (const HeaderCommand &command : kHeaderCommands) {
        if (command.name == name) {
            return command.number;
        }
    }
    throw std::invalid_argument("no command " + std::string(name) + " in the headers");
}

// A record of zeros, before the buffer.
void zeros(Memory &memory) { std::fill_n(memory.data(), rig::kData, 0); }

// A command of the class's header, whose argument is the memory's start.
Entry on(const Class &theClass, const char *name, std::function<void(Memory &)> input = zeros)
{
    return {name, theClass.device, theClass.handler, std::move(input), rig::command(numberOf(name))};
}

// A line written to a proc file of the class, served by this handler.
Entry proc(const char *name, const char *device, const char *handler, std::string file, std::string line)
{
    return {name, device, handler, none, rig::procWrite(std::move(file), std::move(line)), true};
}

// A proc command whose write gives the command's result.
Entry answered(Entry entry)
{
    entry.answersByLine = false;
    return entry;
}

Entry onLink(int link, Entry entry)
{
    entry.prepare = [link](const Device & /*device*/) { rig::writeProc("zelMcu", "-t" + std::to_string(link)); };
    return entry;
}

void startLoad(const Device &device) { ASSERT_EQ(device.ioctl(numberOf("ZEL_FPGA_LOAD_START")), 0); }

// A start, and the whole of a bitstream of the length that the default board's FPGA takes (tests/demo/traffic.cpp).
void loadBitstream(const Device &device)
{
    constexpr size_t kBitstreamLength = 4096;
    startLoad(device);
    std::vector<u8> bitstream(kBitstreamLength);
    FpgaLoadChunk chunk{.buffer = static_cast<u32>(reinterpret_cast<uintptr_t>(bitstream.data())),
                        .length = static_cast<u32>(bitstream.size())};
    ASSERT_EQ(device.ioctl(numberOf("ZEL_FPGA_LOAD_WRITE"), &chunk), static_cast<int>(bitstream.size()));
}

// The first of the default board's coil triggers.
constexpr u32 kCoilTrigger = 212;

// The type of the default board's generic microcontroller on I2C.
constexpr u32 kGenericMcu = 1;

void startUpgrade(const Device &device)
{
    ASSERT_EQ(device.send(numberOf("ZEL_MCU_UPGRADE_START"), McuIoctlRequest{.type = kGenericMcu, .len = 16}), 0);
}

void endUpgrade(const Device &device)
{
    ASSERT_EQ(device.send(numberOf("ZEL_MCU_UPGRADE_END"), McuIoctlRequest{.type = kGenericMcu}), 0);
}

void startWatchdog(const Device &device) { ASSERT_EQ(device.send(numberOf("ZEL_WDT_START"), WdtStartParam{}), 0); }

void stopWatchdog(const Device &device) { ASSERT_EQ(device.ioctl(numberOf("ZEL_WDT_STOP")), 0); }

// The handle of an area of the SRAM-file store, which stays until the driver is unloaded; 0 until it is made.
u32 gSramArea = 0;
const char kSramAreaPath[] = "/mnt/mtd/requestSweepSram";

// The request names the area, which is made in the first call's preparation.
Entry onSramArea(Entry entry)
{
    entry.prepare = [](const Device &device) {
        // A handle of an earlier load names nothing in this one.
        u8 byte = 0;
        SramFileRequest probe{
            .handle = gSramArea, .buffer = static_cast<u32>(reinterpret_cast<uintptr_t>(&byte)), .length = 1};
        if (gSramArea == 0 || device.ioctl(numberOf("ZEL_SRAM_READ"), &probe) != 0) {
            SramFileCreateParams create{.path = static_cast<u32>(reinterpret_cast<uintptr_t>(kSramAreaPath)),
                                        .mode = ZEL_SRAM_MODE_FILE_ONLY,
                                        .dataLength = 16};
            ASSERT_EQ(device.ioctl(numberOf("ZEL_SRAM_CREATE"), &create), 0);
            gSramArea = create.handle;
        }
    };
    const auto input = entry.input;
    entry.input = [input](Memory &memory) {
        input(memory);
        memory.at<SramFileRequest>().handle = gSramArea;
    };
    return entry;
}

// The handle of the area that the create request made last; 0 when there is none.
u32 gSweptArea = 0;
const char kSweptAreaPath[] = "/mnt/mtd/requestSweepArea";

SramFileCreateParams sweptAreaCreate()
{
    return {.path = static_cast<u32>(reinterpret_cast<uintptr_t>(kSweptAreaPath)),
            .mode = ZEL_SRAM_MODE_FILE_ONLY,
            .dataLength = 16};
}

void deleteSweptArea(const Device &device)
{
    if (gSweptArea != 0) {
        static_cast<void>(device.send(numberOf("ZEL_SRAM_DELETE"), gSweptArea));
        gSweptArea = 0;
    }
}

// Each create begins with the area of the one before taken away.
Entry createOfSweptArea()
{
    Entry create = on(kSramFile, "ZEL_SRAM_CREATE", record(sweptAreaCreate()));
    create.make = [](const Device &device, Memory &memory) {
        const int result = device.ioctl(numberOf("ZEL_SRAM_CREATE"), memory.data());
        if (result == 0) {
            gSweptArea = memory.at<SramFileCreateParams>().handle;
        }
        return result;
    };
    create.prepare = deleteSweptArea;
    create.after = deleteSweptArea;
    return create;
}

const RtcTime kTime{.second = 5, .minute = 4, .hour = 3, .day = 2, .month = 1, .year = 2030, .weekday = 3};

CodecIoctlParam codec(void (*fill)(CodecIoctlParam &))
{
    CodecIoctlParam param{};
    fill(param);
    return param;
}

McuVersionRecord firstMcusVersion()
{
    McuVersionRecord version{};
    version.request = {.type = 1, .index = 0};
    return version;
}

const std::vector<Entry> kCatalogue = {
    on(kAdc, "ZEL_ADC_GET_IR_STATE"),
    on(kAdc, "ZEL_ADC_GET_KEY"),
    on(kAdc, "ZEL_ADC_GET_VALUE"),
    on(kAdc, "ZEL_ADC_GET_CHANNEL_VALUE"),
    on(kAdc, "ZEL_ADC_GET_CHANNEL_VALUE", record(AdcValueParam{.channel = 2})),
    on(kCodec, "ZEL_CODEC_SET_IN_VOLUME",
       record(codec([](CodecIoctlParam &p) { p.volume = {.chanlMask = ZEL_CHANNEL_BOTH, .volume = 50}; }))),
    on(kCodec, "ZEL_CODEC_SET_OUT_VOLUME",
       record(codec([](CodecIoctlParam &p) { p.volume = {.chanlMask = ZEL_CHANNEL_BOTH, .volume = 50}; }))),
    on(kCodec, "ZEL_CODEC_SELECT_INPUT", record(codec([](CodecIoctlParam &p) { p.inputType = ZEL_CODEC_INPUT_MIC; }))),
    on(kCodec, "ZEL_CODEC_SET_FORMAT",
       record(codec([](CodecIoctlParam &p) { p.format = {.width = 16, .sampleRate = 8000}; }))),
    // A trigger's interrupt, requested again at each call, and released at the end.
    [] {
        Entry trigger =
            on(kCoil, "ZEL_COIL_SET_TRIGGER", record(CoilPinRequest{.pin = kCoilTrigger, .value = ZEL_COIL_RISING}));
        trigger.after = [](const Device &device) {
            ASSERT_EQ(device.send(numberOf("ZEL_COIL_SET_TRIGGER"), CoilPinRequest{.pin = kCoilTrigger}), 0);
        };
        return trigger;
    }(),
    on(kCompass, "ZEL_COMPASS_READ"),
    on(kCompass, "ZEL_COMPASS_READ", record(CompassData{.portId = 1})),
    on(kCpu, "ZEL_CPU_GET_REVISION"),
    on(kCpu, "ZEL_CPU_GET_ID"),
    on(kEeprom, "ZEL_EEPROM_READ", withBuffer(EepromRwParam{.offset = 64, .length = 8}, &EepromRwParam::buffer)),
    on(kEeprom, "ZEL_EEPROM_WRITE", withBuffer(EepromRwParam{.offset = 60, .length = 8}, &EepromRwParam::buffer)),
    on(kSpiEeprom, "ZEL_EEPROM_READ", withBuffer(EepromRwParam{.offset = 32, .length = 8}, &EepromRwParam::buffer)),
    on(kSpiEeprom, "ZEL_EEPROM_WRITE", withBuffer(EepromRwParam{.offset = 28, .length = 8}, &EepromRwParam::buffer)),
    // A frame for the reader behind the access microcontroller on SPI.
    on(kFinger, "ZEL_FINGER_WRITE", withBuffer(McuIoctlRequest{.type = 8, .len = 4}, &McuIoctlRequest::buf)),
    on(kFlash, "ZEL_FLASH_ERASE", record(FlashEraseRequest{.offset = 0, .length = 0x10000})),
    on(kFpga, "ZEL_FPGA_LOAD_START"),
    // A chunk of a bitstream, after a start; and the end of a load whose whole bitstream has gone, which raises DONE.
    [] {
        Entry write = on(kFpga, "ZEL_FPGA_LOAD_WRITE", withBuffer(FpgaLoadChunk{.length = 8}, &FpgaLoadChunk::buffer));
        write.prepare = startLoad;
        return write;
    }(),
    [] {
        Entry end = on(kFpga, "ZEL_FPGA_LOAD_END");
        end.prepare = loadBitstream;
        return end;
    }(),
    on(kFpga, "ZEL_FPGA_TRANSFER",
       withBuffer(FpgaTransferReq{.length = 8, .direction = ZEL_FPGA_FROM_DEVICE}, &FpgaTransferReq::buffer)),
    on(kFpga, "ZEL_FPGA_TRANSFER",
       withBuffer(FpgaTransferReq{.length = 8, .direction = ZEL_FPGA_TO_DEVICE}, &FpgaTransferReq::buffer)),
    on(kLdr, "ZEL_LDR_GET_STATE"),
    on(kLdr, "ZEL_LDR_GET_VALUE"),
    on(kMcu, "ZEL_MCU_SET_HEATER", record(u32{1})),
    on(kMcu, "ZEL_MCU_GET_STATUS"),
    on(kMcu, "ZEL_MCU_GET_KEY"),
    on(kMcu, "ZEL_MCU_GET_VERSION", record(firstMcusVersion())),
    on(kMcu, "ZEL_MCU_GET_SHUTDOWN_FLAG"),
    on(kMcu, "ZEL_MCU_RAW_WRITE",
       withBuffer(McuIoctlRequest{.type = 5, .addr = 0x30, .len = 4}, &McuIoctlRequest::buf)),
    // The microcontrollers on SPI take a raw write as a frame; the generic one on I2C as a firmware upload.
    on(kMcu, "ZEL_MCU_RAW_WRITE", withBuffer(McuIoctlRequest{.type = 8, .len = 4}, &McuIoctlRequest::buf)),
    on(kMcu, "ZEL_MCU_RAW_WRITE", withBuffer(McuIoctlRequest{.type = 9, .len = 4}, &McuIoctlRequest::buf)),
    // An upgrade of the generic microcontroller begins with none under way, and each end ends one.
    [] {
        Entry start = on(kMcu, "ZEL_MCU_UPGRADE_START", record(McuIoctlRequest{.type = kGenericMcu, .len = 16}));
        start.prepare = endUpgrade;
        start.after = endUpgrade;
        return start;
    }(),
    [] {
        Entry end = on(kMcu, "ZEL_MCU_UPGRADE_END", record(McuIoctlRequest{.type = kGenericMcu}));
        end.prepare = startUpgrade;
        return end;
    }(),
    // A frame for the RFID module, which answers any with an acknowledgement.
    on(kMcu, "ZEL_MCU_WRITE_RFID", withBuffer(McuIoctlRequest{.type = 9, .len = 16}, &McuIoctlRequest::buf)),
    on(kMcu, "ZEL_MCU_RAW_READ", withBuffer(McuIoctlRequest{.type = 5, .addr = 0x30, .len = 4}, &McuIoctlRequest::buf)),
    on(kMisc, "ZEL_MISC_GET_ALARM"),
    on(kMisc, "ZEL_MISC_SET_ALARM"),
    on(kMisc, "ZEL_MISC_GET_PARTITIONS"),
    on(kMisc, "ZEL_MISC_GET_EXTEND_ALARM"),
    on(kMisc, "ZEL_MISC_SET_EXTEND_ALARM"),
    on(kMisc, "ZEL_MISC_GET_LED_EX_ABILITIES"),
    on(kMisc, "ZEL_MISC_GET_BRIDGE_PINS"),
    on(kMisc, "ZEL_MISC_SET_BRIDGE_PINS"),
    on(kMisc, "ZEL_MISC_SET_LCD"),
    on(kMisc, "ZEL_MISC_SET_PIR_THRESHOLDS"),
    on(kMisc, "ZEL_MISC_GET_HARDWARE_INFO"),
    on(kMisc, "ZEL_MISC_GET_INPUT_VERSIONS"),
    on(kRadiometry, "ZEL_RADIO_READ_RAW",
       withBuffer(RadioMetryRawParam{.length = 4, .address = 0x8000}, &RadioMetryRawParam::buffer)),
    on(kRadiometry, "ZEL_RADIO_WRITE_RAW",
       [](Memory &memory) {
           memory.at<RadioMetryRawParam>() = {memory.address(rig::kData), 2, 0x800D};
           memory.at<u16>(rig::kData) = 0x0119;
       }),
    on(kRadiometry, "ZEL_RADIO_READ_FRAME",
       withBuffer(RadioMetryFrameParam{.length = ZEL_RADIO_MLX90640_FRAME_LENGTH}, &RadioMetryFrameParam::buffer)),
    on(kRain, "ZEL_RAIN_SENSOR_READ"),
    on(kRecord, "ZEL_RECORD_MARK_UPDATE"),
    on(kRecord, "ZEL_RECORD_CHANGE_MAC"),
    on(kRtc, "ZEL_RTC_READ_TIME"),
    on(kRtc, "ZEL_RTC_WRITE_TIME", record(kTime)),
    on(kRtc, "ZEL_RTC_WRITE_SRAM", withBuffer(RtcSramRequest{.offset = 0, .length = 8}, &RtcSramRequest::buffer)),
    on(kTavro, "ZEL_TAVRO_SET_MODE", record(TavroModeReq{.mode = ZEL_TAVRO_MODE_PAL})),
    on(kTavro, "ZEL_TAVRO_WRITE", withBuffer(TavroChanReq{.count = 4, .timeout = 100}, &TavroChanReq::buffer)),
    on(kTavro, "ZEL_TAVRO_GET_STATE"),
    on(kTavro, "ZEL_TAVRO_ENABLE_AUDIO", record(TavroAudioReq{.value = 1})),
    on(kTemp, "ZEL_TEMP_READ"),
    on(kBridge, "ZEL_UART_FLUSH"),
    on(kBridge, "ZEL_UART_FLUSH_INPUT"),
    on(kBridge, "ZEL_UART_FLUSH_OUTPUT"),
    on(kBridge, "ZEL_UART_SET_TERMIOS", record(I2C2UartTermios{.baudRate = 19200, .dataBits = 8, .stopBits = 1})),
    on(kBridge, "ZEL_UART_WRITE", withBuffer(I2C2UartXferReq{.length = 8}, &I2C2UartXferReq::buffer)),
    on(kVoltage, "ZEL_VOL_GET_VALUE"),
    on(kVoltage, "ZEL_VOL_GET_STATE"),
    // Each start begins from a stopped watchdog, and each stop from a started one.
    [] {
        Entry start = on(kWatchdog, "ZEL_WDT_START");
        start.prepare = stopWatchdog;
        start.after = stopWatchdog;
        return start;
    }(),
    [] {
        Entry stop = on(kWatchdog, "ZEL_WDT_STOP");
        stop.prepare = startWatchdog;
        return stop;
    }(),
    [] {
        Entry feed = on(kWatchdog, "ZEL_WDT_FEED");
        feed.prepare = startWatchdog;
        feed.after = stopWatchdog;
        return feed;
    }(),
    // An area of the SRAM-file store, made once for the load.
    onSramArea(on(kSramFile, "ZEL_SRAM_WRITE", withBuffer(SramFileRequest{.length = 8}, &SramFileRequest::buffer))),
    createOfSweptArea(),
    // A read of the flash, at its start; the position stays.
    {"read qv_flash", kFlash.device, "SPIFlash_read", none,
     [](const Device &device,
        Memory &memory) { return static_cast<int>(::pread(device.fd(), memory.data() + rig::kData, 16, 0)); }},
    // The proc commands.
    proc("proc zelRtc r", kRtc.device, "RTC_procWrite", "zelRtc", "r"),
    proc("proc zelRtc s", kRtc.device, "RTC_procWrite", "zelRtc", "s 2030 1 2 3 4 5 3"),
    proc("proc zelEEPROM r", kSpiEeprom.device, "EEPROM_procWrite", "zelEEPROM", "r"),
    proc("proc zelEEPROM p", kSpiEeprom.device, "EEPROM_procWrite", "zelEEPROM", "p"),
    proc("proc zel_spiflash erase", kFlash.device, "ZEL_procWrite", "zel_spiflash", "erase 0 0x1000\n"),
    proc("proc zel_spiflash id", kFlash.device, "ZEL_procWrite", "zel_spiflash", "id\n"),
    proc("proc zel_spiflash regr", kFlash.device, "ZEL_procWrite", "zel_spiflash", "regr 5\n"),
    proc("proc zel_spiflash regw", kFlash.device, "ZEL_procWrite", "zel_spiflash", "regw 1 0\n"),
    // The bridge's register commands give the result of the access.
    answered(proc("proc I2C2UART r", kBridge.device, "bridge::sc16is752::I2C2UART_procWrite", "I2C2UART", "r 7")),
    answered(proc("proc I2C2UART w", kBridge.device, "bridge::sc16is752::I2C2UART_procWrite", "I2C2UART", "w 7 55")),
    // The microcontrollers' commands go to the link that the last "-t<n>" chose.
    onLink(0, proc("proc zelMcu 11 (generic on I2C)", kMcu.device, "MCU_procWrite", "zelMcu", "11 0")),
    onLink(2, proc("proc zelMcu S (access on SPI)", kMcu.device, "MCU_procWrite", "zelMcu", "S")),
    onLink(2, proc("proc zelMcu P (access on SPI)", kMcu.device, "MCU_procWrite", "zelMcu", "P 3\n")),
    onLink(3, proc("proc zelMcu s (RFID on SPI)", kMcu.device, "MCU_procWrite", "zelMcu", "s")),
    proc("proc zelTavro r", kTavro.device, "tavro::Tavro_procWrite", "zelTavro", "r 10 3"),
    proc("proc zelTavro s", kTavro.device, "tavro::Tavro_procWrite", "zelTavro", "s 10 2 1 2"),
    proc("proc fpgarw r", kFpga.device, "FPGA_procWrite", "fpgarw", "r 50038"),
    proc("proc fpgarw w", kFpga.device, "FPGA_procWrite", "fpgarw", "w 50038 5"),
    proc("proc aud 0", kCodec.device, "nau8822l::NAU8822L_procWrite", "aud", "0 5"),
    proc("proc aud 1", kCodec.device, "nau8822l::NAU8822L_procWrite", "aud", "1 5 10"),
    proc("proc zelHeat r", "zelHeat", "HEAT_procWrite", "zelHeat", "r"),
    // The dump of the touch panel's registers.
    {"read proc zelTouchpanel", "zelTouchpanel", "TOUCHPANEL_procRead", none,
     [](const Device & /*device*/, Memory & /*memory*/) {
         return static_cast<int>(rig::readProc("zelTouchpanel").size());
     },
     true},
};

constexpr std::string_view kFamily = "a family, whose numbers that are commands have names of their own";
constexpr std::string_view kPicksDevice = "it picks the device of the later commands";
constexpr std::string_view kFlashHandOver = "the flash passes between the SoC and the FPGA by pins";
constexpr std::string_view kPowerBudget = "the power budget is an account that the class keeps";
constexpr std::string_view kNoSlotFiller = "no module of the driver fills its misc slot";
constexpr std::string_view kLedExPins = "the default board's extended LED is a set of pins";
constexpr std::string_view kResetSync = "the flags that the reboot class shares between processes";
constexpr std::string_view kNoPhy = "the default board has no driver of a BCM54811 PHY";
constexpr std::string_view kImpactChip = "the BMA421 alone has impact operations, and the default board's sensor is "
                                         "an MPU6500";
constexpr std::string_view kFpgaCallbacks = "the FPGA's callbacks are the OMU line's, which the default board is not";
constexpr std::string_view kAk7755Only = "the AK7755 alone serves it, and the default board's codec is a NAU8822L";
constexpr std::string_view kHeatersOfOtherKinds = "the default board's heaters, on pins, have no such operation";
constexpr std::string_view kNoMcuLink = "no link of the microcontrollers fills its operation";
// The default board routes no command to a microcontroller, so the routed ones go to its first link.
constexpr std::string_view kFirstLinkLacks = "the default board's first link, the generic microcontroller on I2C, "
                                             "has no such operation";
constexpr std::string_view kFpgaRegisters = "the default board's FPGA is on SPI, whose register table is the QW "
                                            "line's; its proc file reaches its registers";

constexpr CommandWithout kWithout[] = {
    {"ZEL_ADC_GET_CFG", Without::Memory},
    {"ZEL_ADC_GET_CHANNEL_COUNT", Without::Memory},
    {"ZEL_CODEC_GET_LOCATION", Without::Elsewhere, kAk7755Only},
    {"ZEL_CODEC_SET_WORK_MODE", Without::Elsewhere, kAk7755Only},
    {"ZEL_CODEC_ENABLE", Without::Elsewhere, kAk7755Only},
    {"ZEL_CMEM_INVALIDATE", Without::Memory},
    {"ZEL_CMEM_WRITE_BACK", Without::Memory},
    {"ZEL_CMEM_WRITE_BACK_INVALIDATE", Without::Memory},
    {"ZEL_COIL_GET_STATE", Without::Memory, "it copies the class's state record"},
    {"ZEL_COIL_GET_TRIGGERS", Without::Memory, "the triggers that the interrupts queued, after a wait for the first"},
    {"ZEL_COIL_SET_OUTPUT", Without::Pins, "the output's pin"},
    {"ZEL_COIL_GET_INPUT", Without::Pins, "the input's pin"},
    {"ZEL_COIL_TRIGGERIOMASK", Without::Memory, "the mask that the interrupts gathered"},
    {"ZEL_EEPROM_GET_INFO", Without::Memory},
    {"ZEL_FINGER_COMMAND", Without::Memory, kFamily},
    {"ZEL_FINGER_GET_CFG", Without::Memory},
    {"ZEL_FINGER_READ", Without::Memory, "what the access microcontroller's link queued from the reader"},
    {"ZEL_FINGER_POWER_CYCLE", Without::Elsewhere, "the default board's reader has no power pin"},
    {"ZEL_FLASH_IOCTL", Without::Memory, kFamily},
    {"ZEL_FLASH_UPDATE_BEGIN", Without::Pins, kFlashHandOver},
    {"ZEL_FLASH_UPDATE_END", Without::Pins, kFlashHandOver},
    {"ZEL_FLASH_GET_INFO", Without::Memory},
    {"ZEL_FLASH_WRITE_PROTECT", Without::Elsewhere,
     "the W25Q256JV alone takes it, and the default board's flash is another chip"},
    {"ZEL_FPGA_COMMAND", Without::Memory, kFamily},
    {"ZEL_FPGA_READ_REGISTER", Without::Elsewhere, kFpgaRegisters},
    {"ZEL_FPGA_WRITE_REGISTER", Without::Elsewhere, kFpgaRegisters},
    {"ZEL_FPGA_READ_AD_REG", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_WRITE_AD_REG", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_READ_FPGA_REG", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_WRITE_FPGA_REG", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_FLASH", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_SYNC", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_PHASE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_SYNC_LAMP_TIME", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_SYNC_LAMP_BEGIN", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_SYNC_LAMP_MODE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_REGION", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SWITCH_REGION", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_READ_PROGRAM", Without::Memory, "it is refused, whatever the board"},
    {"ZEL_FPGA_GET_RGB_STATISTICS", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_LUT_CONTROL", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_LUT_WRITE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_LUT_WRITE_CHECK", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_LUT_STATE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_KILL_LINE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_MOTOR_MODE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_MOTOR_CONTROL", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_PULSE_LAMP_BEGIN", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_PULSE_LAMP_MODE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_SYNC_LAMP_POLARITY", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_SHORT_SHUTTER", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_VERSION", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_MOTOR_STATUS", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_LAMP_LUMINANCE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_MIX_FLASH_TYPE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_WORK_STATE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_STANDARD", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_EXTERN_SYNC", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_ACTIVE_PIXELS", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_PIXEL_CLOCK", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_VIDEO_CAPS", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_ALGORITHM_VERSION", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_MULTI_LAMP_TIME", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_MULTI_LAMP_BEGIN", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_MULTI_LAMP_MODE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_MULTI_LAMP_POLARITY", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_SYNC_LAMP_MODES", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_SYNC_LAMP_BEGINS", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_SYNC_LAMP_TIMES", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_SYNC_LAMP_POLARITIES", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_SYNC_LAMP_CAPS", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_PULSE_LAMP_CAPS", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_PULSE_LAMP_BEGINS", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_SET_PULSE_LAMP_TIMES", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_SENSOR_ID", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_FPGA_GET_DDR_STATE", Without::Elsewhere, kFpgaCallbacks},
    {"ZEL_HEAT_TRANSFORM", Without::Elsewhere, kHeatersOfOtherKinds},
    {"ZEL_HEAT_GETAUTOCAP", Without::Elsewhere, kHeatersOfOtherKinds},
    {"ZEL_HEAT_SETCURTEMP", Without::Elsewhere, kHeatersOfOtherKinds},
    {"ZEL_HEAT_MANUSET", Without::Pins, "the default board's disk heater is switched by a pin"},
    {"ZEL_HEAT_SET", Without::Pins, "the default board's heaters are switched by pins"},
    {"ZEL_HWID_GET_IDENTITY", Without::Memory},
    {"ZEL_HWID_GET_VIN_CFG", Without::Memory},
    {"ZEL_HWID_GET_VOUT_CFG", Without::Memory},
    {"ZEL_HWID_GET_VIN_FLOAT_CFG", Without::Memory},
    {"ZEL_HWID_GET_VIN_CHN_CFG", Without::Memory},
    {"ZEL_HWID_GET_FREE_SPLICE", Without::Memory},
    {"ZEL_HWID_GET_SENSOR_CFG", Without::Memory},
    {"ZEL_IMU_READ_RAW", Without::Memory, "the sampler's last reading"},
    {"ZEL_IMU_GET_INFO", Without::Memory},
    {"ZEL_IMU_GET_IMPACT", Without::Elsewhere, kImpactChip},
    {"ZEL_IMU_SET_IMPACT_SEN", Without::Elsewhere, kImpactChip},
    {"ZEL_IRCUT_RUN", Without::Pins, "a move drives the stepper's pins from a timer"},
    {"ZEL_IRCUT_GET_CHIP_STATUS", Without::Memory, "the state of the last move"},
    {"ZEL_IRCUT_SET_REVERSE", Without::Memory, "a flag of the current filter that its next move reads"},
    {"ZEL_IRCUT_GET_CHIP_TYPE", Without::Memory},
    {"ZEL_IRCUT_GET_ID_COUNT", Without::Memory},
    {"ZEL_IRCUT_SELECT_ID", Without::Memory, kPicksDevice},
    {"ZEL_IRIS_GET_TYPE", Without::Memory},
    {"ZEL_IRIS_GET_DEV_TYPE", Without::Memory},
    {"ZEL_IRIS_ADJUST_DC", Without::Pins, "the DC iris is driven by its PWM channel"},
    {"ZEL_IRIS_SET_TYPE", Without::Elsewhere, "only an iris of the checked type changes its type"},
    {"ZEL_IRIS_ADJUST_HALL", Without::Elsewhere, "the default board's iris is a DC one, which takes no hall values"},
    {"ZEL_IRIS_SELECT_DEVICE", Without::Memory, kPicksDevice},
    {"ZEL_IRIS_GET_DEVICE_COUNT", Without::Memory},
    {"ZEL_IRIS_GET_CFG", Without::Memory},
    {"ZEL_LAMP_GET_CFG", Without::Memory},
    {"ZEL_LAMP_ARM", Without::Memory,
     "the class queues the lamps to flash; only the OMU line's FPGA arms them by transfers"},
    {"ZEL_LDR_GET_INFO", Without::Memory},
    {"ZEL_CHN_MAP_GET_COUNT", Without::Memory},
    {"ZEL_CHN_MAP_GET_ENTRIES", Without::Memory},
    {"ZEL_COMM_MAP_GET_COUNT", Without::Memory},
    {"ZEL_COMM_MAP_GET_ENTRIES", Without::Memory},
    {"ZEL_MCU_WRITE_LCD", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_SET_TIME", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_SHUTDOWN", Without::LeftOut},
    {"ZEL_MCU_UART_CFG", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_UART_SEND", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_UART_GET", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_CAN_SEND", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_CAN_GET", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_GET_RESET_REQUEST", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_GET_CAPS", Without::Memory},
    {"ZEL_MCU_RESET", Without::Elsewhere, kNoMcuLink},
    {"ZEL_MCU_READ_VALUE", Without::Elsewhere, kNoMcuLink},
    {"ZEL_MCU_GET_ANALOG", Without::Elsewhere, kNoMcuLink},
    {"ZEL_MCU_GET_POWER_STATE", Without::Elsewhere, kNoMcuLink},
    {"ZEL_MCU_SWITCH_POWER", Without::Elsewhere, kNoMcuLink},
    {"ZEL_MCU_ACK_ADAPTER", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_INIT_SPI_CONFIG", Without::Elsewhere, kNoMcuLink},
    {"ZEL_MCU_GET_SWITCH_LINKS", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_PUT_CARD_NUMBER", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_READ_PASSWORD", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_SET_WIEGAND_CONFIG", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_READ_WIEGAND_CARD", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_SET_CARD_STATUS", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_CLOSE_RECV_THREAD", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_READ_MODULE", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_UPDATE_MODULES", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MCU_UPGRADE_WIRELESS", Without::NotYet,
     "a whole upgrade of the wireless module over the serial microcontroller's line, which it closes and opens again"},
    {"ZEL_MCU_COMEXT_CLEAR_FIFO", Without::Elsewhere, kFirstLinkLacks},
    {"ZEL_MISC_COMMAND", Without::Memory, kFamily},
    {"ZEL_MISC_SET_LED", Without::Pins, "the default board's LEDs are pins"},
    {"ZEL_MISC_GET_RESET_BUTTON", Without::Pins, "the button's pin"},
    {"ZEL_MISC_SET_RS485_DIRECTION", Without::Elsewhere, "the default board has no RS-485 port"},
    {"ZEL_MISC_REBOOT", Without::LeftOut},
    {"ZEL_MISC_GET_FACE_BOARD", Without::Memory},
    {"ZEL_MISC_GET_COM_PORTS", Without::Memory},
    {"ZEL_MISC_GET_WIFI_CFG", Without::Memory},
    {"ZEL_MISC_GET_WPS_KEY", Without::Memory},
    {"ZEL_MISC_GET_MODEM_CFG", Without::Memory},
    {"ZEL_MISC_SET_MODEM_POWER", Without::Pins, "the modems' power is switched by pins"},
    {"ZEL_MISC_SET_BEEP", Without::Pins, "the buzzer is a pin or a PWM channel"},
    {"ZEL_MISC_GET_SD_CARD_CFG", Without::Memory},
    {"ZEL_MISC_SHUT_DOWN", Without::LeftOut},
    {"ZEL_MISC_GET_KEY_EVENT", Without::Memory, "the key events that the class queued"},
    {"ZEL_MISC_SET_LED_EX", Without::Pins, kLedExPins},
    {"ZEL_MISC_OPEN_DOOR", Without::Pins, "the default board's door locks are pins"},
    {"ZEL_MISC_SET_MIX_ALARM", Without::Pins, "the default board's alarm outputs are pins"},
    {"ZEL_MISC_SET_PARK_LED", Without::Elsewhere, kNoSlotFiller},
    {"ZEL_MISC_GET_CRYPT_CFG", Without::Memory},
    {"ZEL_MISC_RESET_LED_EX", Without::Pins, kLedExPins},
    {"ZEL_MISC_GET_LANGUAGE", Without::Memory},
    {"ZEL_MISC_GET_AUDIO_CFG", Without::Memory},
    {"ZEL_MISC_HAS_FIVE_WAY_KEYS", Without::Memory},
    {"ZEL_MISC_GET_LENS_MOTOR_VALUE", Without::Elsewhere, "the default board has no lens motor"},
    {"ZEL_MISC_GET_BEEP_CAPS", Without::Memory},
    {"ZEL_MISC_SET_COM_MODE", Without::Elsewhere,
     "the default board has no pin that switches a port between RS-485 and RS-232"},
    {"ZEL_MISC_GET_TAU_CTRL", Without::Elsewhere, kNoSlotFiller},
    {"ZEL_MISC_SET_TAU_CTRL", Without::Elsewhere, kNoSlotFiller},
    {"ZEL_MISC_GET_FAN", Without::Pins, "the fan's pin"},
    {"ZEL_MISC_GET_INTELLIGENCE_CFG", Without::Memory},
    {"ZEL_MISC_SET_FAN", Without::Pins, "the default board's fan is a pin"},
    {"ZEL_MISC_SET_MIC_BIAS", Without::Pins, "the bias is a pin"},
    {"ZEL_MISC_GET_PTZ_TYPE", Without::Memory},
    {"ZEL_MISC_GET_RS485_STATUS", Without::Elsewhere, "the default board has no pin for the RS-485 status"},
    {"ZEL_MISC_GET_WIFI_COLLECT", Without::Memory},
    {"ZEL_MISC_SET_RESET_SYNC", Without::Memory, kResetSync},
    {"ZEL_MISC_GET_RESET_SYNC", Without::Memory, kResetSync},
    {"ZEL_MISC_GET_BOOT_MODE", Without::Elsewhere, "no module of the default board fills the misc slot"},
    {"ZEL_MISC_GET_PHY_MODE", Without::Elsewhere, kNoPhy},
    {"ZEL_MISC_SET_PHY_MODE", Without::Elsewhere, kNoPhy},
    {"ZEL_MISC_GET_LONG_POE", Without::Memory},
    {"ZEL_MISC_GET_GPS_CFG", Without::Memory},
    {"ZEL_MISC_GET_KEY_COUNT", Without::Memory},
    {"ZEL_MISC_HAS_MCU_SHUTDOWN", Without::Memory},
    {"ZEL_MISC_SET_GPS_POWER", Without::Pins, "the receiver's power is a pin"},
    {"ZEL_MISC_POWER_ON_TX1", Without::Elsewhere, kNoSlotFiller},
    {"ZEL_MISC_GET_FIRST_INPUT", Without::Memory},
    {"ZEL_MISC_GET_PSTN_LINES", Without::Memory},
    {"ZEL_MISC_GET_LENS_INFO", Without::Elsewhere, "the default board has no lens module"},
    {"ZEL_MISC_SET_EXT_SYNC", Without::Elsewhere, kNoSlotFiller},
    {"ZEL_MISC_SET_AMPLIFIER", Without::Pins, "the amplifier is switched by a pin"},
    {"ZEL_MISC_GET_RTL8367_LINK", Without::Elsewhere, "the default board has no such switch"},
    {"ZEL_MISC_GET_ICCARD_CFG", Without::Memory},
    {"ZEL_MISC_GET_NETLINK_CFG", Without::Memory},
    {"ZEL_MISC_GET_DEV_CFG_INFO", Without::Memory},
    {"ZEL_MISC_HAS_WIRELESS_MCU", Without::Memory},
    {"ZEL_MISC_GET_FACE_BOARD_EXT", Without::Memory},
    {"ZEL_MISC_GET_SWITCH_INPUTS", Without::Pins, "the inputs' pins"},
    {"ZEL_MISC_SET_SPI_CONTROL", Without::Pins, "a pin of the board's GPIO states"},
    {"ZEL_MISC_DRIVE_GPIO", Without::Pins, "the pin that the request names"},
    {"ZEL_MISC_GET_RESERVED_MEMORY", Without::Memory},
    {"ZEL_MISC_GET_POWER_BUDGET_CFG", Without::Memory},
    {"ZEL_MISC_GET_DIGITAL_AUDIO_CFG", Without::Memory},
    {"ZEL_MISC_GET_RTL8364_LINK", Without::Elsewhere, "the default board has no such switch"},
    {"ZEL_MISC_GET_HW_VERSION", Without::Elsewhere, "no module of the default board fills the misc slot"},
    {"ZEL_MISC_GET_EEPROM_SUMMARY", Without::Memory},
    {"ZEL_MISC_DUMP_REGISTERS", Without::LeftOut},
    {"ZEL_MISC_SET_ICCARD_KEY", Without::Elsewhere,
     "the default board's card reader, an FM17550 on a serial line, has no encryption setting"},
    {"ZEL_MISC_GET_SVAC_RESET_BUTTON", Without::Pins, "the button's pin"},
    {"ZEL_MISC_GET_SECOND_INPUT", Without::Memory},
    {"ZEL_PARTITION_GET_TABLE", Without::Memory},
    {"ZEL_PARTITION_GET_RECORD_63", Without::Memory},
    {"ZEL_PARTITION_GET_RECORD_77", Without::Memory},
    {"ZEL_PARTITION_GET_DETAILS", Without::Memory},
    {"ZEL_PCM_REGISTER", Without::Memory, kPowerBudget},
    {"ZEL_PCM_ALLOC", Without::Memory, kPowerBudget},
    {"ZEL_PCM_FREE", Without::Memory, kPowerBudget},
    {"ZEL_PCM_REALLOC", Without::Memory, kPowerBudget},
    {"ZEL_POWER_ON_COMMAND", Without::Memory, kFamily},
    {"ZEL_RADIO_GET_CFG", Without::Memory},
    {"ZEL_RADIO_READ_EEPROM", Without::Elsewhere,
     "the HTPA alone reads its EEPROM so, and the default board's array is an MLX90640"},
    {"ZEL_RECORD_GET_RUN_TIME", Without::Memory, "the record as the driver keeps it"},
    {"ZEL_RECORD_GET_UPDATE_TIME", Without::Memory, "the record as the driver keeps it"},
    {"ZEL_RECORD_GET_MACS", Without::Memory, "the record as the driver keeps it"},
    {"ZEL_RECORD_GET_MAC_HISTORY", Without::Memory, "the record as the driver keeps it"},
    {"ZEL_RECORD_CHECK_MACS", Without::NotYet, "only the first after a load acts"},
    {"ZEL_RFCARD_READ", Without::Memory, "the card that the microcontroller's link reported"},
    {"ZEL_SIL_SET_FORMAT", Without::NotYet,
     "the default board's transmitter is the emulator's own, whose transfers the rig neither traces nor fails"},
    {"ZEL_SIL_GET_VICS", Without::Memory},
    {"ZEL_SMARTIR_SET_PWM", Without::Pins, "the lamps are driven by their PWM channels"},
    {"ZEL_SMARTIR_GET_STATE", Without::Memory, "the lamps' state as they were set"},
    {"ZEL_SMARTIR_SET_LAMBENCY", Without::Memory, "a flag that the next setting of the lamps reads"},
    {"ZEL_SRAM_DELETE", Without::Memory, "the driver forgets the area, whose files stay"},
    {"ZEL_SRAM_READ", Without::Memory, "an area is read from the driver's copy of it"},
    {"ZEL_RTC_READ_SRAM", Without::Memory, "the clock's SRAM is a file of the driver's own"},
    {"ZEL_TAVRO_READ", Without::Memory, "what the receive thread put in the ring"},
    {"ZEL_TAVRO_RESET", Without::Elsewhere, "the default board's link has no reset pin"},
    {"ZEL_TEMP_READ_HUMIDITY", Without::Elsewhere, "the default board's sensor measures no humidity"},
    {"ZEL_TEMP_GET_PORT_COUNT", Without::Memory},
    {"ZEL_TEMP_GET_CFG", Without::Memory},
    {"ZEL_UART_GET_TERMIOS", Without::Memory},
    {"ZEL_UART_READ", Without::Memory},
    {"ZEL_UART_WAIT", Without::Memory},
    {"ZEL_UART_IGNORED_05", Without::Memory},
    {"ZEL_UART_IGNORED_76", Without::Memory},
    {"ZEL_UART_IGNORED_77", Without::Memory},
    {"ZEL_UART_IGNORED_78", Without::Memory},
    {"ZEL_VOL_GET_CFG", Without::Memory},
};

// clang-format off
constexpr GonePast kGonePast[] = {
    {"ZEL_ADC_GET_KEY", "AdcChannel::readOrLog", "Get Volt failed", "a failed reading gives the key record with "
                                                                     "value 0"},
    {"ZEL_TEMP_READ", "readTemperature", "Fail to read", "the reading gives 65535 in place of the degrees, which "
                                                         "callers test for"},
    {"ZEL_WDT_STOP", "WDTSOFTWARE_stop", "WdtStop failed", "a backend that does not stop is logged, the others stop, "
                                                           "and the watchdog counts as stopped"},
    {"ZEL_MCU_RAW_READ", "transfer", "RawRead failed !", "a failed raw read gives 0 and copies nothing out"},
    {"ZEL_MCU_GET_STATUS", "McuI2cLink::exchange", "ReadTemp failed !", "the status goes out without its temperature"},
    {"ZEL_MCU_GET_KEY", "McuI2cLink::exchange", "GetMcukey failed !", "the zeroed key record goes out"},
    {"ZEL_MCU_GET_SHUTDOWN_FLAG", "McuI2cLink::exchange", "Read shutDownAck failed !", "the zeroed record goes out"},
    {"ZEL_MISC_GET_HARDWARE_INFO", "ZEL_HD_GetInfo", "", "of the six attribute reads only the network's gives the "
                                                        "result; a failure of the others leaves its fields zero"},
    {"ZEL_MISC_GET_ALARM", "McuI2cLink::exchange", "Fail to readAlarm", "the extended alarms that cannot be read keep "
                                                                        "their bits of the last read"},
    {"ZEL_MISC_GET_EXTEND_ALARM", "McuI2cLink::exchange", "Fail to readAlarm", "the same"},
    {"ZEL_MISC_SET_ALARM", "McuI2cLink::exchange", "OpAlarmSet Fail", "the outputs of the pins are set; the extended "
                                                                      "ones' failure is only logged"},
    {"ZEL_MISC_SET_PIR_THRESHOLDS", "McuI2cLink::exchange", "OpAlarmSet Fail", "the thresholds are handed on, and "
                                                                               "their failure is only logged"},
    {"ZEL_MISC_SET_LCD", "Tw88xxRegisters::MCUI2C_TW8825RegWrite", "VEM_i2cTransfer addr=",
     "each register of the command is written and read back up to four times, until the two agree"},
    {"ZEL_MISC_SET_LCD", "Tw88xxRegisters::MCUI2C_TW8825RegRead", "VEM_i2cTransfer failed", "the same"},
    {"ZEL_EEPROM_WRITE", "GT25_protectCtl", "Fail to VEM_spiTransfer", "the SPI EEPROM's write enable and disable "
                                                                       "are logged and the write goes on"},
    {"ZEL_MISC_GET_INPUT_VERSIONS", "readByte", "OpTouch_getVersion_fail!", "the versions of the other inputs go out"},
    {"ZEL_TAVRO_GET_STATE", "tavro::Tavro_ioctl", "get videoMode fail", "the state gives video mode 7"},
    {"ZEL_TAVRO_SET_MODE", "tavro::Tavro_write", "Fail to write register", "the composite sequence logs the "
                                                                           "failures of its first four writes only"},
    {"ZEL_TAVRO_ENABLE_AUDIO", "tavro::Tavro_setAudioEnable", "Fail to write register",
     "each of the three writes is made whatever the one before did"},
    {"ZEL_UART_WRITE", "bridge::Access::write", "Fail to write", "a write gives how many bytes reached the chip "
                                                                 "before the failure"},
    {"ZEL_UART_WRITE", "bridge::Access::read", "fail to read reg", "the same, where the room in its FIFO cannot be "
                                                                   "read"},
    {"ZEL_MCU_UPGRADE_START", "McuI2cLink::exchange", "UpgradeStart failed !", "a failed start is only warned of, "
                                                                                 "so that the upload can go on"},
    {"ZEL_FPGA_LOAD_WRITE", "FpgaSpi::moveData", "Fail to transfer data", "a write gives the bytes sent before "
                                                                          "the chunk whose transfer failed"},
    {"ZEL_FPGA_LOAD_END", "ZEL_FpgaSsEnd", "", "the start-up clocks after DONE, which has told the result already, "
                                               "go unchecked"},
    {"ZEL_VOL_GET_VALUE", "measure", "Get Volt failed", "the supply reads 0 when it cannot be measured"},
    {"ZEL_VOL_GET_STATE", "measure", "Get Volt failed", "its state follows from the reading 0"},
};
// clang-format on

}  // namespace

std::span<const Entry> catalogue() { return kCatalogue; }

std::span<const CommandWithout> commandsWithout() { return kWithout; }

std::span<const GonePast> requestsGonePast() { return kGonePast; }

}  // namespace sweep
