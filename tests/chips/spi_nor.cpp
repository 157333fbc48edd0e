// A serial NOR flash.
#include "tests/chips/spi_nor.h"

namespace rig {

// Stores only sectors that were written, in a map by sector number, and reads the others as 0xff.
// onByte supplies the reply while a command is being clocked in, and onDeselect carries out writes
// and mode changes once it is complete. Programming, erasing and status writes all pass through
// startWrite, which needs the write enable and starts the busy time.
Bytes SpiNor::contents(u32 address, u32 length) const
{
    const Lock lock;
    Bytes bytes(length);
    for (u8 &byte : bytes)
        byte = byteAt(address++);
    return bytes;
}

void SpiNor::store(u32 address, ByteView data)
{
    const Lock lock;
    // Overwrites directly, without write enable, busy time or the rule that bits only clear.
    for (const u8 byte : data)
        cell(address++) = byte;
}

u8 SpiNor::onByte(ByteView sent)
{
    const size_t index = sent.size() - 1;
    if (index == 0) {
        // Sampled once for each command, so one that began while busy is ignored to its end, even
        // if the time runs out meanwhile.
        busy = now() < busyUntil;
        return 0xff;
    }
    if (busy)
        return sent[0] == 0x05 ? 0x03 : 0xff;

    switch (sent[0]) {
    case 0x03:
    case 0x13:
        return index < headerLength(sent[0]) ? 0xff : byteAt(addressIn(sent) + index - headerLength(sent[0]));
    case 0x05:
        return writeEnabled ? 0x02 : 0x00;
    case 0x35:
        return status2;
    case 0x9f:
        return index <= id.size() ? id[index - 1] : 0x00;
    default:
        return 0xff;
    }
}

void SpiNor::onDeselect(ByteView sent)
{
    if (sent.empty() || busy)
        return;
    const size_t header = headerLength(sent[0]);
    switch (sent[0]) {
    case 0x04:
    case 0x06:
        writeEnabled = sent[0] == 0x06;
        break;
    case 0xb7:
    case 0xe9:
        fourByteMode = sent[0] == 0xb7;
        break;
    case 0x31:
        // startWrite comes before the lock check, so a locked register still uses up the write
        // enable and 8 ms.
        if (sent.size() == 2 && startWrite(8ms) && !status2Locked)
            status2 = sent[1];
        break;
    case 0x02:
    case 0x12:
        if (sent.size() > header && startWrite(1500us)) {
            const u32 address = addressIn(sent);
            // The offset wraps within 256 bytes: from 0x1fe, the third byte lands at 0x100.
            for (size_t i = header; i < sent.size(); ++i)
                cell((address & ~0xffU) | ((address + i - header) & 0xff)) &= sent[i];
        }
        break;
    case 0xd8:
    case 0xdc:
        if (sent.size() == header && startWrite(10ms))
            sectors.erase(addressIn(sent) / kSectorSize);
        break;
    default:
        break;
    }
}

size_t SpiNor::headerLength(u8 command) const
{
    // Commands 0x12, 0x13 and 0xdc take four address bytes in either mode.
    return fourByteMode || command == 0x12 || command == 0x13 || command == 0xdc ? 5 : 4;
}

u32 SpiNor::addressIn(ByteView sent) const
{
    const u32 high = sent[1] << 16 | sent[2] << 8 | sent[3];
    return headerLength(sent[0]) == 5 ? high << 8 | sent[4] : high;
}

u8 SpiNor::byteAt(u32 address) const
{
    const auto sector = sectors.find(address / kSectorSize);
    return sector == sectors.end() ? 0xff : sector->second[address % kSectorSize];
}

u8 &SpiNor::cell(u32 address)
{
    // Makes a blank sector on first use, so plain reads go through byteAt instead.
    return sectors.try_emplace(address / kSectorSize, kSectorSize, u8{0xff}).first->second[address % kSectorSize];
}

bool SpiNor::startWrite(Duration duration)
{
    // Each write uses up the enable, so the next needs a new 0x06.
    if (!std::exchange(writeEnabled, false))
        return false;
    busyUntil = now() + duration;
    return true;
}

}  // namespace rig
