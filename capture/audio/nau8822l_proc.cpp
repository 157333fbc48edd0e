// The NAU8822L's proc file, which can only be written. Its answers go to the log.
#include "capture/audio/nau8822l.h"

namespace zel::nau8822l {
namespace {

constexpr u32 kMaxCommandLength = 31;
constexpr u8 kLastShownReg = 0x3C;

enum Operation : u32 { kRead = 0, kWrite = 1 };

int resetFormat(CapPlaySel capPlaySel) { return NAU8822L_setFormat(capPlaySel, kStartFormat); }

struct InstanceCommand {
    std::string_view prefix;
    int (*run)(CapPlaySel capPlaySel);
    CapPlaySel capPlaySel;
    const char *error;
};

constexpr InstanceCommand kCommands[] = {
    {"cfmt", resetFormat, kCapture, "Failed to Set codec8822l Format in proc func!"},
    {"pfmt", resetFormat, kPlayback, "Failed to Set codec8822l Format in proc func!"},
    {"plays", NAU8822L_startCodec, kPlayback, "Failed to start playback in proc func!"},
    {"playe", NAU8822L_stopCodec, kPlayback, "Failed to stop playback in proc func!"},
    {"caps", NAU8822L_startCodec, kCapture, "Failed to start cap in proc func!"},
    {"cape", NAU8822L_stopCodec, kCapture, "Failed to stop cap in proc func!"},
};

// regs
void showRegisters()
{
    const Lock lock(gNau8822lObj->mutex);
    for (u8 reg = 0; reg <= kLastShownReg; ++reg) {
        if (const std::optional<u16> value = gNau8822lObj->port.read(reg))
            ZEL_INFO("0x%-8x,  0x%x", reg, *value);
        else
            ZEL_ERROR("Failed to read reg 0x%x", reg);
    }
}

// <operation> <register> <value>
void accessRegister(CommandLine line)
{
    const std::optional<u32> operation = line.hex();
    const std::optional<u32> reg = line.hex();
    const std::optional<u32> value = line.hex();
    const Port &port = gNau8822lObj->port;

    const Lock lock(gNau8822lObj->mutex);
    if (operation == kWrite && reg && value) {
        if (port.write(*reg, *value))
            ZEL_INFO("addr 0x%x write 0x%x", *reg, *value);
        else
            ZEL_BARE_WARN("register write fail");
    } else if (operation == kRead && reg) {
        if (const std::optional<u16> content = port.read(*reg))
            ZEL_INFO("addr 0x%x value is 0x%x", *reg, *content);
        else
            ZEL_BARE_WARN("register read fail");
    }
}

int NAU8822L_procWrite(CommandLine line)
{
    const std::string_view text = head(line.text(), kMaxCommandLength);
    const auto matches = [text](const InstanceCommand &command) { return text.starts_with(command.prefix); };
    if (const InstanceCommand *command = findEntry(kCommands, matches)) {
        if (command->run(command->capPlaySel) != 0)
            ZEL_ERROR("%s", command->error);
    } else if (text.starts_with("regs")) {
        showRegisters();
    } else {
        accessRegister(CommandLine(text));
    }
    return 0;
}

}  // namespace

constexpr ProcOps kProcOps{.write = NAU8822L_procWrite};

}  // namespace zel::nau8822l
