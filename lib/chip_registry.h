// The operation tables that chip drivers register with their class.
#pragma once

#include "lib/types.h"

namespace zel {

// Filled during the load, before the class reads it, so it needs no lock. The tables are not copied.
template <class Ops, u32 Count>
class ChipRegistry {
public:
    // False for a type beyond the registry.
    [[nodiscard]] bool add(u32 type, const Ops *ops)
    {
        if (type >= Count)
            return false;
        tables_[type] = ops;
        return true;
    }

    // Null for a type without a driver, whatever its number.
    [[nodiscard]] const Ops *find(u32 type) const { return type < Count ? tables_[type] : nullptr; }

private:
    std::array<const Ops *, Count> tables_{};
};

}  // namespace zel
