// Setting up the switch's ports, its fibre interface and the external PHY.
#include "board/switch/switch_ports.h"

#include "core/hwid/zel_hwid.h"
#include "lib/list.h"
#include "lib/log.h"

namespace zel {
namespace {

// ---- The switch's ports ----

constexpr u32 kFirstPortDevice = 0x10;
constexpr u32 kLedPort = 4;
constexpr u32 kFiberPort = 5;
constexpr u32 kCpuPort = 6;  // the last

constexpr u32 kRegPortStatus = 0;
constexpr u16 kStatusMode = 0x0F;
constexpr u16 kMode100BaseX = 8;
constexpr u16 kMode1000BaseX = 9;
constexpr u16 kModeGmii = 3;
constexpr u16 kModeRgmii = 7;

constexpr u32 kRegPhysicalControl = 1;
constexpr u16 kSpeed100 = 1;
constexpr u16 kSpeed1000 = 2;
constexpr u16 kSpeedNotForced = 3;
constexpr u16 kForcedUpFullDuplex = 0x3C;
constexpr u16 kForcedBits = 0x3F;
constexpr u16 kRgmiiTiming = 0xC000;

constexpr u32 kRegPortControl = 4;
constexpr u16 kForwarding = 3;

constexpr u32 kRegLedControl = 22;
constexpr u16 kLedModes = 0x00FF;
constexpr u16 kLedSetup = 0x8088;

// ---- The PHYs, inside the switch and outside ----

constexpr u32 kCopperPhy = 4;
constexpr u32 kSerdesPhy = 15;

constexpr u32 kRegControl = 0;
constexpr u16 kControlPowerDown = 0x1C40;
constexpr u16 kControlNegotiate1000 = 0x1340;
constexpr u16 kControlNegotiate = 0x1000;
constexpr u16 kControlRestart = 0x0200;
constexpr u32 kRegAdvertise = 4;
constexpr u16 kAdvertisePause = 0x0C00;
constexpr u32 kRegGigabitControl = 9;
constexpr u16 kGigabitPreferMaster = 0x0E00;
constexpr u32 kRegMmdControl = 13;
constexpr u32 kRegMmdData = 14;
constexpr u16 kMmdNegotiation = 7;
constexpr u16 kMmdDataFollows = 0x4000;
constexpr u16 kMmdEeeAdvertise = 0x003C;
constexpr u16 kMmdEeeControl = 0x803D;

constexpr u32 kRegFiberStatus = 17;
constexpr u16 kFiberLinkUp = 1 << 10;
constexpr u32 kRegPage = 22;
constexpr u16 kFiberPage = 1;
constexpr u32 kSerdesOffMs = 1000;

// Without bits to keep, the register is not read.
struct PhyStep {
    u32 reg;
    u16 set;
    u16 keep = 0;
};
constexpr u16 kKeepAll = 0xFFFF;

// The numbered registers are each maker's own.
// clang-format off
constexpr PhyStep kPagedPhySteps[] = {
    {31, 7}, {17, 0x003B, kKeepAll}, {19, 0x0008, kKeepAll}, {31, 0},
    {31, 4}, {16, 0, kKeepAll & ~0x3300}, {31, 0},
    {kRegMmdControl, kMmdNegotiation}, {kRegMmdData, kMmdEeeAdvertise},
    {kRegMmdControl, kMmdNegotiation | kMmdDataFollows}, {kRegMmdData, 0},
    {kRegControl, kControlNegotiate | kControlRestart},
};
constexpr PhyStep kShadowedPhySteps[] = {
    {24, 0x7007}, {24, 0x8010, kKeepAll},
    {kRegAdvertise, kAdvertisePause, kKeepAll},
    {kRegMmdControl, kMmdNegotiation}, {kRegMmdData, kMmdEeeAdvertise},
    {kRegMmdControl, kMmdNegotiation | kMmdDataFollows}, {kRegMmdData, 0},
    {kRegMmdControl, kMmdNegotiation}, {kRegMmdData, kMmdEeeControl},
    {kRegMmdControl, kMmdNegotiation | kMmdDataFollows}, {kRegMmdData, 0},
    {24, 0x04C2},
    {kRegControl, kControlRestart, kKeepAll},
};
// clang-format on

struct ExternalPhy {
    u32 id;
    std::span<const PhyStep> steps;
};
constexpr ExternalPhy kExternalPhys[] = {{0x001CC810, kPagedPhySteps}, {0x03625E60, kShadowedPhySteps}};
constexpr u32 kPhyRevisionBits = 0x0F;

// A register that cannot be read is left as it is.
void updatePort(const SwitchBus &bus, u32 port, u32 reg, u16 clear, u16 set)
{
    if (const std::optional<u16> value = bus.SMI_read(kFirstPortDevice + port, reg))
        bus.SMI_write(kFirstPortDevice + port, reg, (*value & ~clear) | set);
}

// The two ports without a PHY of their own cannot negotiate.
void forceLink(const SwitchBus &bus, u32 port, FiberSpeed speed)
{
    const std::optional<u16> status = bus.SMI_read(kFirstPortDevice + port, kRegPortStatus);
    if (!status)
        return;
    const u16 mode = *status & kStatusMode;
    const bool serdes = mode == kMode100BaseX || mode == kMode1000BaseX;
    if (serdes)
        ZEL_INFO("port%d is linked serdes, type = %#x", port, mode);

    const bool gigabitBus = mode == kModeGmii || mode == kModeRgmii;
    const bool gigabit = port == kCpuPort ? gigabitBus : speed == FiberSpeed::Mbps1000 && (serdes || gigabitBus);
    const u16 timing = port == kCpuPort ? kRgmiiTiming : 0;
    updatePort(bus, port, kRegPhysicalControl, kForcedBits,
               timing | kForcedUpFullDuplex | (gigabit ? kSpeed1000 : kSpeed100));
}

int lockIsBusy(Site site = {})
{
    ZEL_WARN_AT(site, "failed to get phy lock!");
    return -1;
}

}  // namespace

void setUpPorts(const SwitchBus &bus, FiberSpeed speed)
{
    for (u32 port = 0; port <= kCpuPort; ++port) {
        updatePort(bus, port, kRegPortControl, 0, kForwarding);
        (void)bus.SMI_read(kFirstPortDevice + port, kRegPortControl);
        bus.SMI_write(kFirstPortDevice + port, kRegPhysicalControl, kSpeedNotForced);
        if (port >= kFiberPort)
            forceLink(bus, port, speed);
    }

    bus.SMI_writePhy(kSerdesPhy, kRegPage, kFiberPage);
    bus.SMI_writePhy(kSerdesPhy, kRegControl, kControlPowerDown);
    JOQ_msleep(kSerdesOffMs);
    bus.SMI_writePhy(kSerdesPhy, kRegControl, kControlNegotiate1000);

    bus.SMI_writePhy(kCopperPhy, kRegGigabitControl, kGigabitPreferMaster);
    bus.SMI_writePhy(kCopperPhy, kRegControl, kControlNegotiate1000);

    if (isAnyProduct({"Molvek", "Drelvan"})) {
        updatePort(bus, kLedPort, kRegLedControl, kLedModes, kLedSetup);
        bus.SMI_write(kFirstPortDevice + kCpuPort, kRegPhysicalControl, kForcedUpFullDuplex | kSpeed100);
    }
}

int SW_enable(const SwitchBus &bus, FiberSpeed speed)
{
    const SwitchLock lock(bus);
    if (!lock)
        return lockIsBusy();
    setUpPorts(bus, speed);
    return 0;
}

int SW_checkFiberLinkStatus(const SwitchBus &bus)
{
    const SwitchLock lock(bus);
    if (!lock)
        return lockIsBusy();
    if (bus.SMI_readPhy(kSerdesPhy, kRegPage) != kFiberPage) {
        ZEL_RAW("serdes firber page reg changed\n");
        bus.SMI_writePhy(kSerdesPhy, kRegPage, kFiberPage);
    }
    return bus.SMI_readPhy(kSerdesPhy, kRegFiberStatus).value_or(0) & kFiberLinkUp;
}

void ZEL_externPhyInit(const SwitchBus &bus)
{
    const ZelPhy &phy = bus.externalPhy();
    const ExternalPhy *known =
        findEntry(kExternalPhys, [&](const auto &row) { return row.id == (phy.id & ~kPhyRevisionBits); });
    if (!known)
        return;
    for (const PhyStep &step : known->steps) {
        if (const std::optional<u16> value = step.keep ? bus.read(phy.address, step.reg) : 0)
            bus.write(phy.address, step.reg, (*value & step.keep) | step.set);
    }
}

}  // namespace zel
