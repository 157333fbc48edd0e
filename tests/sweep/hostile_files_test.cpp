// Hostile files and peers. The default board loads again and again, each time from mutated copies of its own SRAM
// files, or of its configuration files, or with replies from its chips and microcontrollers garbled, and hostile
// callers then use it. Each must end in logged errors and failed results: no kernel report and no hang. What one copy
// of the stored data still holds comes back, and both files hold it again after the unload; the driver leaves the
// configuration files as they are.
#include <zel/rtc.h>

#include <filesystem>
#include <map>

#include "tests/board/sram_fixture.h"
#include "tests/sweep/callers.h"
#include "tests/sweep/hostile.h"

namespace sweep {
namespace {

using rig::Bytes;

const std::string kConfigFolder = "/var/custom/zelConfig/";
const std::string kPeripherals = kConfigFolder + "peripherals.bin";
const std::string kStoreFolder = "/mnt/mtd/";
const std::string kClockArea = kStoreFolder + "RtcSramFile";
constexpr size_t kMirrorPosition = sram::kMirrorPosition;
constexpr size_t kClockImage = 4 + 252;  // the clock's area, which has the mirror: its CRC and its data
constexpr u32 kCallsEachLoad = 150;

// A few edits, now and then many: bits, bytes and words changed, and unless the length must stay, bytes cut out, put
// in, or the end cut off.
Bytes mutated(Hostile &hostile, Bytes bytes, bool keepLength = false)
{
    const u32 edits = 1 + hostile.below(hostile.chance(80) ? 3 : 24);
    for (u32 i = 0; i < edits && !bytes.empty(); ++i) {
        const size_t at = hostile.below(bytes.size());
        switch (hostile.below(keepLength ? 3 : 6)) {
        case 0:
            bytes[at] ^= 1 << hostile.below(8);
            break;
        case 1:
            bytes[at] = hostile.byte();
            break;
        case 2: {
            const u32 word = hostile.number();
            const size_t aligned = at & ~size_t{3};
            for (size_t n = 0; n < 4 && aligned + n < bytes.size(); ++n) {
                bytes[aligned + n] = static_cast<u8>(word >> (8 * n));
            }
            break;
        }
        case 3:
            bytes.resize(at);
            break;
        case 4: {
            Bytes more(1 + hostile.below(64));
            hostile.fill(more);
            bytes.insert(bytes.begin() + static_cast<long>(at), more.begin(), more.end());
            break;
        }
        default:
            bytes.erase(bytes.begin() + static_cast<long>(at),
                        bytes.begin() + static_cast<long>(std::min(bytes.size(), at + 1 + hostile.below(64))));
        }
    }
    return bytes;
}

// A file of an SRAM area is sound when its CRC holds and it has its length.
bool isSound(const Bytes &image, size_t length)
{
    return image.size() == length && length >= 4 && sram::sealed(image.slice(4)) == image;
}

std::map<std::string, Bytes> filesIn(const std::string &folder)
{
    std::map<std::string, Bytes> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            files[entry.path()] = rig::readFile(entry.path());
        }
    }
    return files;
}

class HostileFiles : public rig::BoardTest, public testing::WithParamInterface<Sweep> {
protected:
    // Loads the board once as it is, to have its files and a pattern in the clock's area.
    void SetUp() override
    {
        fitDefaultBoard(board);
        rig::writeFile("/mnt/mtd/fpgaDebug", "");  // a loader that the sweep upsets may not restart the board
        board.load();
        for (size_t i = 0; i < pattern.size(); ++i) {
            pattern[i] = static_cast<u8>(i * 7 + 1);
        }
        const RtcSramRequest request{0, static_cast<u32>(pattern.size()), sram::addressOf(pattern.data())};
        ASSERT_EQ(rig::Device("zelRtc").send(ZEL_RTC_WRITE_SRAM, request), 0);
        board.unload();

        configs = filesIn(kConfigFolder);
        ASSERT_TRUE(configs.contains(kPeripherals));
        for (const auto &[path, bytes] : filesIn(kStoreFolder)) {
            if (rig::fileExists(path + "BackUp")) {
                areas[path] = bytes;
                areas[path + "BackUp"] = rig::readFile(path + "BackUp");
            }
        }
        ASSERT_TRUE(areas.contains(kClockArea));
        ASSERT_EQ(areas[kClockArea].slice(4, pattern.size()), pattern);
        mirror = board.readReserved(kMirrorPosition, kClockImage);
        ASSERT_TRUE(isSound(mirror, kClockImage));
    }

