// Spells an EDID out in the log, for debugging.
#include "capture/hdmi/edid.h"
#include "lib/byte_order.h"
#include "lib/byte_reader.h"
#include "lib/log.h"
#include "lib/text.h"

namespace zel::edid {
namespace {

constexpr u32 kBytesInLine = 16;

// Eighteen bytes. Most sizes keep their upper bits in a byte that they share.
struct Timing {
    u8 pixelClock[2];  // in 10 kHz; 0 in a descriptor that is no timing
    u8 hActive, hBlank, hUpper;
    u8 vActive, vBlank, vUpper;
    u8 hSyncOffset, hSyncWidth, vSync, syncUpper;
    u8 width, height, sizeUpper;
    u8 hBorder, vBorder, flags;
};

struct MonitorDescriptor {
    u8 zeros[3];
    u8 tag;
    u8 reserved;
    u8 data[13];
};
constexpr u8 kMonitorName = 0xFC;
constexpr u8 kRangeLimits = 0xFD;

struct StandardTiming {
    u8 width;
    u8 aspectAndRate;
};
constexpr u8 kUnused = 0x01;  // in both bytes

struct BaseBlock {
    u8 identity[35];
    u8 established[3];
    StandardTiming standard[8];
    Timing descriptors[4];
    u8 extensions, checksum;
};

// From the top bit of the first byte on.
constexpr const char *kEstablishedModes[] = {
    "720 x 400 @ 70Hz",  "720 x 400 @ 88Hz",  "640 x 480 @ 60Hz",  "640 x 480 @ 67Hz",
    "640 x 480 @ 72Hz",  "640 x 480 @ 75Hz",  "800 x 600 @ 56Hz",  "800 x 600 @ 60Hz",
    "800 x 600 @ 72Hz",  "800 x 600 @ 75Hz",  "832 x 624 @ 75Hz",  "1024 x 768 @ 87Hz, interlaced",
    "1024 x 768 @ 60Hz", "1024 x 768 @ 70Hz", "1024 x 768 @ 75Hz", "1280 x 1024 @ 75Hz",
    "1152 x 870 @ 75Hz",
};
constexpr const char *kAspects[] = {"16:10", "4:3", "5:4", "16:9"};
constexpr const char *kSyncTypes[] = {"analog composite", "bipolar analog composite", "digital composite",
                                      "digital separate"};

constexpr u32 bits(u8 byte, u32 lowest, u32 count) { return byte >> lowest & ((1U << count) - 1); }

void dumpEstablishedTimings(Bytes flags)
{
    ZEL_INFO("Parsing Established Timing:");
    bool any = false;
    for (u32 i = 0; i < std::size(kEstablishedModes); ++i) {
        if (bits(flags[i / 8], 7 - i % 8, 1) != 0) {
            ZEL_INFO("%s", kEstablishedModes[i]);
            any = true;
        }
    }
    if (!any)
        ZEL_INFO("No established video modes");
}

void dumpStandardTiming(StandardTiming timing)
{
    if (timing.width == kUnused && timing.aspectAndRate == kUnused)
        return ZEL_INFO("Standard Timing Undefined");
    ZEL_INFO("Horizontal Active pixels: %d", (timing.width + 31) * 8);
    ZEL_INFO("Aspect Ratio: %s", kAspects[bits(timing.aspectAndRate, 6, 2)]);
}

void dumpMonitorDescriptor(const MonitorDescriptor &descriptor)
{
    const u8(&data)[13] = descriptor.data;
    if (descriptor.tag == kMonitorName) {
        // It ends at a line feed, and no other control character may reach the log either.
        const auto *end = std::ranges::find_if(data, [](u8 letter) { return letter < ' ' || letter > '~'; });
        const std::string_view name = textOf(Bytes(data, end));
        ZEL_INFO("Monitor Name: %.*s", static_cast<int>(name.size()), name.data());
    } else if (descriptor.tag == kRangeLimits) {
        ZEL_INFO("Monitor Range Limits: %d to %d Hz, %d to %d kHz, %d MHz", data[0], data[1], data[2], data[3],
                 data[4] * 10);
    }
}

void SIL_parseDetailedTiming(const Timing &t)
{
    if (loadLe16(t.pixelClock) == 0)
        return dumpMonitorDescriptor(std::bit_cast<MonitorDescriptor>(t));

    ZEL_INFO("Pixel Clock: %d kHz", loadLe16(t.pixelClock) * 10);
    ZEL_INFO("Active: %d x %d", bits(t.hUpper, 4, 4) << 8 | t.hActive, bits(t.vUpper, 4, 4) << 8 | t.vActive);
    ZEL_INFO("Blanking: %d x %d", bits(t.hUpper, 0, 4) << 8 | t.hBlank, bits(t.vUpper, 0, 4) << 8 | t.vBlank);
    ZEL_INFO("Horizontal Sync: offset %d, width %d", bits(t.syncUpper, 6, 2) << 8 | t.hSyncOffset,
             bits(t.syncUpper, 4, 2) << 8 | t.hSyncWidth);
    ZEL_INFO("Vertical Sync: offset %d, width %d", bits(t.syncUpper, 2, 2) << 4 | bits(t.vSync, 4, 4),
             bits(t.syncUpper, 0, 2) << 4 | bits(t.vSync, 0, 4));
    ZEL_INFO("Image Size: %d x %d mm", bits(t.sizeUpper, 4, 4) << 8 | t.width, bits(t.sizeUpper, 0, 4) << 8 | t.height);
    ZEL_INFO("Borders: %d x %d", t.hBorder, t.vBorder);
    ZEL_INFO("%s", bits(t.flags, 7, 1) != 0 ? "Interlaced" : "Non-Interlaced");
    ZEL_INFO("%s", bits(t.flags, 5, 2) != 0 ? "Stereo" : "No Stereo");
    ZEL_INFO("Sync Type: %s", kSyncTypes[bits(t.flags, 3, 2)]);
}

}  // namespace

void dumpBytes(Bytes bytes)
{
    for (u32 i = 0; i < bytes.size(); ++i)
        ZEL_RAW("%2x[%2x],%s", i, bytes[i], (i + 1) % kBytesInLine == 0 ? "\n" : "");
}

void dumpBaseBlock(const Block &block)
{
    const auto base = std::bit_cast<BaseBlock>(block);
    dumpEstablishedTimings(base.established);
    ZEL_INFO("Parsing Standard Timing:");
    std::ranges::for_each(base.standard, dumpStandardTiming);
    std::ranges::for_each(base.descriptors, SIL_parseDetailedTiming);
}

void dumpCeaDescriptors(Bytes descriptors)
{
    ByteReader reader(descriptors);
    Timing timing{};
    for (u32 number = 1; reader.read(timing) && loadLe16(timing.pixelClock) != 0; ++number) {
        ZEL_INFO("Parse Results - CEA-861 Long Descriptor #%d:", number);
        SIL_parseDetailedTiming(timing);
    }
    ZEL_INFO("No More Detailed descriptors in this block");
}

}  // namespace zel::edid
