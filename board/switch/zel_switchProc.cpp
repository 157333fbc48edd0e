// The switch's proc file: raw access to the switch, the PHYs and the SFP module. Answers go to the log.
#include "board/switch/switch_state.h"
#include "lib/word_command.h"

namespace zel {
namespace {

constexpr u32 kLongestLine = 256;
constexpr u32 kShownRegisters = 25;
constexpr u32 kSfpSize = 256;
constexpr u32 kBytesPerLine = 16;

using Read = std::optional<u16> (SwitchBus::*)(u32 address, u32 reg) const;
using Write = bool (SwitchBus::*)(u32 address, u32 reg, u16 value) const;

void logUnreachable(u32 address, u32 reg, Site site = {})
{
    ZEL_ERROR_AT(site, "access to %#x reg %#x failed", address, reg);
}

// <address> <register>
template <Read Access>
void readRegister(Switch &sw, const WordCommand &numbers)
{
    if (const std::optional<u16> value = (sw.bus.*Access)(numbers[0], numbers[1]))
        ZEL_INFO("iValue: 0x%x", *value);
    else
        logUnreachable(numbers[0], numbers[1]);
}

// <address> <register> <value>
template <Write Access>
void writeRegister(Switch &sw, const WordCommand &numbers)
{
    if (!(sw.bus.*Access)(numbers[0], numbers[1], numbers[2]))
        logUnreachable(numbers[0], numbers[1]);
}

// <address>
template <Read Access>
void showRegisters(Switch &sw, const WordCommand &numbers)
{
    for (u32 reg = 0; reg < kShownRegisters; ++reg) {
        if (const std::optional<u16> value = (sw.bus.*Access)(numbers[0], reg))
            ZEL_INFO("%#x:         %#x", reg, *value);
        else
            logUnreachable(numbers[0], reg);
    }
}

void runAtGigabit(Switch &sw, const WordCommand &)
{
    changeFiberSpeed(sw, FiberSpeed::Mbps1000);
    setUpPorts(sw.bus, FiberSpeed::Mbps1000);
}

void checkSfp(Switch &sw, const WordCommand &) { requestSfpCheck(sw); }

// <which address> <register> <count>
void readSfp(Switch &sw, const WordCommand &numbers)
{
    const u32 reg = numbers[1];
    std::array<u8, kSfpSize> buffer{};
    const MutableBytes bytes = std::span(buffer).first(numbers[2]);
    if (!bytes.empty() && !sw.sfp[numbers[0]].read(reg, bytes)) {
        ZEL_WARN("I2C read reg 0x%x error!", reg);
        return;
    }

    ZEL_RAW("i2c read reg 0x%x %dbytes: ", reg, bytes.size());
    for (u32 i = 0; i < bytes.size(); ++i) {
        ZEL_RAW("0x%02x ", bytes[i]);
        if ((i + 1) % kBytesPerLine == 0)
            ZEL_RAW("\n");
    }
    ZEL_RAW("\n");
}

// <which address> <register> <value>
void writeSfp(Switch &sw, const WordCommand &numbers)
{
    if (sw.sfp[numbers[0] == 0 ? kSfpIdentity : kSfpDiagnostics].write8(numbers[1], numbers[2]))
        ZEL_INFO("i2c write reg 0x%x 0x%x success!", numbers[1], numbers[2]);
    else
        ZEL_WARN("I2C write reg 0x%x 0x%x error!", numbers[1], numbers[2]);
}

// The largest that each number may be. A larger one would spill into the next field of a command.
using Limits = std::array<u32, 3>;
constexpr Limits kMdioLimits{kLastMdioNumber, kLastMdioNumber, 0xFFFF};

struct Command {
    std::string_view name;
    u32 numberCount;
    void (*run)(Switch &sw, const WordCommand &numbers);
    Limits limits = kMdioLimits;
};

constexpr Command kCommands[] = {
    {"read", 2, readRegister<&SwitchBus::SMI_read>},
    {"write", 3, writeRegister<&SwitchBus::SMI_write>},
    {"readphy", 2, readRegister<&SwitchBus::SMI_readPhy>},
    {"writephy", 3, writeRegister<&SwitchBus::SMI_writePhy>},
    {"miiread", 2, readRegister<&SwitchBus::read>},
    {"miiwrite", 3, writeRegister<&SwitchBus::write>},
    {"show", 1, showRegisters<&SwitchBus::SMI_read>},
    {"showphy", 1, showRegisters<&SwitchBus::SMI_readPhy>},
    {"sw", 0, runAtGigabit},
    {"tr", 0, checkSfp},
    {"i2cread", 3, readSfp, {kSfpDiagnostics, kSfpSize, kSfpSize}},
    {"i2cwrite", 3, writeSfp, {~0U, 0xFF, 0xFF}},
};

void run(Switch &sw, const Command &command, const WordCommand &numbers, Site site = {})
{
    for (u32 i = 0; i < command.numberCount; ++i) {
        if (numbers[i] > command.limits[i]) {
            ZEL_WARN_AT(site, "Invalid args!");
            return;
        }
    }
    command.run(sw, numbers);
}

int SW_procWrite(CommandLine line)
{
    if (line.text().empty() || line.text().size() > kLongestLine)
        return -1;

    const Lock lock(gSwitch->mutex);
    const SwitchLock switchLock(gSwitch->bus);
    if (!switchLock) {
        ZEL_RAW("failed to get phy lock!\n");
        return -1;
    }
    const WordCommand words(line);
    if (const Command *command = words.findIn(kCommands))
        run(*gSwitch, *command, words);
    return 0;
}

int SW_procRead(ProcOutput) { return 0; }

}  // namespace

constexpr ProcOps kSwitchProcOps{.read = SW_procRead, .write = SW_procWrite};

}  // namespace zel
