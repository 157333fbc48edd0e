// Inside the class: the commands that carry a McuIoctlRequest, and move their data through the transfer buffer.
#pragma once

#include "lib/user_ptr.h"
#include "mcu/class/mcu_link.h"

namespace zel {

inline constexpr CopyErrors kMcuCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

// Passes an operation's result on, and logs one that is not 0.
inline int reported(int result, const char *error, Site site = {})
{
    if (result != 0)
        ZEL_ERROR_AT(site, "%s", error);
    return result;
}

// The same, with -1 for every failure.
inline int checked(int result, const char *error, Site site = {})
{
    return reported(result, error, site) == 0 ? 0 : -1;
}

// Under the class's mutex. Nothing when the command is not one of these.
std::optional<int> runTransferCommand(u32 command, const McuOps &routed, UserPtr argument);

}  // namespace zel
