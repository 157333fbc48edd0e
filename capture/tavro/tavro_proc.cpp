// The video link's proc file. Numbers are hexadecimal, and answers go to the log.
#include "capture/tavro/tavro.h"

namespace zel::tavro {
namespace {

constexpr u32 kRegisterCount = 256;

bool Tavro_procInputData(CommandLine &line, u32 &value, const char *error, Site site = {})
{
    const std::optional<u32> number = line.hex();
    value = number.value_or(0);
    if (!number)
        ZEL_ERROR("input data to pDataBuf error !!");
    if (!number && error)
        ZEL_ERROR_AT(site, "%s", error);
    return number.has_value();
}

bool takeRange(CommandLine &line, u32 &start, u32 &count, Site site = {})
{
    if (!Tavro_procInputData(line, start, "input addr error !!", site) ||
        !Tavro_procInputData(line, count, "input count error !!", site))
        return false;
    count = std::min(count, kRegisterCount);
    return true;
}

// r <register> <count>
void readRegisters(CommandLine line)
{
    u32 start = 0;
    u32 count = 0;
    if (!takeRange(line, start, count))
        return;
    for (u32 i = 0; i < count; ++i) {
        const u8 reg = start + i;
        const std::optional<u8> value = Tavro_read(reg);
        if (!value)
            return ZEL_ERROR("addr = %x", start);
        ZEL_INFO("Tavro_read: %x ,%x ", reg, *value);
    }
}

// s <register> <count> <value>...
void writeRegisters(CommandLine line)
{
    u32 start = 0;
    u32 count = 0;
    if (!takeRange(line, start, count))
        return;
    for (u32 i = 0; i < count; ++i) {
        const u8 reg = start + i;
        u32 value = 0;
        if (!Tavro_procInputData(line, value, "input data error !!"))
            return;
        if (!Tavro_write(reg, value))
            return ZEL_ERROR("data = %x", value);
        ZEL_INFO("Tavro_write: %x ,%x ", reg, static_cast<u8>(value));
    }
}

// m<mode>
void setMode(CommandLine line)
{
    if (u32 mode = 0; Tavro_procInputData(line, mode, nullptr))
        Tavro_setVideoMode(mode);
}

int Tavro_procWrite(CommandLine line)
{
    switch (line.letter()) {
    case 'r':
        line.skipToBlank();
        readRegisters(line);
        break;
    case 's':
        line.skipToBlank();
        writeRegisters(line);
        break;
    case 'm':
        setMode(line);
        break;
    default:
        ZEL_ERROR("command error!!");
    }
    return 0;
}

int Tavro_procRead(ProcOutput) { return 0; }

}  // namespace

constexpr ProcOps kProcOps{.read = Tavro_procRead, .write = Tavro_procWrite};

}  // namespace zel::tavro
