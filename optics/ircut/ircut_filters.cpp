// The board's filters and their drivers, addressed by id.
#include "optics/ircut/ircut_filters.h"

#include "lib/list.h"

namespace zel {
namespace {

int openDriver(IrcutDev &device)
{
    if (device.ops->open(ircutPublicOps(device.cfg.type), device.cfg, device.handle) == 0)
        return 0;
    device.handle.release();
    return -1;
}

int closeDriver(IrcutDev &device)
{
    const int result = device.ops->close(device.handle, device.id);
    device.handle.release();
    return result;
}

}  // namespace

IrcutFilters::~IrcutFilters()
{
    for (IrcutDev &device : devices_) {
        if (device.handle)
            closeDriver(device);
    }
}

int IrcutFilters::create(std::span<const ZEL_IrcutCfg> entries, Site site)
{
    if (entries.empty() || !devices_.allocate(entries.size()))
        return failAssertion(site);

    for (u32 index = 0; index < entries.size(); ++index) {
        const ZEL_IrcutCfg &cfg = entries[index];
        if (cfg.type >= ZEL_IRCUT_TYPE_COUNT)
            return failAssertion(site);

        IrcutDev &device = devices_[index];
        device.ops = findIrcutDriver(cfg.type);
        if (!device.ops)
            return ZEL_FAIL_AT(site, "Can't find ircut[%d] !", index);
        device.cfg = cfg;
        device.id = cfg.group == ZEL_IRCUT_OWN_ID ? index : cfg.group - 1;
        ZEL_INFO("ircut[%d] = %d", index, cfg.type);
    }
    idCount_ = entries[0].idCount != 0 ? entries[0].idCount : entries.size();
    return 0;
}

const IrcutDev *IrcutFilters::firstMember(u32 id) const
{
    return findEntry(devices_.span(), [id](const IrcutDev &device) { return device.id == id; });
}

void IrcutFilters::setReverse(u32 id, bool reverse)
{
    for (IrcutDev &device : devices_) {
        if (device.id == id)
            device.needReverse = reverse;
    }
}

int IrcutFilters::open(u32 id)
{
    for (u32 index = 0; index < devices_.size(); ++index) {
        IrcutDev &device = devices_[index];
        if (device.id == id && device.opens.open([&] { return openDriver(device); }) != 0) {
            closeMembers(devices_.first(index), id);
            return -1;
        }
    }
    return 0;
}

int IrcutFilters::openAll()
{
    for (u32 id = 0; id < idCount_; ++id) {
        if (open(id) != 0) {
            closeIdsBelow(id);
            return -1;
        }
    }
    return 0;
}

int IrcutFilters::closeMembers(std::span<IrcutDev> devices, u32 id)
{
    int result = 0;
    for (IrcutDev &device : devices) {
        if (device.id == id && device.opens.release())
            result |= closeDriver(device);
    }
    return result;
}

int IrcutFilters::closeIdsBelow(u32 end)
{
    int result = 0;
    for (u32 id = 0; id < end; ++id)
        result |= close(id);
    return result;
}

int IrcutFilters::run(u32 id, IrcutMotion motion) const
{
    int result = 0;
    for (const IrcutDev &device : devices_) {
        if (device.id != id)
            continue;
        const IrcutRun operation = device.ops->*motion.slot;
        result |= operation ? operation(device.handle) : -1;
        if (motion.settles)
            JOQ_msleep(device.cfg.settleMs);
    }
    return result;
}

}  // namespace zel
