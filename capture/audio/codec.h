// What the codec drivers have in common.
#pragma once

#include <zel/audio.h>

#include "lib/char_device.h"
#include "lib/list.h"

namespace zel {

// The two instances of a codec. They share its chip, which the first of them opens.
enum CapPlaySel : u16 { kCapture = 1, kPlayback = 2 };

constexpr CopyErrors kCodecCopyErrors{"Copy data from user failed !", "Copy data to user failed !"};

constexpr u32 limitVolume(u32 volume) { return std::min(volume, ZEL_CODEC_MAX_VOLUME); }

// A rate or a width, and what stands for it in a register.
struct FieldCode {
    u32 setting;
    u8 code;
};

constexpr std::optional<u8> codeOf(std::span<const FieldCode> codes, u32 setting)
{
    const FieldCode *found = findEntry(codes, [setting](const FieldCode &entry) { return entry.setting == setting; });
    return found ? std::optional(found->code) : std::nullopt;
}

// /dev/ACodec, which belongs to whichever driver runs.
class CodecDevice {
public:
    [[nodiscard]] int create(const DeviceOps &ops, Site site = {})
    {
        return device_.create("ACodec", ops) ? 0 : ZEL_FAIL_AT(site, "JOQ_kCdevCreate failed !");
    }

    void release(Site site = {})
    {
        if (!device_.release())
            ZEL_ERROR_AT(site, "JOQ_kCdevDelete fail");
    }

    static int refuse(u32 command, Site site = {}) { return ZEL_FAIL_AT(site, "Unknow CMD,[%d].", command); }

private:
    CharDevice device_;
};

}  // namespace zel
