// Bringing the AK7755 up: reset, register sequences and the DSP's two RAMs.
#include <cstdio>

#include "capture/audio/ak7755.h"
#include "lib/byte_order.h"
#include "lib/crc16.h"
#include "lib/file.h"
#include "lib/memory.h"

namespace zel::ak7755 {
namespace {

constexpr u8 kResetDownload = 0x01;
constexpr u8 kResetRun = 0x2C;

constexpr u32 kResetLowMs = 2;
constexpr u32 kResetRecoveryMs = 1;
constexpr u32 kClockSettleMs = 100;
constexpr u32 kDownloadReadyMs = 1;
constexpr u32 kDownloadTries = 4;

constexpr u32 kImageHeaderSize = 3;
constexpr u32 kMaxProgramSize = kImageHeaderSize + 4096 * 5;
constexpr u32 kMaxCoefficientSize = kImageHeaderSize + 2048 * 3;
constexpr u32 kPathSize = 255;

// Levels need no claim, so a pin that somebody else holds is pulsed all the same.
int pulseLow(Pin &pin, Gpio gpio, const char *error, Site site = {})
{
    if (!gpio.present())
        return 0;
    if (!pin.claimed() && !pin.claimOutput(gpio))
        ZEL_ERROR_AT(site, "Get gpio failed %u !", gpio.pin());
    if (!pin.set(0))
        ZEL_ERROR_AT(site, "%s", error);
    JOQ_mdelay(kResetLowMs);
    const bool released = pin.set(1);
    JOQ_mdelay(kResetRecoveryMs);
    return released ? 0 : ZEL_FAIL_AT(site, "%s", error);
}

// It goes through the heap, since an adapter may use DMA for a message this long.
bool writeBuiltInImage(Bytes image)
{
    Buffer copy;
    if (!copy.allocate(image.size()))
        return false;
    std::ranges::copy(image, copy.begin());
    return gAK7755Obj->port.writeImage(copy);
}

int readImage(const char *path, u32 maxSize, Buffer<> &image)
{
    File file;
    if (!file.open(path))
        return ZEL_FAIL("[AK7755] %s could not load firmware %d", path, -1);

    const u32 size = file.seek(0, JOQ_SEEK_END) ? file.position().value_or(0) : 0;
    if (size < kImageHeaderSize || size > maxSize || !file.seek(0))
        return ZEL_FAIL("[AK7755] RAM Size Error : %d", size);
    if (!image.allocate(size))
        return ZEL_FAIL("failed to buffer malloc: %d", size);

    const u32 length = file.read(image).value_or(MutableBytes()).size();
    return length == size ? 0 : ZEL_FAIL("JOQ_fileRead: readLen = %u FileLen = %d failed!", length, size);
}

bool writeAndVerify(Bytes image, u16 crc)
{
    const Port &port = gAK7755Obj->port;
    if (!port.write(kRegReset, kResetDownload))
        return false;
    JOQ_msleep(kDownloadReadyMs);

    std::array<u8, 2> answer{};
    if (!port.writeImage(image) || !port.query(kCommandReadCrc, answer))
        return false;
    if (loadBe16(answer) != crc)
        ZEL_ERROR("RAM crc is error wCRC = %#x rCRC = %#x", crc, loadBe16(answer));
    return loadBe16(answer) == crc;
}

int writeRam(Bytes image)
{
    const Port &port = gAK7755Obj->port;
    const u16 crc = crc16Xmodem(image);
    std::optional<u8> saved;
    for (u32 attempt = 0; attempt < kDownloadTries; ++attempt) {
        const std::optional<u8> reset = port.read(kRegReset);
        if (!reset)
            continue;
        // The first value holds: a try that failed to restore it has left the download state there.
        saved = saved.value_or(*reset);
        const bool verified = writeAndVerify(image, crc);
        if (port.write(kRegReset, *saved) && verified)
            return 0;
    }
    return ZEL_FAIL("RAM Write Error!");
}

int downloadRam(std::string_view directory, const char *name, u32 maxSize)
{
    char path[kPathSize];
    if (snprintf(path, sizeof(path), "%.*s/%s", static_cast<int>(directory.size()), directory.data(), name) < 0)
        return -1;
    ZEL_INFO("[AK7755] download ram : %s", path);

    Buffer image;
    return readImage(path, maxSize, image) == 0 ? writeRam(image) : -1;
}

int startChip()
{
    State &chip = *gAK7755Obj;
    chip.caps = capsOfProduct();
    if (chip.caps)
        return AK7755_WorkModeInit(ZEL_CODEC_MODE_DENOISE) == 0 ? 0 : ZEL_FAIL("Failed to config AK7755 mode!");
    return pulseLow(chip.powerPin, startupOfProduct().powerPin, "AK7755_set pen failed!") == 0 ? AK7755_enable() : -1;
}

}  // namespace

int AK7755_openChip()
{
    State &chip = *gAK7755Obj;
    if (!chip.port.create(chip.cfg.i2cBus, chip.cfg.i2cAddr))
        return ZEL_FAIL("Failed to init I2C%d Device%d", chip.cfg.i2cBus, chip.cfg.i2cAddr);
    return startChip() == 0 ? 0 : ZEL_FAIL("Failed to enable AK7755");
}

int AK7755_enable()
{
    State &chip = *gAK7755Obj;
    const Startup &startup = startupOfProduct();
    chip.sampleRate.reset();
    if (pulseLow(chip.resetPin, startup.resetPin, startup.resetError) != 0)
        return -1;

    bool written = true;
    for (const RegValue step : startup.registers)
        written &= chip.port.write(step.reg, step.value);
    JOQ_msleep(kClockSettleMs);
    if (!startup.program.empty()) {
        ZEL_INFO("write pram ......");
        written &= writeBuiltInImage(startup.program);
        ZEL_INFO("write cram ......");
        written &= writeBuiltInImage(startup.coefficients);
    }
    written &= chip.port.write(kRegReset, kResetRun);
    return written ? 0 : ZEL_FAIL("Failed to config AK7755 registers!");
}

int AK7755_WorkModeInit(u32 mode, std::string_view directory)
{
    State &chip = *gAK7755Obj;
    if (!chip.caps)
        return ZEL_FAIL("AK7755Caps is null!");
    if (mode >= ZEL_CODEC_MODE_COUNT || (chip.caps->modeMask & 1U << mode) == 0)
        return ZEL_FAIL("Unsupport code work mode [codecMask = %d] [workMode = %d]", chip.caps->modeMask, mode);

    ZEL_INFO("[AK7755]set workMode = %d", mode);
    const ModeConfig &config = chip.caps->modes[mode];
    chip.sampleRate.reset();
    for (const RegValue step : config.registers) {
        if (!chip.port.write(step.reg, step.value))
            return ZEL_FAIL("Failed to config AK7755 registers!");
    }
    if (config.programFile && (downloadRam(directory, config.programFile, kMaxProgramSize) != 0 ||
                               downloadRam(directory, config.coefficientFile, kMaxCoefficientSize) != 0))
        return ZEL_FAIL("Failed to download ram");
    chip.workMode = mode;
    return 0;
}

}  // namespace zel::ak7755
