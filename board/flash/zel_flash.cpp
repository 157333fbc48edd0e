// /dev/qv_flash: the board's flash, for updating the FPGA's image.
#include "board/flash/zel_flash.h"

#include <cerrno>

#include "board/flash/zel_spiFlash.h"
#include "core/cfg/zel_cfg.h"
#include "lib/char_device.h"
#include "lib/list.h"
#include "lib/module_state.h"

namespace zel {
namespace {

// These succeed and do nothing.
constexpr u32 kIdleCommands[] = {
    ZEL_FLASH_IOCTL(3), ZEL_FLASH_IOCTL(4),  ZEL_FLASH_IOCTL(6),  ZEL_FLASH_IOCTL(7),
    ZEL_FLASH_IOCTL(9), ZEL_FLASH_IOCTL(10), ZEL_FLASH_IOCTL(11),
};

constexpr CopyErrors kCopyErrors{"copy fault", "copy to user failed"};

struct FlashModule {
    Flash flash;
    CharDevice device;
};
constinit ModuleState<FlashModule> gFlashDevHDL;

u32 totalSize()
{
    const FlashChip *chip = gFlashDevHDL->flash.chip;
    return chip ? chip->totalSize : 0;
}

// pread() and pwrite() bring positions that no seek has checked. One beyond 32 bits stays beyond every chip.
u32 offsetOf(s64 position) { return std::min<u64>(position, std::numeric_limits<u32>::max()); }

int callChip(auto operation)
{
    Flash &flash = gFlashDevHDL->flash;
    const Lock lock(flash.mutex);
    return flash.chip ? operation(flash) : -1;
}

int handOver(void (*move)(const FlashPins &))
{
    const Flash &flash = gFlashDevHDL->flash;
    const Lock lock(flash.mutex);
    if (flash.pins)
        move(*flash.pins);
    return 0;
}

int erase(const FlashEraseRequest &request)
{
    return callChip([&](Flash &flash) {
        return ZEL_spiFlashErase(flash, *flash.chip->addressing, request.offset, request.length);
    });
}

int writeProtect(u32 mode)
{
    return callChip([mode](Flash &flash) { return ZEL_spiFlashWriteProtect(flash, mode); });
}

FlashGeometry geometry()
{
    const FlashChip *chip = gFlashDevHDL->flash.chip;
    if (!chip)
        return {.kind = ZEL_FLASH_GEOMETRY_KIND};
    return {ZEL_FLASH_GEOMETRY_KIND, chip->totalSize, kFlashPageSize, chip->blockSize};
}

int SPIFlash_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_FLASH_UPDATE_BEGIN:
        return handOver(ZEL_spiFlashSpecialProcessUnnormal);
    case ZEL_FLASH_UPDATE_END:
        return handOver(ZEL_spiFlashSpecialProcessNormal);
    case ZEL_FLASH_ERASE:
        return arg.in<FlashEraseRequest>(erase);
    case ZEL_FLASH_GET_INFO:
        return arg.reply(geometry());
    case ZEL_FLASH_WRITE_PROTECT:
        return arg.in<u32>(writeProtect);
    default:
        return contains(kIdleCommands, command) ? 0 : ZEL_FAIL("unknow cmd SPIFlash_ioctl=%d", command);
    }
}

// Unlike a write, it leaves the position where it is.
int SPIFlash_read(DeviceFile, UserPtr buffer, u32 length, s64 &position)
{
    if (buffer.isNull())
        return -1;
    const auto copyOut = [buffer](u32 done, Bytes piece) {
        if ((buffer + done).writeBytes(piece))
            return 0;
        ZEL_INFO("copy to user efalut");
        return -EFAULT;
    };
    const int result = callChip([&](Flash &flash) {
        return ZEL_spiFlashRead(flash, *flash.chip->addressing, offsetOf(position), length, FlashStream(copyOut));
    });
    return result == 0 ? static_cast<int>(length) : result;
}

int SPIFlash_write(DeviceFile, UserPtr buffer, u32 length, s64 &position)
{
    const IoctlArg data(buffer, kCopyErrors);
    const auto copyIn = [&](u32 done, MutableBytes piece) { return (data + done).readBytes(piece) ? 0 : -EFAULT; };
    const int result = callChip(
        [&](Flash &flash) { return ZEL_spiFlashWrite(flash, offsetOf(position), length, FlashStream(copyIn)); });
    if (result != 0)
        return result;
    position += length;
    return length;
}

// Every offset counts from the start, whatever the origin.
s64 SPIFlash_lseek(DeviceFile, s64 offset, u32) { return offsetOf(offset) < totalSize() ? offset : -1; }

int SPIFlash_open(DeviceFile)
{
    ZEL_INFO("SpiFlash driver opened!");
    if (gFlashDevHDL->flash.chip && callChip(ZEL_SPIFlashOpen) != 0)
        return ZEL_FAIL("Flash_open err");
    return 0;
}

int SPIFlash_release(DeviceFile)
{
    ZEL_INFO("SpiFlash driver closed!");
    return 0;
}

constexpr DeviceOps kDeviceOps{
    .open = SPIFlash_open,
    .release = SPIFlash_release,
    .ioctl = SPIFlash_ioctl,
    .read = SPIFlash_read,
    .write = SPIFlash_write,
    .lseek = SPIFlash_lseek,
};

}  // namespace

int ZEL_FlashInit()
{
    const auto *cfg = cfgRecord<ZEL_FlashCfg>(ModuleId::Flash);
    if (!cfg) {
        ZEL_WARN("can not get spi flash paramters");
        return 0;
    }

    auto module = gFlashDevHDL.start();
    if (!module->flash.mutex.create())
        return ZEL_FAIL("JOQ_mutexCreate failed!");
    if (cfg->type == ZEL_FLASH_SPI_NOR)
        ZEL_spiFlashInit(module->flash, *cfg);
    else
        ZEL_WARN("unknow flash type");

    if (!module->device.create("qv_flash", kDeviceOps)) {
        ZEL_spiFlashDinit();
        return ZEL_FAIL("Flash device create failed!");
    }
    ZEL_INFO("spiflash driver init ok !!!");
    return module.commit();
}

int ZEL_FlashExit()
{
    ZEL_spiFlashDinit();
    gFlashDevHDL.reset();
    return 0;
}

}  // namespace zel
