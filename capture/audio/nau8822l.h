// Inside the NAU8822L driver: registers, state, and what its files know of each other.
#pragma once

#include "capture/audio/codec.h"
#include "lib/i2c.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "lib/proc_file.h"

namespace zel::nau8822l {

// Registers hold nine bits. The right channel's register follows the left one's.
constexpr u8 kRegReset = 0;
constexpr u8 kRegPower1 = 1;
constexpr u8 kRegPower2 = 2;
constexpr u8 kRegPower3 = 3;
constexpr u8 kRegInterface = 4;
constexpr u8 kRegCompanding = 5;
constexpr u8 kRegClock = 6;
constexpr u8 kRegSampleRate = 7;
constexpr u8 kRegLeftDacVolume = 11;
constexpr u8 kRegRightDacVolume = 12;
constexpr u8 kRegLeftAdcVolume = 15;
constexpr u8 kRegPllN = 36;
constexpr u8 kRegPllK1 = 37;
constexpr u8 kRegPllK2 = 38;
constexpr u8 kRegPllK3 = 39;
constexpr u8 kRegInput = 44;
constexpr u8 kRegLeftPgaGain = 45;
constexpr u8 kRegLeftBoost = 47;
constexpr u8 kRegRightBoost = 48;

// What kRegInput connects to the amplifiers.
constexpr u16 kInputLeftMic = 0x003;
constexpr u16 kInputLeftLine = 0x004;
constexpr u16 kInputRightMic = 0x030;
constexpr u16 kInputRightLine = 0x040;

constexpr CodecFormat kStartFormat{.width = 16, .sampleRate = 8000};

struct Setting {
    u8 reg;
    u16 value;
};

// Each failed transfer is logged.
class Port : public I2cDevice {
public:
    [[nodiscard]] std::optional<u16> read(u8 reg) const;
    [[nodiscard]] bool write(u8 reg, u16 value) const;
    // Writes nothing when the read fails.
    [[nodiscard]] bool update(u8 reg, u16 mask, u16 bits) const;
    // Stops at the first failure.
    [[nodiscard]] bool writeAll(std::initializer_list<Setting> settings) const;
};

struct State {
    const ZEL_SpfCfg &cfg;
    Mutex mutex;  // guards what follows, and the chip
    Port port;
    OpenCount instances;
    u8 inputType = static_cast<u8>(cfg.codecs[0].channels[0].type);
    u8 inputVolume = ZEL_CODEC_MAX_VOLUME;
    CodecDevice device;
    ProcFile proc;

    [[nodiscard]] bool isMaster() const { return cfg.codecs[0].i2sRole == ZEL_SPF_I2S_MASTER; }
    [[nodiscard]] bool hasRightMic() const { return (cfg.micChannelMask & ZEL_CHANNEL_RIGHT) != 0; }
};
extern constinit ModuleState<State> gNau8822lObj;

// These run under the mutex, and return 0 or -1.
int NAU8822L_open();
void NAU8822L_close();
int NAU8822L_setSlaveI2SClk(const CodecFormat &format);
int NAU8822L_setInVol(u32 chanlMask, u32 volume);
int NAU8822L_setOutVol(const CodecVolume &request);
int NAU8822L_selectInput(u32 inputType);

// These take it.
int NAU8822L_setFormat(CapPlaySel capPlaySel, const CodecFormat &format);
int NAU8822L_startCodec(CapPlaySel capPlaySel);
int NAU8822L_stopCodec(CapPlaySel capPlaySel);

extern const ProcOps kProcOps;

}  // namespace zel::nau8822l
