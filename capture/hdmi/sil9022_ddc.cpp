// Reading the sink's EDID, for which the SiI9022 joins its bus to the monitor's.
#include <algorithm>

#include "capture/hdmi/sil9022.h"

namespace zel::sil9022 {
namespace {

constexpr u8 kDdcBits = kSystemDdcRequest | kSystemDdcGranted;
constexpr u32 kDdcTries = 50;
constexpr u32 kGrantPauseMs = 20;
constexpr u32 kReleasePauseMs = 10;

constexpr u32 kSegmentSize = 256;
constexpr u32 kBlocksInSegment = kSegmentSize / sizeof(edid::Block);
constexpr u32 kSearchPauseMs = 5;

bool acquireDdc(u8 system)
{
    SIL_regWriteByte(kRegSystem, system | kSystemDdcRequest);
    for (u32 attempt = 0; attempt < kDdcTries; ++attempt) {
        if ((SIL_regReadByte(kRegSystem).value_or(0) & kSystemDdcGranted) != 0) {
            SIL_regWriteByte(kRegSystem, system | kDdcBits);
            return true;
        }
        SIL_regWriteByte(kRegSystem, system | kSystemDdcRequest);
        JOQ_msleep(kGrantPauseMs);
    }
    SIL_regWriteByte(kRegSystem, system | kSystemDdcRequest);
    return false;
}

// While the buses are joined the chip acknowledges nothing.
bool releaseDdc(u8 system)
{
    for (u32 attempt = 0; attempt < kDdcTries; ++attempt) {
        SIL_regWriteNoAck(kRegSystem, system & ~kDdcBits);
        JOQ_msleep(kReleasePauseMs);
        if ((SIL_regReadByte(kRegSystem).value_or(kDdcBits) & kDdcBits) == 0)
            return true;
    }
    return false;
}

// The monitor reads on from wherever it stopped, so bytes are shifted through the window until it holds the header.
void findHeader(MutableBytes window)
{
    std::ranges::fill(window, 0xFF);
    bool found = false;
    u32 count = 0;
    for (; count < kSegmentSize && !found; ++count) {
        if (u8 byte = 0; checked(gSilObj->edidPort.receive(mutableBytesOf(byte)))) {
            std::copy(window.begin() + 1, window.end(), window.begin());
            window.back() = byte;
        }
        JOQ_msleep(kSearchPauseMs);
        found = std::ranges::equal(window, edid::kHeader);
    }
    ZEL_INFO("offset = %d", count - 1);
    if (!found)
        ZEL_ERROR("edid header search failed!");
}

bool readBaseBlock(edid::Block &block)
{
    findHeader(std::span(block).first(edid::kHeader.size()));
    checked(gSilObj->edidPort.receive(std::span(block).subspan(edid::kHeader.size())));
    if (gSilObj->sink.debugDump) {
        ZEL_INFO("EDID DATA (Segment = 0 Block = 0 Offset = 0):");
        edid::dumpBytes(block);
    }
    return edid::checkBaseBlock(block);
}

// Block 1 simply follows block 0. A block that cannot be read is all zeros.
edid::Block readExtension(u32 number)
{
    const State &chip = *gSilObj;
    const u8 segment = number / kBlocksInSegment;
    const u8 offset = number % kBlocksInSegment * sizeof(edid::Block);
    edid::Block block{};
    const bool read = segment == 0 ? chip.edidPort.receive(block)
                                   : chip.segmentPort.send(bytesOf(segment)) && chip.edidPort.read(offset, block);
    if (!checked(read))
        block = {};
    if (chip.sink.debugDump) {
        ZEL_INFO("EDID DATA (Segment = %d Block = %d Offset = %d):", segment, number, offset);
        edid::dumpBytes(block);
    }
    return block;
}

// False when the EDID is of no use.
bool readBlocks(edid::Sink &sink)
{
    edid::Block block{};
    if (!readBaseBlock(block))
        return false;
    if (sink.debugDump)
        edid::dumpBaseBlock(block);

    const u32 extensions = block[edid::kExtensionCountOffset];
    ZEL_INFO("edid->861 extensions = %d.", extensions);
    if (extensions == 0)
        ZEL_INFO("edid no 861 extensions.");
    sink.hdmiSink = false;
    for (u32 number = 1; number <= extensions; ++number) {
        block = readExtension(number);
        const bool isBlockMap = number == 1 && extensions > 1;
        if (!isBlockMap && !edid::parseCeaBlock(block, sink))
            return false;
    }
    return true;
}

}  // namespace

// A sink that does not say what it is counts as HDMI.
int SIL_doEdidRead()
{
    edid::Sink &sink = gSilObj->sink;
    sink.vics = {};
    const std::optional<u8> system = SIL_regReadByte(kRegSystem);
    if (!system || !acquireDdc(*system)) {
        sink.hdmiSink = true;
        return ZEL_FAIL("get ddc access failed!");
    }

    if (!readBlocks(sink))
        sink.hdmiSink = true;
    sink.valid = releaseDdc(*system);
    return sink.valid ? 0 : ZEL_FAIL("DDC bus release failed!");
}

}  // namespace zel::sil9022
