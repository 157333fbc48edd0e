// What the tests of the SRAM-file store share: images built by hand, and an application's use of the device.
#pragma once

#include <zel/sram_file.h>

#include "tests/rig/rig.h"

namespace sram {

using namespace rig;  // NOLINT(google-build-using-namespace)

inline const std::string kChief = "/mnt/mtd/area";
inline const std::string kBackup = "/mnt/mtd/areaBackUp";
constexpr size_t kMirrorPosition = 512;

// The content behind its CRC-32, which is worked out bit by bit.
inline Bytes sealed(const Bytes &content)
{
    u32 crc = 0xFFFFFFFF;
    for (const u8 byte : content) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) != 0 ? crc >> 1 ^ 0xEDB88320 : crc >> 1;
    }
    return le32(~crc) + content;
}

inline Bytes damaged(Bytes image, size_t position)
{
    image.at(position) ^= 0x10;
    return image;
}

inline u32 addressOf(const void *memory) { return reinterpret_cast<uintptr_t>(memory); }

using Content = std::optional<Bytes>;  // of a file; std::nullopt when it is missing

inline void putFiles(const Content &chief, const Content &backup, const std::string &path = kChief)
{
    for (const auto &[name, content] : {std::pair(path, chief), std::pair(path + "BackUp", backup)}) {
        if (content)
            writeFile(name, *content);
        else if (fileExists(name))
            removeFile(name);
    }
}

inline testing::AssertionResult bothHold(const Bytes &image, const std::string &path = kChief)
{
    const Bytes chief = readFile(path);
    const Bytes backup = readFile(path + "BackUp");
    if (chief == image && backup == image)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "\nwanted " << image << "\nchief  " << chief << "\nbackup " << backup;
}

struct Area {
    u32 mode = ZEL_SRAM_MODE_FILE_ONLY;
    u32 header = 0;
    u32 data = 8;
    u32 interval = 0;
    std::string path = kChief;
};

// Each call opens the device anew, since handles do not belong to an open.
class Store : public BoardTest {
protected:
    void SetUp() override { board.load(); }

    // The handle, or 0 when the driver refused.
    static u32 create(const Area &area)
    {
        const Bytes path = Bytes(ZEL_SRAM_PATH_SIZE).put(0, ascii(area.path));
        Bytes params = words({0, addressOf(path.data()), area.interval, area.mode, area.header, area.data});
        const int result = Device("zelSramFile").ioctl(0xC0045100, params.data());
        EXPECT_EQ(result, params.as<u32>() != 0 ? 0 : -1);
        return params.as<u32>();
    }

    static int remove(u32 handle) { return Device("zelSramFile").send(0xC0045101, handle); }

    static int readInto(u32 handle, u32 offset, u32 buffer, u32 length)
    {
        return Device("zelSramFile").send(0xC0045102, words({handle, buffer, length, offset, 0, 0, 0}));
    }

    static int writeFrom(u32 handle, u32 offset, u32 buffer, u32 length)
    {
        return Device("zelSramFile").send(0xC0045103, words({handle, buffer, length, offset, 0, 0, 0}));
    }

    // Empty when the driver refused.
    static Bytes read(u32 handle, u32 offset = 0, u32 length = 8)
    {
        Bytes data(length, 0xEE);
        return readInto(handle, offset, addressOf(data.data()), length) == 0 ? data : Bytes();
    }

    static int write(u32 handle, u32 offset, const Bytes &data)
    {
        return writeFrom(handle, offset, addressOf(data.data()), data.size());
    }

    Bytes mirror(size_t length = 12) { return board.readReserved(kMirrorPosition, length); }
    void losePower() { board.writeReserved(kMirrorPosition, noise(64)); }
};

}  // namespace sram
