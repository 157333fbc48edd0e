// The MLX90640 and MLX90641 infrared arrays. Addresses and words are 16 bits wide, and big-endian on the bus.
#include "lib/byte_order.h"
#include "lib/deadline.h"
#include "lib/module_state.h"
#include "lib/user_ptr.h"
#include "optics/radiometry/thermal_array.h"
#include "optics/radiometry/zel_radioMetryModule.h"

namespace zel {
namespace {

constexpr u16 kRamStart = 0x0400;
constexpr u16 kRamAuxiliary90641 = 0x0580;
constexpr u16 kEepromId = 0x240A;
constexpr u16 kRegStatus = 0x8000;
constexpr u16 kRegControl1 = 0x800D;

constexpr u16 kIdIs90641 = 1 << 6;
constexpr u16 kStatusNewData = 1 << 3;
constexpr u16 kStatusAcknowledge = 0x0030;  // clears "new data", and lets the chip overwrite its RAM
constexpr u16 kControlResolutionMask = 3 << 10;
constexpr u16 kControlResolution19Bits = 3 << 10;
constexpr u16 kControlRefreshMask = 7 << 7;
constexpr u16 kControlRefresh4Hz = 3 << 7;

constexpr u32 kRowWords = 32;
constexpr u32 kRamWords = 832;
constexpr u32 kSubPageRows90641 = 6;
constexpr u32 kTrailerWords = 2;  // a frame ends in control register 1 and its sub-page

constexpr u32 kReadTimeoutMs = 1000;
constexpr u32 kIdTries = 5;
constexpr u32 kFramePollMs = 10;
constexpr u32 kFrameTimeoutMs = 3000;  // the slowest refresh takes 2 s
constexpr u32 kFramePasses = 5;

struct Mlx9064x {
    I2cDevice device;
    Buffer<u8> readBuf;
    RadioReply rawData;
};
constinit ModuleState<Mlx9064x> gMLX9064X_I2CObj;  // exists while the chip is open

// ---- The bus ----

int MLX9064X_readI2C(u16 address, std::span<u16> words)
{
    const Mlx9064x &chip = *gMLX9064X_I2CObj;
    if (words.size_bytes() > chip.readBuf.size())
        return ZEL_FAIL("i2c need init len %d", words.size());

    const std::array request{byteOf(address, 1), byteOf(address, 0)};
    const MutableBytes reply = chip.readBuf.first(words.size_bytes());
    if (!chip.device.transfer(i2cWrite(request, kReadTimeoutMs), i2cRead(reply, kReadTimeoutMs)))
        return ZEL_FAIL("Fail to read %x", address);
    for (u32 i = 0; i < words.size(); ++i)
        words[i] = loadBe16(reply.subspan(i * sizeof(u16)));
    return 0;
}

bool readWord(u16 address, u16 &word) { return MLX9064X_readI2C(address, {&word, 1}) == 0; }

int MLX9064X_writeI2C(u16 address, u16 value)
{
    const std::array message{byteOf(address, 1), byteOf(address, 0), byteOf(value, 1), byteOf(value, 0)};
    return gMLX9064X_I2CObj->device.send(message) ? 0 : ZEL_FAIL("Fail to write %x", address);
}

// ---- Frames ----

// Row by row, from addresses that lie `stride` words apart.
bool readRows(u16 address, u32 stride, std::span<u16> words)
{
    for (; !words.empty(); words = words.subspan(kRowWords), address += stride) {
        if (MLX9064X_readI2C(address, words.first(kRowWords)) != 0)
            return false;
    }
    return true;
}

bool readRam90640(u32, std::span<u16> words) { return readRows(kRamStart, kRowWords, words); }

// The rows of its two sub-pages alternate.
bool readRam90641(u32 subPage, std::span<u16> words)
{
    constexpr u32 kPixels = kSubPageRows90641 * kRowWords;
    return readRows(kRamStart + subPage * kRowWords, 2 * kRowWords, words.first(kPixels)) &&
           MLX9064X_readI2C(kRamAuxiliary90641, words.subspan(kPixels)) == 0;
}

struct FrameLayout {
    const char *name;  // under which its failures are logged
    u32 length;
    u16 subPageMask;  // in the status register
    bool (*readRam)(u32 subPage, std::span<u16> words);
    const char *controlError;
    const char *frameError;
};

constexpr FrameLayout kFrame90640{
    .name = "MLX90640_getFrameData",
    .length = ZEL_RADIO_MLX90640_FRAME_LENGTH,
    .subPageMask = 0x0007,
    .readRam = readRam90640,
};
static_assert(kFrame90640.length == (kRamWords + kTrailerWords) * sizeof(u16));

constexpr FrameLayout kFrame90641{
    .name = "MLX90641_getFrameData",
    .length = ZEL_RADIO_MLX90641_FRAME_LENGTH,
    .subPageMask = 0x0001,
    .readRam = readRam90641,
    .controlError = "read 0x800D fail",
    .frameError = "MLX90641_GetFrameData fail",
};

bool fail(const FrameLayout &layout, const char *error, int line = __builtin_LINE())
{
    if (error)
        ZEL_ERROR_AT(Site(layout.name, line), "%s", error);
    return false;
}

bool waitForFrame(const FrameLayout &layout, u16 &status)
{
    const Deadline deadline(kFrameTimeoutMs);
    while (!deadline.passed()) {
        JOQ_msleep(kFramePollMs);
        if (!readWord(kRegStatus, status))
            return false;
        if (status & kStatusNewData)
            return true;
    }
    return fail(layout, "no new frame in time");
}

// A measurement that ends during a pass tears it, and the RAM is read again.
bool readFrame(const FrameLayout &layout, std::span<u16> frame)
{
    u16 status = 0;
    if (!waitForFrame(layout, status))
        return false;

    const std::span<u16> ram = frame.first(frame.size() - kTrailerWords);
    u32 passes = 0;
    for (; passes < kFramePasses && (status & kStatusNewData); ++passes) {
        if (MLX9064X_writeI2C(kRegStatus, kStatusAcknowledge) != 0 ||
            !layout.readRam(status & layout.subPageMask, ram) || !readWord(kRegStatus, status))
            return false;
    }
    if (passes == kFramePasses)  // even when the last was clean
        return fail(layout, "try 4 time fail");

    if (!readWord(kRegControl1, frame[ram.size()]))
        return fail(layout, layout.controlError);
    frame.back() = status & layout.subPageMask;
    return true;
}

// ---- Opening ----

int MLX9064X_checkId()
{
    for (u32 attempt = 0; attempt < kIdTries; ++attempt) {
        u16 id = 0;
        if (!readWord(kEepromId, id))
            continue;
        if (id & kIdIs90641)
            ZEL_INFO("MLX9064X_checkId is MLX90641_id:0x%x", id);
        else
            ZEL_INFO("MLX9064X_checkId is MLX90640_id:0x%x", id);
        return 0;
    }
    ZEL_INFO("fail check id !");
    return -1;
}

bool updateControl(u16 mask, u16 bits)
{
    u16 control = 0;
    return readWord(kRegControl1, control) && MLX9064X_writeI2C(kRegControl1, (control & ~mask) | bits) == 0;
}

int MLX9064X_open(const ZEL_RadioCfg &cfg)
{
    if (!radioEntrySuits(cfg, ZEL_RADIO_MLX9064X))
        return -1;

    auto chip = gMLX9064X_I2CObj.start();
    if (!radioCreateDevice(chip->device, cfg.i2c))
        return ZEL_FAIL("MLX9064X_I2CBusInit fail");
    ZEL_INFO("VEM_i2cDevCreate I2C%d opMode %d Device 0x%x ok.", cfg.i2c.busId, cfg.i2c.mode, cfg.i2c.address);
    if (!chip->readBuf.allocate(kRamWords * sizeof(u16)))
        return ZEL_FAIL("Fail to malloc readBuf!");
    if (!chip->rawData.allocate() || MLX9064X_checkId() != 0)
        return -1;

    if (!updateControl(kControlResolutionMask, kControlResolution19Bits))
        ZEL_WARN("Fail to set resolution!");
    if (!updateControl(kControlRefreshMask, kControlRefresh4Hz))
        ZEL_WARN("Fail to set RefreshRate!");
    return chip.commit();
}

int MLX9064X_close()
{
    gMLX9064X_I2CObj.reset();
    return 0;
}

// ---- Requests ----

int checkRequest(bool hasBuffer, Site site = {})
{
    if (!hasBuffer)
        return radioRefuseBuffer(site);
    return gMLX9064X_I2CObj ? 0 : ZEL_FAIL_AT(site, "gMLX9064X_I2CObj.rawData is NULL !");
}

std::span<u16> beginReply(u32 length)
{
    const u32 words = std::min(length, ZEL_RADIO_MAX_DATA) / sizeof(u16);
    return {gMLX9064X_I2CObj->rawData.begin(words * sizeof(u16)).words, words};
}

int MLX9064X_readRaw(const RadioMetryRawParam &request)
{
    if (checkRequest(request.buffer != 0 && request.length >= sizeof(u16)) != 0)
        return -1;
    if (MLX9064X_readI2C(request.address, beginReply(request.length)) != 0)
        return ZEL_FAIL("MLX9064X read error");
    return gMLX9064X_I2CObj->rawData.sendTo(request.buffer);
}

int MLX9064X_writeRaw(const RadioMetryRawParam &request)
{
    if (checkRequest(request.buffer != 0) != 0)
        return -1;
    u16 value = 0;
    if (request.length != sizeof(value))
        return ZEL_FAIL("this module only support weite 2 byte but write %d", request.length);
    if (!UserPtr(request.buffer).read(value))
        return -1;
    return MLX9064X_writeI2C(request.address, value) == 0 ? 0 : ZEL_FAIL("MLX9064X wirte error");
}

// The request picks the layout, whichever chip was found.
int MLX9064X_readFrameData(const RadioMetryFrameParam &request)
{
    if (checkRequest(request.buffer != 0) != 0)
        return -1;
    const FrameLayout &layout = request.length == kFrame90640.length ? kFrame90640 : kFrame90641;
    if (!readFrame(layout, beginReply(layout.length)))
        return layout.frameError ? ZEL_FAIL("%s", layout.frameError) : -1;
    return gMLX9064X_I2CObj->rawData.sendTo(request.buffer);
}

constexpr RadioMetryModuleOps kOps{
    .open = MLX9064X_open,
    .close = MLX9064X_close,
    .readRaw = MLX9064X_readRaw,
    .writeRaw = MLX9064X_writeRaw,
    .readFrameData = MLX9064X_readFrameData,
};

}  // namespace

int ZEL_MLX9064XInit()
{
    return ZEL_radioMetryModuleRegister(ZEL_RADIO_MLX9064X, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register MLX9064X");
}

// This comes before the class's Exit, but no request can be under way: an open device holds the unload off.
int ZEL_MLX9064XExit() { return MLX9064X_close(); }

}  // namespace zel
