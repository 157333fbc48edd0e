// The misc commands that the drivers of the Ethernet PHY and of the switches answer.
#include "core/misc/misc_handlers.h"

namespace zel::misc {
namespace {

constexpr int kPhySwitchingOver = 1;

constexpr u32 kUtpPort0 = 1 << 0;
constexpr u32 kUtpPort3 = 1 << 1;
constexpr u32 kExtPort1 = 1 << 3;
constexpr u32 kUplinkPorts = kUtpPort0 | kExtPort1;

struct SwitchPort {
    u32 bit;
    MiscLine up;
    MiscLine down;
};

constexpr SwitchPort kRtl8364Ports[] = {
    {kUtpPort0, MiscLine::info("RTL8364 UTP_PORT0 Link up"), MiscLine::warning("RTL8364 UTP_PORT0 Link down")},
    {kUtpPort3, MiscLine::info("RTL8364 UTP_PORT3 Link up"), MiscLine::warning("RTL8364 UTP_PORT3 Link down")},
    {kExtPort1, MiscLine::info("RTL8364 EXT_PORT1 Link up"), MiscLine::warning("RTL8364 EXT_PORT1 Link down")},
};

void logLinkChanges(u32 status, u32 previous)
{
    if (status == previous)
        return;
    ZEL_WARN_AT(kMiscIoctl, "RTL8364 net status changed, current status:0x%x, previous status:0x%x", status, previous);
    for (const SwitchPort &port : kRtl8364Ports) {
        if ((status ^ previous) & port.bit)
            ((status & port.bit) ? port.up : port.down).log();
    }
}

}  // namespace

int getPhyMode(const MiscCall &call)
{
    const Bcm54811 &phy = call.links().phy;
    u32 modeAndSpeed = 0;
    return phy ? call.ask(modeAndSpeed, phy.getCurMode.get(), &modeAndSpeed) : call.absent();
}

int setPhyMode(const MiscCall &call)
{
    const Bcm54811 &phy = call.links().phy;
    if (!phy)
        return call.absent();
    u32 modeAndSpeed = 0;
    if (!call.read(modeAndSpeed))
        return -1;

    if (phy.getSwitchFlag() == kPhySwitchingOver)
        return ZEL_FAIL_AT(kMiscIoctl, "Fail to set bcm54811, wait switch over");
    phy.setSwitchFlag();
    if (phy.forceMode(modeAndSpeed) != 0)
        return ZEL_FAIL_AT(kMiscIoctl, "Fail to set bcm54811, modeAndSpeed=%d", modeAndSpeed);
    return 0;
}

int getLongPoe(const MiscCall &call)
{
    const Bcm54811 &phy = call.links().phy;
    return call.reply(phy ? phy.getLongPoe() : 0);
}

int getRtl8367Link(const MiscCall &call)
{
    const LinkDrivers &links = call.links();
    return links.rtl8367LinkStatus ? call.reply(links.rtl8367LinkStatus()) : call.absent();
}

int getRtl8364Link(const MiscCall &call)
{
    LinkDrivers &links = call.links();
    if (!links.rtl8364PortStatus)
        return call.absent();
    const u32 status = links.rtl8364PortStatus();
    logLinkChanges(status, links.rtl8364LastStatus.exchange(status));
    return call.reply(u32{(status & kUplinkPorts) != 0});
}

}  // namespace zel::misc
