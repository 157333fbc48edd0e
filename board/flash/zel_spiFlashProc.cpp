// The flash's proc file: raw commands, and dumps to files. Answers go to the log.
#include "board/flash/zel_spiFlashProc.h"

#include "core/proc_root.h"
#include "lib/file.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "lib/word_command.h"

namespace zel {
namespace {

constexpr u32 kLongestLine = 255;
constexpr u8 kReadId = 0x9F;
constexpr u32 kDumpBlockSize = 1 << 20;
constexpr const char *kDumpPath = "/var/tmp/flash_rawdata";
constexpr const char *kImagePath = "fpga_file.bin";  // in the writer's working directory

struct FlashProc {
    Flash &flash;
    ProcFile file;
};
constinit ModuleState<FlashProc> gFlashProc;

bool openOutput(File &file, const char *path, Site site = {})
{
    if (!file.open(path, JOQ_FILE_UPDATE))
        ZEL_ERROR_AT(site, "open %s error", path);
    return static_cast<bool>(file);
}

// read <address> <size>: whole blocks only.
void dumpBlocks(Flash &flash, const WordCommand &numbers)
{
    const u32 blockCount = numbers[1] / kDumpBlockSize;
    ZEL_INFO("block_num = %d", blockCount);
    File file;
    if (!openOutput(file, kDumpPath))
        return;

    const auto store = [&, site = Site()](u32, Bytes piece) {
        return file.write(piece) ? 0 : ZEL_FAIL_AT(site, "vfs_write error");
    };
    for (u32 block = 0; block < blockCount; ++block) {
        const u32 position = block * kDumpBlockSize;
        ZEL_INFO("block_num = %d,pos = %#llx", block, u64{position});
        if (ZEL_spiFlashRead(flash, kThreeByteAddresses, numbers[0] + position, kDumpBlockSize, FlashStream(store)) !=
            0)
            return;
    }
}

// file
void dumpImage(Flash &flash, const WordCommand &)
{
    File file;
    if (!openOutput(file, kImagePath))
        return;
    const FlashChip &chip = *flash.chip;
    ZEL_INFO("flash size = 0x%x", chip.totalSize);

    bool stored = true;
    const auto store = [&](u32, Bytes page) {
        stored = file.write(page);
        return 0;
    };
    u32 shownPercent = 0;
    for (u32 offset = 0; offset < chip.totalSize; offset += kFlashPageSize) {
        if (ZEL_spiFlashRead(flash, *chip.addressing, offset, kFlashPageSize, FlashStream(store)) != 0) {
            ZEL_ERROR("read flash offset=0x%x, len=0x%x error", offset, kFlashPageSize);
            break;
        }
        if (!stored) {
            ZEL_ERROR("write file error");
            break;
        }
        const u32 count = offset + kFlashPageSize;
        const u32 percent = JOQ_divide(u64{count} * 100, chip.totalSize);
        if (std::exchange(shownPercent, percent) != percent)
            ZEL_RAW("\rflash read %d bytes,, %d", count, percent);
    }
    ZEL_RAW("\n");
}

// erase <address> <size>
void erase(Flash &flash, const WordCommand &numbers)
{
    ZEL_INFO("iAddr = %#x iSize=%#x", numbers[0], numbers[1]);
    ZEL_spiFlashErase(flash, kThreeByteAddresses, numbers[0], numbers[1]);
}

bool checkTransfer(bool sent, u8 command, Site site = {})
{
    if (!sent)
        ZEL_ERROR_AT(site, "flash command %#x failed", command);
    return sent;
}

// id
void showId(Flash &flash, const WordCommand &)
{
    std::array<u8, 4> id{};
    if (checkTransfer(spi_flash_cmd_write(flash, bytesOf(kReadId), id), kReadId))
        ZEL_INFO("ID: %#x %#x %#x %#x", id[0], id[1], id[2], id[3]);
}

// regr <command>
void readRegister(Flash &flash, const WordCommand &numbers)
{
    const u8 command = numbers[0];
    std::array<u8, 3> answer{};
    if (checkTransfer(spi_flash_cmd_write(flash, bytesOf(command), answer), command))
        ZEL_INFO("%#x  %#x %#x", answer[0], answer[1], answer[2]);
}

// regw <command> <value>
void writeRegister(Flash &flash, const WordCommand &numbers)
{
    checkTransfer(writeFlashRegister(flash, numbers[0], numbers[1]), numbers[0]);
}

template <void (*Move)(const FlashPins &)>
void movePins(Flash &flash, const WordCommand &)
{
    if (flash.pins)
        Move(*flash.pins);
}

struct Command {
    std::string_view name;
    u32 numberCount;
    void (*run)(Flash &flash, const WordCommand &numbers);
    bool opensFlash = true;
};

constexpr Command kCommands[] = {
    {"rstpgm", 0, movePins<reprogramFpga>, false},
    {"read", 2, dumpBlocks},
    {"erase", 2, erase},
    {"id", 0, showId},
    {"regr", 1, readRegister},
    {"regw", 2, writeRegister},
    {"begin", 0, movePins<ZEL_spiFlashSpecialProcessUnnormal>},
    {"end", 0, movePins<ZEL_spiFlashSpecialProcessNormal>},
    {"file", 0, dumpImage},
};

int ZEL_procWrite(CommandLine line)
{
    if (line.text().size() > kLongestLine)
        return -1;
    const WordCommand words(line);
    const Command *command = words.findIn(kCommands);
    if (!command)
        return 0;

    Flash &flash = gFlashProc->flash;
    const Lock lock(flash.mutex);
    if (!command->opensFlash || ZEL_SPIFlashOpen(flash) == 0)
        command->run(flash, words);
    return 0;
}

int ZEL_procRead(ProcOutput) { return 0; }

constexpr ProcOps kProcOps{.read = ZEL_procRead, .write = ZEL_procWrite};

}  // namespace

void addFlashProcFile(Flash &flash)
{
    auto proc = gFlashProc.start(flash);
    if (proc->file.add(ZEL_drvGetProcHandle(), "zel_spiflash", kProcOps))
        proc.commit();
    else
        ZEL_ERROR("JOQ_kProcAddFile error");
}

void removeFlashProcFile() { gFlashProc.reset(); }

}  // namespace zel
