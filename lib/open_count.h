// Counts the opens of a device, to start its hardware at the first and stop it at the last.
#pragma once

#include "lib/types.h"

namespace zel {

// Guarded by its device's lock.
class OpenCount {
public:
    // Runs onFirst() for the first open; when that does not return 0, the open is not counted and fails with its
    // result.
    [[nodiscard]] int open(auto &&onFirst)
    {
        if (count_ == 0) {
            if (const int result = onFirst(); result != 0)
                return result;
        }
        ++count_;
        return 0;
    }

    void open() { ++count_; }

    // True for the release that ends the last open.
    bool release() { return count_ > 0 && --count_ == 0; }

    [[nodiscard]] bool isOpen() const { return count_ > 0; }
    [[nodiscard]] u32 count() const { return count_; }

private:
    u32 count_ = 0;
};

}  // namespace zel
