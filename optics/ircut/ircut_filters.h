// The board's filters and their drivers, addressed by id.
#pragma once

#include "lib/open_count.h"
#include "optics/ircut/zel_ircut.h"

namespace zel {

struct IrcutDev {
    ZEL_IrcutCfg cfg{};
    const IrcutPrivOps *ops = nullptr;
    u32 id = 0;
    bool needReverse = false;
    OpenCount opens;
    DriverState handle;
};

// What a mode asks of each member of an id.
struct IrcutMotion {
    IrcutRun IrcutPrivOps::*slot;
    bool settles;
};

// Its user serialises the calls. Those that return a number give 0 or -1.
class IrcutFilters : Immovable {
public:
    ~IrcutFilters();

    // Touches no hardware.
    [[nodiscard]] int create(std::span<const ZEL_IrcutCfg> entries, Site site = {});

    [[nodiscard]] u32 idCount() const { return idCount_; }
    [[nodiscard]] const IrcutDev *firstMember(u32 id) const;
    void setReverse(u32 id, bool reverse);

    // Counted. A failed open leaves everything as it was.
    [[nodiscard]] int open(u32 id);
    [[nodiscard]] int openAll();
    int close(u32 id) { return closeMembers(devices_, id); }
    int closeAll() { return closeIdsBelow(idCount_); }

    // A member that fails does not stop the others.
    [[nodiscard]] int run(u32 id, IrcutMotion motion) const;

private:
    static int closeMembers(std::span<IrcutDev> devices, u32 id);
    int closeIdsBelow(u32 end);

    Buffer<IrcutDev> devices_;
    u32 idCount_ = 0;
};

// ---- The registry ----

[[nodiscard]] const IrcutPrivOps *findIrcutDriver(u32 type);
[[nodiscard]] IrcutOps ircutPublicOps(u32 type);  // all null until a lens-motor module registers

}  // namespace zel
