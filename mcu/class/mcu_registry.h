// Inside the class: the registered links, and the rules by which a request picks one.
#pragma once

#include "mcu/class/mcu_link.h"

namespace zel {

// One for each descriptor position. It is all zero until a link registers, and so passes for one of type 0.
struct McuEntry {
    u32 type;
    McuOps ops;
};

// The registry does not change once the class has started, so these take no lock.

std::span<const McuEntry> mcuEntries();
// As many entries from the first as there were registrations, whichever positions those were for.
std::span<const McuEntry> mcuCountedEntries();

inline const McuOps &mcuCurrent() { return mcuEntries().front().ops; }

// The entry of the first descriptor that claims the function, registered or not; else the current one.
const McuOps &mcuRouted(u32 function);

// The index-th entry of the type, or null.
const McuOps *mcuFind(u32 type, u32 index = 0, std::span<const McuEntry> entries = mcuEntries());

// The same, with an empty table in place of null.
const McuOps &mcuOfType(u32 type, u32 index = 0);

}  // namespace zel
