// The MDIO bus, and the switch's registers behind it.
#include "board/switch/switch_bus.h"

#include "lib/log.h"

namespace zel {
namespace {

// Each level is a command and a data register of the level above, and both take the same commands.
constexpr u32 kRegSmiCommand = 0;
constexpr u32 kRegSmiData = 1;
constexpr u32 kGlobal2 = 0x1C;
constexpr u32 kRegPhyCommand = 24;
constexpr u32 kRegPhyData = 25;

constexpr u16 kBusy = 1 << 15;
constexpr u16 kCommandRead = 0x9800;
constexpr u16 kCommandWrite = 0x9400;
constexpr u32 kDeviceShift = 5;
constexpr u16 kNobodyAnswers = 0xFFFF;

constexpr u32 kBusyPolls = 100;
constexpr u32 kBusyPollMs = 50;
constexpr u32 kLockAttempts = 20;
constexpr u32 kLockRetryMs = 10;

constexpr u16 command(u16 operation, u32 device, u32 reg) { return operation | device << kDeviceShift | reg; }

enum class Wait { Ready, StillBusy, Failed };

Wait waitWhileBusy(auto readCommand)
{
    for (u32 poll = 0; poll < kBusyPolls; ++poll) {
        const u16 value = readCommand().value_or(kNobodyAnswers);
        if (value == kNobodyAnswers)
            return Wait::Failed;
        if ((value & kBusy) == 0)
            return Wait::Ready;
        JOQ_msleep(kBusyPollMs);
    }
    return Wait::StillBusy;
}

Wait waitForSmi(const SwitchBus &bus, u32 address)
{
    return waitWhileBusy([&] { return bus.read(address, kRegSmiCommand); });
}

bool waitForPhys(const SwitchBus &bus)
{
    return waitWhileBusy([&] { return bus.SMI_read(kGlobal2, kRegPhyCommand); }) == Wait::Ready;
}

bool tryLock(mutex *lock)
{
    for (u32 attempt = 1; !ZEL_tryLockKernelMutex(lock); ++attempt) {
        if (attempt == kLockAttempts)
            return false;
        JOQ_msleep(kLockRetryMs);
    }
    return true;
}

bool noSwitch(const char *reason, Site site = {})
{
    ZEL_ERROR_AT(site, "%s", reason);
    return false;
}

}  // namespace

bool SwitchBus::find(u32 smiAddress)
{
    busRead_ = ZEL_findMdioRead();
    busWrite_ = ZEL_findMdioWrite();
    if (!busRead_)
        return noSwitch("Fail to get symbol mdiobus_read!");
    if (!busWrite_)
        return noSwitch("Fail to get symbol mdiobus_write!");
    if (!phyDevice_.find("gPHYDEV"))
        return noSwitch("Fail to get symbol gPHYDEV!");
    const phy_device *device = *phyDevice_;
    if (!device)
        return noSwitch("gPHYDEV is NULL, NO 88E6240!");
    if (!lock_.find("gSW6240_lock"))
        ZEL_WARN("Fail to get symbol gSW6240_lock!");

    phy_ = ZEL_describePhy(device);
    smiAddress_ = smiAddress;
    return true;
}

// The kernel indexes a table by the address, which comes from the record.
std::optional<u16> SwitchBus::read(u32 address, u32 reg) const
{
    const int value = address <= kLastMdioNumber ? busRead_(phy_.bus, address, reg) : -1;
    return value < 0 ? std::nullopt : std::optional<u16>(value);
}

bool SwitchBus::write(u32 address, u32 reg, u16 value) const
{
    return address <= kLastMdioNumber && busWrite_(phy_.bus, address, reg, value) >= 0;
}

std::optional<u16> SwitchBus::SMI_read(u32 device, u32 reg) const
{
    Wait wait = waitForSmi(*this, smiAddress_);
    if (wait == Wait::Ready) {
        if (!write(smiAddress_, kRegSmiCommand, command(kCommandRead, device, reg)))
            return std::nullopt;
        (void)read(smiAddress_, kRegSmiCommand);  // gives the switch time to show that it is busy
        wait = waitForSmi(*this, smiAddress_);
    }
    if (wait == Wait::Failed)
        return std::nullopt;
    const std::optional<u16> value = read(smiAddress_, kRegSmiData);
    return wait == Wait::Ready ? value : std::nullopt;
}

bool SwitchBus::SMI_write(u32 device, u32 reg, u16 value) const
{
    return waitForSmi(*this, smiAddress_) == Wait::Ready && write(smiAddress_, kRegSmiData, value) &&
           write(smiAddress_, kRegSmiCommand, command(kCommandWrite, device, reg)) &&
           waitForSmi(*this, smiAddress_) == Wait::Ready;
}

std::optional<u16> SwitchBus::SMI_readPhy(u32 phy, u32 reg) const
{
    const bool fetched = waitForPhys(*this) && SMI_write(kGlobal2, kRegPhyCommand, command(kCommandRead, phy, reg)) &&
                         waitForPhys(*this);
    return fetched ? SMI_read(kGlobal2, kRegPhyData) : std::nullopt;
}

bool SwitchBus::SMI_writePhy(u32 phy, u32 reg, u16 value) const
{
    return waitForPhys(*this) && SMI_write(kGlobal2, kRegPhyData, value) &&
           SMI_write(kGlobal2, kRegPhyCommand, command(kCommandWrite, phy, reg)) && waitForPhys(*this);
}

SwitchLock::SwitchLock(const SwitchBus &bus) : lock_(bus.lock_.get()), granted_(!lock_ || tryLock(lock_)) {}

SwitchLock::~SwitchLock()
{
    if (lock_ && granted_)
        ZEL_unlockKernelMutex(lock_);
}

}  // namespace zel
