// Starting the SiI9022, and programming its video path.
#include <numeric>

#include "capture/hdmi/sil9022.h"

namespace zel::sil9022 {

// The first two are laid out as the chip's registers are.

struct VideoMode {
    u16 pixelClock;  // in 10 kHz
    u16 refresh;     // in 0.01 Hz
    u16 totalPixels;
    u16 totalLines;
};

struct EmbeddedSync {
    u16 hBit2HSync;  // its upper byte is kRegSyncControl
    u16 field2Offset;
    u16 hWidth;
    u8 vBit2VSync;
    u8 vWidth;
};

enum class Family : u8 {
    SdDoubled,  // as Sd, with every pixel sent twice
    Sd,         // 4:3 and BT.601
    Hd,         // 16:9 and BT.709
};

struct VideoFormat {
    const char *name;
    u8 vic;
    Family family;
    VideoMode mode;
    EmbeddedSync sync;
};

namespace {

using enum Family;

// By format, from ZEL_SIL_480I60 on.
constexpr VideoFormat kFormats[] = {
    {"HDMI_480I60_4X3.", 6, SdDoubled, {1350, 6000, 858, 264}, {17, 429, 62, 5, 3}},
    {"HDMI_576I50_4X3.", 21, SdDoubled, {1350, 5000, 864, 625}, {24, 432, 63, 2, 3}},
    {"HDMI_480P60_4X3.", 2, Sd, {2700, 6000, 858, 525}, {19, 0, 62, 9, 6}},
    {"HDMI_576P50_4X3.", 17, Sd, {2700, 5000, 864, 625}, {12, 0, 64, 5, 5}},
    {"HDMI_720P60.", 4, Hd, {7425, 6000, 1650, 750}, {110, 0, 40, 5, 5}},
    {"HDMI_720P50.", 19, Hd, {7425, 5000, 1980, 750}, {440, 0, 40, 5, 5}},
    {"HDMI_1080I60.", 5, Hd, {7425, 6000, 2200, 562}, {88, 1100, 44, 2, 5}},
    {"HDMI_1080I50.", 20, Hd, {7425, 5000, 2640, 1125}, {528, 1320, 44, 2, 5}},
    {"HDMI_1080P60.", 16, Hd, {14835, 6000, 2200, 1125}, {88, 0, 44, 4, 5}},
    {"HDMI_1080P50.", 31, Hd, {14850, 5000, 2640, 1125}, {528, 0, 44, 4, 5}},
    {"HDMI_1080P25.", 33, Hd, {7425, 2500, 2640, 1125}, {528, 0, 44, 4, 5}},
    {"HDMI_1080P30.", 34, Hd, {7425, 3000, 2200, 1125}, {88, 0, 44, 4, 5}},
};
static_assert(std::size(kFormats) == ZEL_SIL_FORMAT_COUNT - ZEL_SIL_480I60);

constexpr u8 kRegVideoMode = 0x00;
constexpr u8 kRegInputBus = 0x08;
constexpr u8 kRegInputFormat = 0x09;
constexpr u8 kRegOutputFormat = 0x0A;
constexpr u8 kRegYcMode = 0x0B;
constexpr u8 kRegAviFrame = 0x0C;
constexpr u8 kRegAviFrameEnd = 0x19;  // writing it also applies the two formats
constexpr u8 kRegDeviceId = 0x1B;
constexpr u8 kRegPower = 0x1E;
constexpr u8 kRegAudio = 0x26;
constexpr u8 kRegSyncMethod = 0x60;
constexpr u8 kRegSyncTiming = 0x62;
constexpr u8 kRegSyncControl = 0x63;
constexpr u8 kRegTpiMode = 0xC7;

constexpr u8 kDeviceId = 0xB0;
constexpr u32 kClockSelectShift = 6;
constexpr u8 kInputBusSetup = 0x30;
constexpr u8 kInputYCbCr422 = 0x02;
constexpr u8 kOutputRgb601 = 0x00;
constexpr u8 kOutputRgb709 = 0x10;
constexpr u8 kPowerStateMask = 0x03;
constexpr u8 kAudioMute = 1 << 4;
constexpr u8 kMethodEmbedded = 1 << 7;
constexpr u8 kMethodAdjust = 1 << 2;
constexpr u8 kSyncIdle = 0x30;
constexpr u8 kSyncExtract = 1 << 6;

constexpr RegValue kAfterReset[] = {{0x82, 0x25}, {0x7C, 0x14}};
constexpr u32 kResetMs = 200;
constexpr u32 kSettleMs = 100;

struct AviFrame {
    u8 checksum;
    u8 colourAndScan;
    u8 picture;
    u8 scaling;
    u8 vic;
    u8 pixelRepeats;
    u8 bars[8];
};
constexpr u8 kAviHeaderSum = 0x82 + 2 + 13;  // type, version and length, which the chip sends itself
constexpr u8 kAviRgbOverscan = 0x11;
constexpr u8 kAviSdPicture = 0x40 | 0x10 | 0x08;  // colorimetry, aspect, and "all of the picture is active"
constexpr u8 kAviHdPicture = 0x80 | 0x20 | 0x08;

void sendAviFrame(const VideoFormat &video)
{
    AviFrame frame{
        .colourAndScan = kAviRgbOverscan,
        .picture = video.family == Hd ? kAviHdPicture : kAviSdPicture,
        .vic = video.vic,
        .pixelRepeats = video.family == SdDoubled,
    };
    const Bytes bytes = bytesOf(frame);
    frame.checksum = -std::accumulate(bytes.begin(), bytes.end(), kAviHeaderSum);
    SIL_regWrite(kRegAviFrame, bytes);
}

void restartSync()
{
    clearBits(kRegSyncMethod, kMethodEmbedded);
    SIL_regWriteByte(kRegSyncControl, kSyncIdle);
    setBits(kRegSyncMethod, kMethodEmbedded);
}

void SIL_enableEmbedSync()
{
    restartSync();
    setBits(kRegSyncControl, kSyncExtract);
}

void setUpInput(const VideoFormat &video, u8 clockSelect)
{
    setBits(kRegInputBus, clockSelect);
    SIL_regWrite(kRegVideoMode, bytesOf(video.mode));
    SIL_regWriteByte(kRegInputBus, clockSelect | kInputBusSetup);
    setInternalBits(kInternalControl, kControlVideo);

    EmbeddedSync sync = video.sync;
    sync.hBit2HSync |= kSyncExtract << 8;
    restartSync();
    SIL_regWrite(kRegSyncTiming, bytesOf(sync));
    SIL_enableEmbedSync();
}

// The formats are written in HDMI mode, also for a DVI sink.
void setUpOutput(const VideoFormat &video, bool hdmiSink)
{
    setBits(kRegSystem, kSystemHdmi);
    SIL_regWriteByte(kRegInputFormat, kInputYCbCr422);
    SIL_regWriteByte(kRegOutputFormat, video.family == Hd ? kOutputRgb709 : kOutputRgb601);
    SIL_regWriteByte(kRegAviFrameEnd, 0);
    if (!hdmiSink)
        clearBits(kRegSystem, kSystemHdmi);
    SIL_enableEmbedSync();

    clearBits(kRegSyncMethod, kMethodAdjust);
    clearBits(kRegPower, kPowerStateMask);
    if (hdmiSink) {
        sendAviFrame(video);
        SIL_enableEmbedSync();
    } else {
        setBits(kRegAudio, kAudioMute);
    }
}

void SIL_hdmiVideoSel(u32 format)
{
    if (format < ZEL_SIL_480I60 || format >= ZEL_SIL_FORMAT_COUNT)
        return ZEL_ERROR("video mode = %d err.", format);
    gSilObj->video = &kFormats[format - ZEL_SIL_480I60];
    ZEL_INFO("%s", gSilObj->video->name);
}

}  // namespace

void SIL_tpiInit()
{
    State &chip = *gSilObj;
    chip.link = {};
    chip.sink.valid = false;

    if (chip.resetPin.pulse(0, kResetMs)) {
        for (const RegValue step : kAfterReset)
            SIL_regWriteByte(step.reg, step.value);
    } else {
        ZEL_ERROR("sil reset failed!");
    }
    SIL_regWriteByte(kRegTpiMode, 0);
    JOQ_msleep(kSettleMs);

    const u32 idHigh = readInternal(kInternalIdHigh).value_or(0);
    const u32 idLow = readInternal(kInternalIdLow).value_or(0);
    const u8 deviceId = SIL_regReadByte(kRegDeviceId).value_or(0);
    ZEL_INFO("wId = 0x%x, devId = 0x%x", idHigh << 8 | idLow, deviceId);
    if (deviceId == kDeviceId)
        setBits(kRegInterruptEnable, kHotPlugEvent);
}

// No video is sent until the chip has reported the sink again.
void SIL_deviceInit(u32 format)
{
    SIL_tpiInit();
    SIL_hdmiVideoSel(format);
    JOQ_msleep(kSettleMs);
    SIL_regWriteByte(kRegSyncControl, kSyncExtract);
}

void startVideo()
{
    const VideoFormat &video = *gSilObj->video;
    const u8 clockSelect = (video.family == SdDoubled ? 2 : 1) << kClockSelectShift;

    clearBits(kRegInterruptEnable, 0xFF);
    setUpInput(video, clockSelect);
    setUpOutput(video, gSilObj->sink.hdmiSink);

    // Restarting the sync has wiped the upper bits of its timing.
    SIL_regWriteByte(kRegSyncControl, kSyncExtract | video.sync.hBit2HSync >> 8);
    SIL_regWriteByte(kRegYcMode, 0);
    clearBits(kRegSystem, kSystemMute | kSystemTmdsOff | kSystemStarted);
    setBits(kRegSystem, kSystemStarted);
    SIL_regWriteByte(kRegInputBus, clockSelect | kInputBusSetup);
    setBits(kRegInterruptEnable, kAllEvents);
}

void stopVideo()
{
    setBits(kRegSystem, kSystemMute | kSystemTmdsOff);
    clearBits(kRegSystem, kSystemHdmi);
}

}  // namespace zel::sil9022
