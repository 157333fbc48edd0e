// What the ways to the FPGA share.
#include "capture/fpga/fpga_link.h"

#include "core/proc_root.h"
#include "lib/byte_order.h"
#include "lib/deadline.h"
#include "lib/gpio.h"

namespace zel {
namespace {

// Builds the register frames that go to the FPGA over SPI, and holds what its loaders and register
// accesses have in common: opening and closing the device, bulk transfers, a text command for the
// proc file and the wait for the done pin. A register access makes a Frame on the stack, sends it
// in one transfer and, for a read, takes the answer out of that same frame. Failures are logged
// with the Site passed in, and no transfer is repeated here.
constexpr u8 kSyncByte = 0xA5;
constexpr u8 kOpWrite = 0xC0;
constexpr u8 kOpRead = 0x40;
constexpr u32 kWriteTimeoutMs = 3000;
constexpr u32 kDoneTimeoutMs = 200;
constexpr u32 kDonePollMs = 1;

// The members lie in memory in the order in which they go over the wire, both words big-endian.
// Writing 1 to 0x600008 gives A5 C0 00 60 00 08 00 00 00 01; plain framing starts at C0 and sends
// nine bytes.
struct Frame {
    Frame(u8 operation, u32 reg, u32 content) : operation(operation)
    {
        storeBe(address, reg);
        storeBe(value, content);
    }

    MutableBytes bytes(FpgaFraming framing)
    {
        return mutableBytesOf(*this).subspan(framing == FpgaFraming::WithSyncByte ? 0 : sizeof(sync));
    }

    u8 sync = kSyncByte;
    u8 operation;
    std::array<u8, 4> address{};
    std::array<u8, 4> value{};
};
// Padding between the members would be sent as part of the frame.
static_assert(sizeof(Frame) == 10);

}  // namespace

bool FpgaSpi::open(const FpgaSpiCfg &cfg, Site site)
{
    if (create({cfg.busId, cfg.cs, cfg.bitLen, cfg.freq, cfg.mode, cfg.csPinCfg, {}}))
        return true;
    ZEL_ERROR_AT(site, "Fail to init SPI%d ", cfg.busId);
    return false;
}

void FpgaSpi::close(Site site)
{
    if (!release())
        ZEL_ERROR_AT(site, " Fpgarw Spi DevDelete failed!");
}

int FpgaSpi::writeRegister(FpgaFraming framing, u32 address, u32 value, Site site) const
{
    Frame frame(kOpWrite, address, value);
    VEM_SpiMsg message = spiWrite(frame.bytes(framing));
    message.timeoutMs = kWriteTimeoutMs;
    return transfer(message) ? 0 : ZEL_FAIL_AT(site, "VEM_spiTransfer fail");
}

int FpgaSpi::readRegister(FpgaFraming framing, u32 address, u32 &value, Site site) const
{
    Frame frame(kOpRead, address, 0);
    // The answer overwrites the frame, and the register's content arrives in its last four bytes
    // with either framing. If the exchange fails, the caller's value stays as it was.
    if (!exchange(frame.bytes(framing), frame.bytes(framing)))
        return ZEL_FAIL_AT(site, " VEM_spiTransfer Fail");
    value = loadBe32(frame.value);
    return 0;
}

bool FpgaSpi::moveData(Bytes out, u32 chunkLength, u8 *in, Site site) const
{
    VEM_SpiMsg message = spiWrite(out);
    message.rx = in;
    if (VEM_spiTransferChunks(get(), &message, chunkLength) == 0)
        return true;
    ZEL_ERROR_AT(site, " Fpgarw Fail to transfer data");
    return false;
}

bool FpgaProcFile::add(const ProcOps &ops, Site site)
{
    if (!file_.add(ZEL_drvGetProcHandle(), "fpgarw", ops)) {
        ZEL_ERROR_AT(site, "JOQ_kProcAddFile error");
        return false;
    }
    ZEL_INFO("FPGA proc Add Proc file ok!");
    return true;
}

void FpgaProcFile::remove(Site site)
{
    if (!file_.release())
        ZEL_ERROR_AT(site, "Fpgarw procDeinit failed!");
}

int FPGA_procRead(ProcOutput) { return 0; }

FpgaRegRecord runRegisterCommand(CommandLine line, const FpgaRegOps &ops, Site site)
{
    // Each call consumes its part of the line, so the order of these statements is the command's
    // syntax. A read needs no second number, and one that is given is ignored.
    const char command = line.letter();
    line.letter();  // the separator
    const std::optional<u32> address = line.hex();
    const std::optional<u32> value = line.hex();

    FpgaRegRecord record{};
    if (command == 'r' && address) {
        record.address = *address;
        ops.read(record);
    } else if (command == 'w' && address && value) {
        record = {.address = *address, .value = *value};
        ops.write(record);
    } else {
        ZEL_ERROR_AT(site, "Fpgarw_procWrite error!");
    }
    return record;
}

bool waitUntilConfigured(u32 donePin, Site site)
{
    // The pin is polled at intervals of 1 ms, for 200 ms at the longest.
    if (pollUntil(kDoneTimeoutMs, kDonePollMs, [donePin] { return Gpio(donePin).level() == 1U; }))
        return true;
    ZEL_ERROR_AT(site, "FPGA Can NOT DONE!");
    return false;
}

}  // namespace zel
