// What the ways to the FPGA share: the SPI device with its register frames, and the proc file "fpgarw".
#pragma once

#include "capture/fpga/fpga_ops.h"
#include "lib/proc_file.h"
#include "lib/spi.h"

namespace zel {

constexpr u32 kFpgaBufferSize = 4096;

// The OMU line's frames have a sync byte before the nine that the others have.
enum class FpgaFraming { Plain, WithSyncByte };

// Its calls log their failures. Its owner locks it.
class FpgaSpi : public SpiDevice {
public:
    [[nodiscard]] bool open(const FpgaSpiCfg &cfg, Site site = {});
    void close(Site site = {});

    [[nodiscard]] int writeRegister(FpgaFraming framing, u32 address, u32 value, Site site = {}) const;
    [[nodiscard]] int readRegister(FpgaFraming framing, u32 address, u32 &value, Site site = {}) const;

    // In cycles of a length that divides the data's. The buffers are on the heap; without `in`, nothing is received.
    [[nodiscard]] bool moveData(Bytes out, u32 chunkLength, u8 *in = nullptr, Site site = {}) const;
};

// A module runs well without it.
class FpgaProcFile {
public:
    bool add(const ProcOps &ops, Site site = {});
    void remove(Site site = {});

private:
    ProcFile file_;
};

int FPGA_procRead(ProcOutput out);

// Runs "r <address>" or "w <address> <value>", both hexadecimal, and gives what was read or written.
FpgaRegRecord runRegisterCommand(CommandLine line, const FpgaRegOps &ops, Site site = {});

// The FPGA raises the pin once it has taken a whole bitstream.
[[nodiscard]] bool waitUntilConfigured(u32 donePin, Site site = {});

}  // namespace zel
