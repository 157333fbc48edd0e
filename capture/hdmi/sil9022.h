// Inside the SiI9022 driver: registers, state, and what its files know of each other.
#pragma once

#include "capture/hdmi/edid.h"
#include "lib/char_device.h"
#include "lib/gpio.h"
#include "lib/i2c.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "lib/proc_file.h"
#include "lib/thread.h"

namespace zel::sil9022 {

constexpr u8 kRegSystem = 0x1A;
constexpr u8 kSystemHdmi = 1 << 0;
constexpr u8 kSystemDdcGranted = 1 << 1;
constexpr u8 kSystemDdcRequest = 1 << 2;
constexpr u8 kSystemMute = 1 << 3;
constexpr u8 kSystemTmdsOff = 1 << 4;
constexpr u8 kSystemStarted = 1 << 6;

constexpr u8 kRegInterruptEnable = 0x3C;
constexpr u8 kRegStatus = 0x3D;  // an event is cleared by writing its bit
constexpr u8 kHotPlugEvent = 1 << 0;
constexpr u8 kRxSenseEvent = 1 << 1;
constexpr u8 kAudioErrorEvent = 1 << 4;
constexpr u8 kAllEvents = kHotPlugEvent | kRxSenseEvent | kAudioErrorEvent;
constexpr u8 kStatusPlugged = 1 << 2;
constexpr u8 kStatusRxPowered = 1 << 3;

// On page 1 of the internal registers.
constexpr u8 kInternalIdLow = 0x02;
constexpr u8 kInternalIdHigh = 0x03;
constexpr u8 kInternalControl = 0x0A;
constexpr u8 kControlVideo = 1 << 0;
constexpr u8 kControlSink = 1 << 3;

struct VideoFormat;

struct Link {
    bool cableConnected;
    bool receiverPowered;
};

struct State {
    Mutex mutex;  // guards the chip and all but the owners below
    I2cRegisters tpi;
    I2cRegisters edidPort;
    I2cDevice segmentPort;
    Pin resetPin;
    Pin intPin;

    u32 format;                // the one that applications asked for
    const VideoFormat *video;  // the one that is sent, which the proc file can change by itself
    Link link;
    edid::Sink sink;
    bool eventPending;
    OpenCount opens;

    WaitObject pollers;
    WaitObject interrupted;
    PinInterrupt interrupt;
    CharDevice device;
    ProcFile proc;
    Task task;
};
extern constinit ModuleState<State> gSilObj;

// Register access logs its failures, and most callers carry on.
bool checked(bool transferred, Site site = {});
bool SIL_regWrite(u8 reg, Bytes values);
bool SIL_regWriteByte(u8 reg, u8 value);
void SIL_regWriteNoAck(u8 reg, u8 value);
[[nodiscard]] std::optional<u8> SIL_regReadByte(u8 reg);
void SIL_readModifyTpi(u8 reg, u8 mask, u8 value);  // writes nothing when the read fails
[[nodiscard]] std::optional<u8> readInternal(u8 offset);
void setInternalBits(u8 offset, u8 bits);

inline void setBits(u8 reg, u8 bits) { SIL_readModifyTpi(reg, bits, bits); }
inline void clearBits(u8 reg, u8 bits) { SIL_readModifyTpi(reg, bits, 0); }

// These run under the mutex.
void SIL_tpiInit();
void SIL_deviceInit(u32 format);
void startVideo();
void stopVideo();
int SIL_doEdidRead();

void SIL_intCb();
void SIL_hdmiTpiPoll();

extern const ProcOps kProcOps;

}  // namespace zel::sil9022
