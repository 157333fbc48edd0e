// Inside the AK7755 driver: registers, state, and what its files know of each other.
#pragma once

#include <string_view>

#include "capture/audio/codec.h"
#include "lib/gpio.h"
#include "lib/i2c.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "lib/proc_file.h"

namespace zel::ak7755 {

// Registers go by their read address.
constexpr u8 kRegClock1 = 0x40;
constexpr u8 kRegClock2 = 0x41;
constexpr u8 kRegInputSelect = 0x4C;
constexpr u8 kRegReset = 0x4F;
constexpr u8 kRegMicGain = 0x52;  // right in the high half, left in the low
constexpr u8 kRegLineInGain = 0x53;
constexpr u8 kRegLineOutGain = 0x54;
constexpr u8 kRegLeftAdcVolume = 0x55;
constexpr u8 kRegRightAdcVolume = 0x56;
constexpr u8 kRegLineAdcVolume = 0x57;
constexpr u8 kRegDacVolume = 0x58;

constexpr u8 kCommandReadCrc = 0x72;
constexpr u8 kCommandReadLocation = 0x7C;

constexpr u32 kRamTimeoutMs = 10000;

class Port : public I2cDevice {
public:
    // Sends a read address or a DSP command, and reads the answer.
    [[nodiscard]] bool query(u8 command, MutableBytes answer, u32 timeoutMs = kI2cDataTimeoutMs) const;
    [[nodiscard]] std::optional<u8> read(u8 reg) const;
    [[nodiscard]] bool write(u8 reg, u8 value) const;
    // Writes nothing when the read fails.
    [[nodiscard]] bool update(u8 reg, u8 mask, u8 bits) const;
    [[nodiscard]] bool writeImage(Bytes image) const { return transfer(i2cWrite(image, kRamTimeoutMs)); }
};

struct ModeConfig {
    std::span<const RegValue> registers;
    const char *programFile;  // both null for a mode without the DSP
    const char *coefficientFile;
};

struct Caps {
    std::span<const ModeConfig, ZEL_CODEC_MODE_COUNT> modes;
    u32 modeMask;
};

// How a product brings the chip up without a work mode.
struct Startup {
    Gpio powerPin;
    Gpio resetPin;
    const char *resetError;
    std::span<const RegValue> registers;
    Bytes program;  // both empty for a product without built-in images
    Bytes coefficients;
};

[[nodiscard]] const Caps *capsOfProduct();  // null for a product without work modes
[[nodiscard]] const Startup &startupOfProduct();

struct State {
    SpfCodecCfg cfg;
    Mutex mutex;  // guards what follows, and the chip
    Pin powerPin;
    Pin resetPin;
    Port port;
    OpenCount instances;
    const Caps *caps;
    std::optional<u32> sampleRate;  // empty when the chip's rate is not known
    u32 workMode;
    CodecDevice device;
    ProcFile proc;
};
extern constinit ModuleState<State> gAK7755Obj;

constexpr std::string_view kFirmwareDirectory = "/usr/lib/firmware";

// These run under the mutex, and return 0 or -1.
int AK7755_openChip();
int AK7755_enable();
int AK7755_WorkModeInit(u32 mode, std::string_view directory = kFirmwareDirectory);
int AK7755_getLocation(CodecLocation &location);

extern const ProcOps kProcOps;

}  // namespace zel::ak7755
