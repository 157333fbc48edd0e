// Register access to the OMU line's FPGA, and the discovery of its blocks.
#include "capture/fpga/fpga_link.h"
#include "capture/fpga/omu.h"
#include "capture/fpga/zel_fpga.h"
#include "core/misc/zel_misc.h"
#include "lib/module_state.h"
#include "lib/sync.h"

namespace zel {
namespace {

// Reads and writes the OMU line's registers over SPI, and finds out where the FPGA has put its
// blocks. An access goes from omuRead or omuWrite to omuAddress, which has FPGA_init read the
// block table if that hasn't been done, and then on to the SPI device under its mutex. The proc
// file skips the blocks and takes plain addresses. Hooks called from other modules first ask
// gOmu.use() whether the module is running, and fail if it isn't.
constexpr u32 kRegBlockCount = 0x14;
constexpr u32 kRegBlockTable = 0x18;
constexpr u32 kEntrySize = 12;
// The identifier is at the start of an entry and the base address at byte 8; the word between them
// isn't read.
constexpr u32 kEntryBaseOffset = 8;
constexpr u32 kMaxBlocks = 256;  // an FPGA without a bitstream answers with all ones

// The driver uses only those that have a name.
constexpr std::array kKnownBlocks{
    OmuBlock{0x4},     OmuBlock{0xB},     OmuBlock::Halo, OmuBlock{0xE},
    OmuBlock{0x20000}, OmuBlock{0x30000}, OmuBlock::Lamp, OmuBlock{0x110000},
};

using Bases = std::array<u32, kKnownBlocks.size()>;

struct Omu {
    Mutex mutex;  // guards the device
    FpgaSpi spi;
    // Separate from the device's mutex, which each register read takes for itself while the table
    // is being read. The order is this one first, then the device's.
    StaticMutex discoveryMutex{"fpga omu discovery"};
    std::atomic<bool> discovered{false};
    Bases bases{};  // fixed once discovered; 0 for a block that the table lacks
    FpgaProcFile proc;
};

constinit ModuleState<Omu> gOmu;

// Gives the array's size for a block that isn't listed, which readBlockTable uses to tell unknown
// blocks.
constexpr u32 indexOf(OmuBlock block) { return std::ranges::find(kKnownBlocks, block) - kKnownBlocks.begin(); }

int FPGA_writeSpi(FpgaRegRecord &record)
{
    const Lock lock(gOmu->mutex);
    return gOmu->spi.writeRegister(FpgaFraming::WithSyncByte, record.address, record.value);
}

int FPGA_readSpi(FpgaRegRecord &record)
{
    const Lock lock(gOmu->mutex);
    return gOmu->spi.readRegister(FpgaFraming::WithSyncByte, record.address, record.value);
}

bool readAt(u32 address, u32 &value)
{
    FpgaRegRecord record{.address = address};
    if (FPGA_readSpi(record) != 0)
        return false;
    value = record.value;
    return true;
}

std::optional<Bases> readBlockTable()
{
    u32 count = 0;
    u32 entry = 0;
    if (!readAt(kRegBlockCount, count) || !readAt(kRegBlockTable, entry))
        return std::nullopt;
    ZEL_INFO("GET FPGA ISP MOD %d", count);
    // All ones as the count would otherwise mean over four billion entries to read.
    if (count > kMaxBlocks)
        return std::nullopt;

    Bases bases{};
    for (; count > 0; --count, entry += kEntrySize) {
        // One failed read discards the whole table, so bases are taken over complete or not at
        // all.
        u32 id = 0;
        u32 base = 0;
        if (!readAt(entry, id) || !readAt(entry + kEntryBaseOffset, base))
            return std::nullopt;
        if (const u32 index = indexOf(OmuBlock{id}); index < bases.size()) {
            bases[index] = base;
            ZEL_INFO("FPGA Mod ID 0x%x, base addr 0x%x.", id, base);
        } else {
            ZEL_INFO("Unknowned FPGA Mod ID %x, base addr 0x%x.", id, base);
        }
    }
    return bases;
}

int FPGA_procWrite(CommandLine line)
{
    const FpgaRegRecord record = runRegisterCommand(line, {.write = FPGA_writeSpi, .read = FPGA_readSpi});
    ZEL_INFO("addr:0x%x value:0x:%x", record.address, record.value);
    return 0;
}

constexpr ProcOps kProcOps{.read = FPGA_procRead, .write = FPGA_procWrite};

int ZEL_fpgaSetAlarm(u32 index, u32 level)
{
    const auto omu = gOmu.use();
    return omu ? omuSetAlarm(index, level) : -1;
}

int armFlash(u32 lampMask)
{
    // Held until the call returns, as the callback uses gOmu without checking it.
    const auto omu = gOmu.use();
    return omu ? kOmuCallbacks.FPGA_SetFlashCapture(lampMask) : -1;
}

}  // namespace

int FPGA_init()
{
    if (gOmu->discovered)
        return 0;
    const Lock lock(gOmu->discoveryMutex);
    // Another thread may have read the table while this one waited for the lock.
    if (gOmu->discovered)
        return 0;

    const std::optional<Bases> bases = readBlockTable();
    if (!bases)
        return -1;
    gOmu->bases = *bases;
    // Set only after the bases are in place, since readers that see it true use them without a
    // lock. After a failure it stays false, and the next access tries again.
    gOmu->discovered = true;
    return 0;
}

std::optional<u32> omuAddress(OmuRegister reg)
{
    if (FPGA_init() != 0)
        return std::nullopt;
    // With the lamp block at 0x1000, offset 0x7BC gives 0x17BC. The index isn't checked, so each
    // block used here must be listed in kKnownBlocks.
    return (reg.block ? gOmu->bases[indexOf(*reg.block)] : 0) + reg.offset;
}

int omuRead(OmuRegister reg, u32 &value)
{
    const std::optional<u32> address = omuAddress(reg);
    return address && readAt(*address, value) ? 0 : -1;
}

int omuWrite(OmuRegister reg, u32 value)
{
    const std::optional<u32> address = omuAddress(reg);
    if (!address)
        return -1;
    FpgaRegRecord record{.address = *address, .value = value};
    return FPGA_writeSpi(record);
}

int ZEL_fpgaSpiOmuInit(const FpgaSpiCfg &cfg, FpgaCbOps &ops)
{
    // This hook isn't cleared at exit; ZEL_fpgaSetAlarm returns -1 itself while the module isn't
    // running.
    ZEL_miscGetCbParams().OpFpgaSetAlarm = ZEL_fpgaSetAlarm;

    auto omu = gOmu.start();
    if (!omu->mutex.create())
        return ZEL_FAIL("Create Fpgarw mutex failed !");
    if (!omu->spi.open(cfg))
        return -1;
    if (!omu->proc.add(kProcOps))
        ZEL_WARN("Fpgarw proc init fail");

    // The block table isn't read during startup but at the first register access, as the FPGA may
    // still be without its bitstream.
    funcFlashCapture = armFlash;
    ops = kOmuCallbacks;
    ZEL_INFO("FpgaOmu init ok !");
    return omu.commit();
}

int ZEL_fpgaSpiOmuExit()
{
    funcFlashCapture = nullptr;
    // Also the way out when the start failed or never happened.
    if (!gOmu)
        return 0;
    // New users are shut out first. The proc file goes next because its commands use the SPI
    // device and the mutex, which are released after it.
    gOmu.close();
    gOmu->proc.remove();
    gOmu->spi.close();
    if (!gOmu->mutex.release())
        ZEL_ERROR("mutexDelete Lock failed!");
    gOmu.reset();
    return 0;
}

extern "C" int ZEL_getFpgaCfg(u32 *base)
{
    const auto omu = gOmu.use();
    // Offset 0 gives the lamp block's base address itself. This call may be the one that first
    // reads the block table.
    const std::optional<u32> address = omu && base ? omuAddress({OmuBlock::Lamp, 0}) : std::nullopt;
    if (!address)
        return -1;
    *base = *address;
    return 0;
}

}  // namespace zel
