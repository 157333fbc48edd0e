// The AK7755's proc file. Its answers go to the log.
#include "capture/audio/ak7755.h"
#include "lib/byte_order.h"

namespace zel::ak7755 {
namespace {

constexpr u32 kMaxCommandLength = 127;
constexpr u8 kLastShownReg = 0x5F;
constexpr u8 kMonitorCommands[] = {0x76, 0x78, 0x7A, kCommandReadLocation};

constexpr const char *kHelp[] = {
    "AK7755 commands, with addresses and values in hexadecimal:",
    "  L                   show the direction of the voice",
    "  M <mode> [<folder>] set the work mode, with the DSP images of that folder",
    "                      0: Normal, 1: AEC, 2: DeNoise",
    "  m                   show the four monitor words of the DSP",
    "  r <addr>            read a register",
    "  w <addr> <value>    write a register",
    "Reading this file shows registers 0x40 to 0x5F.",
    "Examples:",
    "  r 0x5A",
    "  w 0x55 0xAA",
};

void printHelp()
{
    for (const char *line : kHelp)
        ZEL_INFO("%s", line);
}

// L
void showLocation()
{
    CodecLocation location{};
    if (AK7755_getLocation(location) == 0 && location.flag == 0)
        ZEL_INFO("Voice location:%d", location.direction);
}

// M <mode> [<folder>]
void setWorkMode(CommandLine line)
{
    const std::optional<s32> mode = line.decimal();
    if (!mode)
        return printHelp();
    const std::string_view directory = line.word();
    if (!directory.empty())
        ZEL_INFO("download path:%.*s", static_cast<int>(directory.size()), directory.data());
    AK7755_WorkModeInit(*mode, directory.empty() ? kFirmwareDirectory : directory);
}

// m. A word that cannot be read shows as the one before it.
void showMonitorWords()
{
    u32 value = 0;
    for (const u8 command : kMonitorCommands) {
        std::array<u8, 4> answer{};
        if (gAK7755Obj->port.query(command, answer, kRamTimeoutMs))
            value = loadBe32(answer);
        ZEL_INFO("Read:addr=0x%x, val=0x%x", command, value);
    }
}

// r <addr>
bool readRegister(CommandLine line)
{
    const std::optional<u32> reg = line.hex();
    if (reg)
        ZEL_INFO("Read:addr=0x%x, val=0x%x", *reg, gAK7755Obj->port.read(*reg).value_or(0));
    return reg.has_value();
}

// w <addr> <value>
bool writeRegister(CommandLine line)
{
    const std::optional<u32> reg = line.hex();
    const std::optional<u32> value = line.hex();
    if (!reg || !value)
        return false;
    if (gAK7755Obj->port.write(*reg, *value))
        ZEL_INFO("Write:addr=0x%x, val=0x%x", *reg, *value);
    else
        ZEL_ERROR("Failed to config AK7755 registers!");
    return true;
}

int AK7755_procWrite(CommandLine text)
{
    CommandLine line(head(text.text(), kMaxCommandLength));
    const Lock lock(gAK7755Obj->mutex);
    bool complete = true;
    switch (line.letter()) {
    case 'L':
        showLocation();
        break;
    case 'M':
        setWorkMode(line);
        break;
    case 'm':
        showMonitorWords();
        break;
    case 'r':
        complete = readRegister(line);
        break;
    case 'w':
        complete = writeRegister(line);
        break;
    default:
        printHelp();
    }
    if (!complete)
        printHelp();
    return complete ? 0 : -1;
}

int AK7755_procRead(ProcOutput)
{
    const Lock lock(gAK7755Obj->mutex);
    for (u8 reg = kRegClock1; reg <= kLastShownReg; ++reg)
        ZEL_INFO("Reg=0x%x, val=0x%x", reg, gAK7755Obj->port.read(reg).value_or(0));
    return 0;
}

}  // namespace

constexpr ProcOps kProcOps{.read = AK7755_procRead, .write = AK7755_procWrite};

}  // namespace zel::ak7755
