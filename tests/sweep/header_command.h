// One command number of a public header, as tests/sweep/commands.awk lists them.
#pragma once

#include <cstdint>

namespace sweep {

struct HeaderCommand {
    const char *header;
    const char *devices;  // the names under /dev that the header's first comment gives, separated by blanks
    const char *name;
    std::uint32_t number;
    bool isFamily = false;  // a macro that takes the number: each low byte is a command of its own
};

}  // namespace sweep
