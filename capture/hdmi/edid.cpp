// Checks an EDID's base block, and takes the video codes and the kind of sink from its CEA-861 extensions.
#include "capture/hdmi/edid.h"

#include <numeric>

#include "lib/byte_reader.h"
#include "lib/list.h"
#include "lib/log.h"

namespace zel::edid {
namespace {

struct CeaHeader {
    u8 tag;
    u8 revision;
    u8 descriptorOffset;  // the data blocks end here
    u8 flags;
};
constexpr u8 kCeaTag = 0x02;
constexpr u8 kCeaRevision = 3;

// A data block starts with a byte that holds its tag and the length of the rest.
constexpr u32 kTagShift = 5;
constexpr u8 kLengthMask = 0x1F;
enum Tag : u8 { kAudio = 1, kVideo = 2, kVendor = 3, kSpeakers = 4, kExtended = 7 };
enum ExtendedTag : u8 { kVideoCapability = 0, kColorimetry = 5 };

constexpr u8 kNativeFlag = 0x80;
constexpr std::array<u8, 3> kHdmiIdentifier{0x03, 0x0C, 0x00};

int checkHeader(const Block &block)
{
    if (block[0] != kHeader[0])
        return ZEL_FAIL("edid header[0] != 0.");
    for (u32 i = 1; i < kHeader.size() - 1; ++i) {
        if (block[i] != kHeader[i])
            return ZEL_FAIL("edid header[%d] != 0xFF.", i);
    }
    return block[kHeader.size() - 1] == kHeader.back() ? 0 : ZEL_FAIL("edid header[7] != 0.");
}

void parseVideoBlock(Bytes codes, MutableBytes &room)
{
    for (const u8 code : codes.first(std::min(codes.size(), room.size()))) {
        room.front() = code & ~kNativeFlag;
        room = room.subspan(1);
    }
    ZEL_INFO("EDID -> Short Descriptor Video Block");
}

void parseVendorBlock(Bytes payload, Sink &sink)
{
    std::array<u8, 3> identifier{};
    if (ByteReader(payload).read(identifier) && identifier == kHdmiIdentifier)
        sink.hdmiSink = true;
    else
        ZEL_WARN("VSDB err!");
}

void parseExtendedBlock(Bytes payload)
{
    if (payload.empty())
        return;
    if (payload[0] == kVideoCapability)
        ZEL_INFO("EDID -> Short Descriptor Video Capability Block");
    else if (payload[0] == kColorimetry)
        ZEL_INFO("EDID -> Short Descriptor Colorimetry Block");
}

int parseDataBlock(u8 tag, Bytes payload, Sink &sink, MutableBytes &room)
{
    switch (tag) {
    case kAudio:
        ZEL_INFO("EDID -> Short Descriptor Audio Block");
        return 0;
    case kVideo:
        parseVideoBlock(payload, room);
        return 0;
    case kVendor:
        parseVendorBlock(payload, sink);
        return 0;
    case kSpeakers:
        ZEL_INFO("EDID -> Short Descriptor Speaker Allocation Block");
        return 0;
    case kExtended:
        parseExtendedBlock(payload);
        return 0;
    default:
        return ZEL_FAIL("EDID -> Unknown Tag Code.");
    }
}

// Each extension stores its codes from the start of the list.
int parseDataBlocks(const Block &block, u32 end, Sink &sink)
{
    ByteReader reader(atMost(block, end));
    if (!reader.skip(sizeof(CeaHeader)))
        return 0;

    MutableBytes room = sink.vics;
    for (u8 first = 0; reader.read(first);) {
        const u32 length = first & kLengthMask;
        const std::optional<Bytes> payload = reader.take(length);
        if (!payload)
            return ZEL_FAIL("EDID -> V Descriptor Overflow: 0x%x, 0x%x, 0x%x.", reader.position(), length, end);
        if (parseDataBlock(first >> kTagShift, *payload, sink, room) != 0)
            return -1;
    }
    return 0;
}

int checkCeaHeader(const CeaHeader &header)
{
    if (header.tag != kCeaTag)
        return ZEL_FAIL("EDID -> Extension Tag Error.");
    if (header.revision != kCeaRevision)
        return ZEL_FAIL("EDID -> Revision Error");
    if (header.descriptorOffset > kChecksumOffset)
        return ZEL_FAIL("EDID -> Descriptor Offset Error: 0x%x.", header.descriptorOffset);
    return 0;
}

}  // namespace

bool checkBaseBlock(const Block &block)
{
    if (checkHeader(block) != 0) {
        ZEL_ERROR("check edid header failed!");
        return false;
    }
    const u8 sum = std::accumulate(block.begin(), block.end(), 0);
    if (sum != 0) {
        ZEL_ERROR("edid check sum = %d.", sum);
        ZEL_ERROR("edid check sum error.");
    }
    return sum == 0;
}

bool parseCeaBlock(const Block &block, Sink &sink)
{
    CeaHeader header{};
    if (!ByteReader(block).read(header) || checkCeaHeader(header) != 0 ||
        parseDataBlocks(block, header.descriptorOffset, sink) != 0)
        return false;

    if (header.descriptorOffset == 0)
        ZEL_INFO("EDID -> No Detailed Descriptors");
    else if (sink.debugDump)
        dumpCeaDescriptors(std::span(block).first(kChecksumOffset).subspan(header.descriptorOffset));
    return true;
}

}  // namespace zel::edid