    // Mutates the SRAM files and the mirror, and returns those that changed.
    std::set<std::string> spoilAreas(Hostile &hostile)
    {
        std::set<std::string> spoilt;
        for (const auto &[path, bytes] : areas) {
            Bytes content = bytes;
            if (hostile.chance(40)) {
                content = mutated(hostile, content);
            }
            if (content != bytes) {
                spoilt.insert(path);
            }
            rig::writeFile(path, content);
        }
        Bytes image = mirror;
        if (hostile.chance(40)) {
            image = mutated(hostile, image, true);
        }
        if (image != mirror) {
            spoilt.insert("mirror");
        }
        board.writeReserved(kMirrorPosition, image);
        return spoilt;
    }

    // The configuration files as they will be loaded, some of them mutated.
    std::map<std::string, Bytes> spoilConfigs(Hostile &hostile)
    {
        std::map<std::string, Bytes> written;
        for (const auto &[path, bytes] : configs) {
            written[path] = hostile.chance(50) ? mutated(hostile, bytes) : bytes;
            rig::writeFile(path, written[path]);
        }
        board.setPeripheralsFile(written[kPeripherals]);
        return written;
    }

    void restore()
    {
        for (const auto &[path, bytes] : configs) {
            rig::writeFile(path, bytes);
        }
        board.setPeripheralsFile(configs[kPeripherals]);
        for (const auto &[path, bytes] : areas) {
            rig::writeFile(path, bytes);
        }
        board.writeReserved(kMirrorPosition, mirror);
    }

    // What stays in the clock's area, unless every copy of it is spoilt.
    void expectTheClocksData(const std::set<std::string> &spoilt)
    {
        if (spoilt.contains(kClockArea) && spoilt.contains(kClockArea + "BackUp") && spoilt.contains("mirror")) {
            return;
        }
        Bytes read(pattern.size());
        const RtcSramRequest request{0, static_cast<u32>(read.size()), sram::addressOf(read.data())};
        EXPECT_EQ(rig::Device("zelRtc").send(ZEL_RTC_READ_SRAM, request), 0);
        EXPECT_EQ(read, pattern) << "with " << testing::PrintToString(spoilt) << " spoilt";
    }

    // After the unload, an area of which one file was left whole has both whole again.
    void expectBothFilesSound(const std::set<std::string> &spoilt)
    {
        for (const auto &[path, bytes] : areas) {
            if (path.ends_with("BackUp")) {
                continue;
            }
            // With both spoilt they are cleared, and what the mirror holds reaches them at its next flush.
            const std::string backup = path + "BackUp";
            if (spoilt.contains(path) && spoilt.contains(backup)) {
                continue;
            }
            EXPECT_TRUE(isSound(rig::readFile(path), bytes.size()))
                << path << " after " << testing::PrintToString(spoilt);
            EXPECT_TRUE(isSound(rig::readFile(backup), bytes.size()))
                << backup << " after " << testing::PrintToString(spoilt);
        }
    }

    Bytes pattern = Bytes(ZEL_RTC_SRAM_MAX_LENGTH);
    std::map<std::string, Bytes> configs;
    std::map<std::string, Bytes> areas;
    Bytes mirror;
};

TEST_P(HostileFiles, GiveErrorsAndKeepWhatOneCopyHolds)
{
    Hostile hostile(GetParam().seed);
    for (u32 load = 0; load < GetParam().length; ++load) {
        SCOPED_TRACE("load " + std::to_string(load));
        restore();
        enum { Areas, Configs, Peers } kind = static_cast<decltype(Areas)>(hostile.below(3));
        const std::set<std::string> spoilt = kind == Areas ? spoilAreas(hostile) : std::set<std::string>{};
        const std::map<std::string, Bytes> written = kind == Configs ? spoilConfigs(hostile) : configs;
        if (kind == Peers) {
            board.garble(1 + hostile.below(30), hostile.any());
        }

        const std::set<std::string> before = Callers::devicesNow();
        board.load();
        if (kind == Areas) {
            expectTheClocksData(spoilt);
        }
        Callers(before).run(hostile.any(), kCallsEachLoad);
        board.unload();
        board.garble(0);

        if (kind == Areas) {
            expectBothFilesSound(spoilt);
        }
        for (const auto &[path, bytes] : written) {
            EXPECT_EQ(rig::readFile(path), bytes) << path;
        }
        board.clearLog();  // its warnings are kept for the fixture
    }
}

INSTANTIATE_TEST_SUITE_P(Share, HostileFiles, testing::Values(Sweep{1, 6}, Sweep{2, 6}), nameOf);
// The rest, with ZEL_SWEEP=all.
INSTANTIATE_TEST_SUITE_P(Many, HostileFiles, testing::ValuesIn(longShare(20, 10)), nameOf);

}  // namespace
}  // namespace sweep
