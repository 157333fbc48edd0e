// The EEPROM class, as the module walk and the chip drivers see it.
#pragma once

#include <zel/eeprom.h>

#include "lib/i2c.h"
#include "lib/memory.h"
#include "lib/spi.h"
#include "lib/sync.h"
#include "lib/user_ptr.h"

namespace zel {

constexpr u32 kEepromAddressBytes = 2;
constexpr u32 kEepromWriteCycleMs = 5;  // waited after every access

struct EepromChip;

// Each returns 0 or -1. Read and write run under the mutex, and get a range that is inside the chip and not empty.
struct EepromOps {
    const char *name;
    u32 addressesPerPage;
    u32 bytesPerReportedUnit;  // of the capacity
    int (*init)(const ZEL_EepromCfg &cfg, EepromChip &eeprom);
    int (*exit)(EepromChip &eeprom);  // also after a failed init
    int (*read)(const EepromChip &eeprom, u32 offset, u32 length, const IoctlArg &to);
    int (*write)(const EepromChip &eeprom, u32 offset, u32 length, const IoctlArg &from);
};

struct EepromChip {
    const EepromOps *ops = nullptr;
    u32 eepromId = 0;
    u32 pageSize = 0;
    u32 pageCount = 0;
    u32 capacity = 0;
    I2cDevice i2c;  // its chip has one of these two
    SpiDevice spi;
    Mutex mutex;  // held through a whole request, since a chip is deaf while it writes a page

    // False for a geometry that no chip can have.
    [[nodiscard]] bool setGeometry(const ZEL_EepromCfg &cfg);
    // Logs a range that it does not hold.
    [[nodiscard]] bool holds(u32 offset, u32 length, Site site = {}) const;
    // Pages lie as far apart as the chip's own do, whatever size the record gives them. Stored data rely on that.
    [[nodiscard]] u32 addressOf(u32 offset) const;
    // Room for a command and a page.
    [[nodiscard]] bool allocateFrame(Buffer<> &frame, u32 headerLength, Site site = {}) const;
    // Deletes the bus device and the mutex.
    int release(Site site = {});
};

extern const EepromOps kCat24c256Ops;
extern const EepromOps kGt25c64Ops;

int ZEL_eepromInit();
int ZEL_eepromExit();

}  // namespace zel
