// The SiI9022's proc file. Its answers go to the log.
#include "capture/hdmi/sil9022.h"

namespace zel::sil9022 {
namespace {

enum Target : u32 { kTpi = 0, kEdid = 1 };

using Registers = std::array<u8, 256>;
using Fields = std::array<u32, 3>;

// Each has the prefix "0x". From the first that lacks it they are 0.
Fields takeFields(CommandLine &line)
{
    Fields fields{};
    for (u32 &field : fields) {
        const std::string_view word = line.word();
        if (!word.starts_with("0x"))
            break;
        field = leadingNumber(word, 16).value;
    }
    return fields;
}

// r 0x0 <register> <count>, or r 0x1 <count>
int readBytes(const Fields &fields)
{
    const u32 target = fields[0];
    const u32 first = target == kTpi ? fields[1] : 0;
    const u32 count = target == kTpi ? fields[2] : fields[1];
    Registers buffer{};
    if (target > kEdid || count == 0)
        return 0;
    if (count > buffer.size())
        return ZEL_FAIL("xfer len %d is too large", count);

    const MutableBytes values = std::span(buffer).first(count);
    if (target == kTpi && !checked(gSilObj->tpi.read(first, values)))
        return ZEL_FAIL("sil reg read failed!");
    if (target == kEdid && !checked(gSilObj->edidPort.receive(values)))
        return -1;
    for (u32 i = 0; i < count; ++i)
        ZEL_INFO("read: 0x%x = 0x%x", first + i, values[i]);
    return 0;
}

// w <target> <register> <value>
int writeByte(const Fields &fields)
{
    const auto [target, reg, value] = fields;
    const I2cRegisters &port = target == kTpi ? gSilObj->tpi : gSilObj->edidPort;
    if (target > kEdid || !checked(port.write8(reg, value)))
        return ZEL_FAIL("sil reg write failed!");
    ZEL_INFO("write: 0x%x = 0x%x", reg, value);
    return 0;
}

// p
void printRegisters()
{
    Registers values{};
    for (u32 reg = 0; reg < values.size(); ++reg)
        values[reg] = SIL_regReadByte(reg).value_or(0);
    edid::dumpBytes(values);
}

// e
void printEdid()
{
    gSilObj->sink.valid = false;
    gSilObj->sink.debugDump = true;
    SIL_doEdidRead();
}

int SIL_procWrite(CommandLine line)
{
    const char command = line.letter();
    const Fields fields = takeFields(line);
    const Lock lock(gSilObj->mutex);
    switch (command) {
    case 'r':
        return readBytes(fields);
    case 'w':
        return writeByte(fields);
    case 'p':
        printRegisters();
        return 0;
    case 'm':
        SIL_deviceInit(fields[0]);
        return 0;
    case 'e':
        printEdid();
        return 0;
    default:
        return 0;
    }
}

int SIL_procRead(ProcOutput) { return 0; }

}  // namespace

constexpr ProcOps kProcOps{.read = SIL_procRead, .write = SIL_procWrite};

}  // namespace zel::sil9022
