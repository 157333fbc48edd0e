// The SRAM-file store: its device, and the pair of files behind a handle.
#include <sys/mman.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <thread>

#include "tests/board/sram_fixture.h"

namespace sram {
namespace {

using SramFile = Store;
using SramFileRace = Store;

// Tests the store through its device: an area is kept in a chief file and a backup, each with a
// checksum of four bytes ahead of its contents. An update writes the chief first and the backup
// after it, so an interruption leaves one of them sound, and the next create repairs the other.
// The tests plant files, create a handle, cause a failure, and read files and data again. Much of
// this is repeated for the modes in kDeviceModes, which must keep the same promise.
const Bytes kOld = ascii("old data");
const Bytes kNew = ascii("NEW DATA");
constexpr std::array<u32, 3> kDeviceModes{ZEL_SRAM_MODE_MIRROR, ZEL_SRAM_MODE_FILE_ONLY, ZEL_SRAM_MODE_RESIZE};

// While it lives, this process's writes stop at that position in any file.
class FileSizeLimit {
public:
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    // The signal is therefore changed before the limit is set.
    explicit FileSizeLimit(rlim_t bytes) : handler(std::signal(SIGXFSZ, SIG_IGN)) { set(bytes); }
    ~FileSizeLimit()
    {
        set(RLIM_INFINITY);
        // The limit has to be gone before the old handler returns.
        std::signal(SIGXFSZ, handler);
    }

private:
    static void set(rlim_t bytes)
    {
        // Just the soft limit moves. Lowering the hard one too could keep the destructor from
        // lifting it again.
        const rlimit limit{bytes, RLIM_INFINITY};
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }

    sighandler_t handler;
};

TEST_F(SramFile, StartsClearedAndKeepsWhatIsWrittenOverAReload)
{
    u32 handle = create({.data = 9});
    EXPECT_TRUE(board.logged("Both of Chief and Backup File have been destoryed!"));
    EXPECT_TRUE(bothHold(Bytes(13)));

    // The second half goes in first, and the checksum must cover the joined "123456789" and not
    // just the last write.
    EXPECT_EQ(write(handle, 4, ascii("56789")), 0);
    EXPECT_EQ(write(handle, 0, ascii("1234")), 0);
    EXPECT_TRUE(bothHold(hex("26 39 f4 cb  31 32 33 34 35 36 37 38 39")));  // the CRC's published check value

    board.reload();  // with the handle still in use
    // Two header bytes and seven of data make the same nine, so the files still fit. Data offset 1
    // is now byte 3, the "4".
    handle = create({.header = 2, .data = 7});
    EXPECT_TRUE(board.logged("Both of Chief and Backup File CRC check OK!"));
    EXPECT_EQ(read(handle, 1, 3), ascii("456"));
    EXPECT_EQ(write(handle, 0, ascii("x")), 0);
    EXPECT_TRUE(bothHold(sealed(ascii("12x456789"))));
}

TEST_F(SramFile, DataSurvivesAnyHarmToEitherFile)
{
    const Bytes image = sealed(kOld);
    // Besides a missing file these are one byte too many, zeros of the right length, a broken
    // checksum, a broken last byte and, from the loop, each shorter length. The zeros must count
    // as harmed, or a cleared chief would replace good data in the backup.
    std::vector<Content> harms{std::nullopt, image + hex("00"), Bytes(12), damaged(image, 0), damaged(image, 11)};
    for (size_t length = 0; length < image.size(); ++length)
        harms.emplace_back(image.slice(0, length));

    const auto expectRepair = [&](u32 mode, const std::string &from, const std::string &to) {
        losePower();
        board.clearLog();
        const u32 handle = create({.mode = mode});
        EXPECT_EQ(read(handle), kOld);
        EXPECT_TRUE(bothHold(image));
        EXPECT_TRUE(board.logged("Copy " + from + " To " + to + " OK!"));
        // The number of handles is limited, so each round gives its own back.
        EXPECT_EQ(remove(handle), 0);
    };
    for (const u32 mode : kDeviceModes) {
        for (const Content &harm : harms) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << testing::PrintToString(harm));
            putFiles(image, harm);
            expectRepair(mode, kChief, kBackup);
            putFiles(harm, image);
            expectRepair(mode, kBackup, kChief);
        }
    }
}

TEST_F(SramFile, ClearsBothFilesWhenNeitherIsSound)
{
    putFiles(damaged(sealed(kOld), 5), sealed(kOld + kOld));  // the backup's CRC holds, but for another length

    EXPECT_EQ(read(create({})), Bytes(8));
    EXPECT_TRUE(bothHold(Bytes(12)));
}

TEST_F(SramFile, AnUpdateThatStopsInsideTheChiefFileLeavesTheOldData)
{
    for (const u32 mode : kDeviceModes) {
        // The writes stop before the first byte, inside the checksum, right after it, and one byte
        // short of the twelve.
        for (const rlim_t stop : {0, 2, 4, 11}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", " << stop << " bytes written");
            putFiles(sealed(kOld), sealed(kOld));
            const u32 handle = create({.mode = mode});
            {
                // The limit ends with this block, since the files of the next round must be
                // written in full.
                const FileSizeLimit limit(stop);
                EXPECT_EQ(write(handle, 0, kNew), -1);
            }
            // At stop 4, for example, the chief holds the new checksum over the old data. The
            // backup is untouched because it comes second.
            EXPECT_EQ(readFile(kChief), sealed(kNew).slice(0, stop) + sealed(kOld).slice(stop));
            EXPECT_EQ(readFile(kBackup), sealed(kOld));

            losePower();
            EXPECT_EQ(read(create({.mode = mode})), kOld);
        }
    }
    // Each failed update tries its write three times before it gives up.
    EXPECT_EQ(board.logCount("JOQ_fileWrite: len = 12 failed!"), 3 * board.logCount("write chief failed!"));
}

TEST_F(SramFile, AnUpdateThatStopsAfterTheChiefFileLeavesTheNewData)
{
    for (const u32 mode : kDeviceModes) {
        // Both files are sound here, as they are between the two writes of an update, and the
        // chief decides.
        putFiles(sealed(kNew), sealed(kOld));
        losePower();

        EXPECT_EQ(read(create({.mode = mode})), kNew) << "mode " << mode;
        EXPECT_EQ(readFile(kChief), sealed(kNew));
        EXPECT_EQ(readFile(kBackup), sealed(kOld));  // a sound file is never rewritten by a create
    }
}

TEST_F(SramFile, RunningOutOfMemoryAnywhereGivesTheOldOrTheNewData)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";

    for (const u32 mode : kDeviceModes) {
        bool failed = true;
        // Each round fails one allocation later than the last, until none is left to fail and the
        // loop ends.
        for (u32 nth = 1; failed; ++nth) {
            SCOPED_TRACE(testing::Message() << "mode " << mode << ", allocation " << nth);
            // Without a backup the create has to repair the pair, which puts those allocations
            // under test too.
            putFiles(sealed(kOld), std::nullopt);
            losePower();

            board.failAllocation(nth);
            const u32 handle = create({.mode = mode});
            const bool written = handle != 0 && write(handle, 0, kNew) == 0;
            failed = board.allocationFailed();
            // The fault is switched off before the area is opened again, so the check itself
            // cannot fail from it.
            board.failAllocation(0);
            EXPECT_NE(written, failed);
            remove(handle);

            losePower();
            const u32 again = create({.mode = mode});
            const Bytes data = read(again);
            // A failed write may already have reached the chief, so either data is right. After a
            // write that reported success, the old data is wrong.
            EXPECT_TRUE(data == kNew || (data == kOld && !written)) << data;
            remove(again);
        }
    }
    // In each mode one round fails between the two files: the write reports an error although the
    // new data is already in the chief.
    EXPECT_EQ(board.logCount("SRAM_writeFile: write bak failed!"), kDeviceModes.size());
}

TEST_F(SramFile, ResizingKeepsTheDataInItsPlace)
{
    const Bytes data = noise(252);
    putFiles(std::nullopt, sealed(data));

    const u32 longer = create({.mode = ZEL_SRAM_MODE_RESIZE, .data = 296});
    EXPECT_TRUE(bothHold(sealed(data + Bytes(44))));
    // The range crosses the old end at 252, with two bytes of old data and two of the added zeros.
    EXPECT_EQ(read(longer, 250, 4), data.slice(250) + Bytes(2));

    EXPECT_NE(create({.mode = ZEL_SRAM_MODE_RESIZE, .data = 5}), 0u);
    EXPECT_TRUE(bothHold(sealed(data.slice(0, 5))));
}

TEST_F(SramFile, AResizeThatStopsHalfWayLosesNothing)
{
    putFiles(sealed(kOld), sealed(kOld));
    {
        // Six bytes end the resize inside the first file it writes. The other still holds the old
        // eight bytes, from which the next create starts again.
        const FileSizeLimit limit(6);
        EXPECT_EQ(create({.mode = ZEL_SRAM_MODE_RESIZE, .data = 10}), 0u);
    }
    EXPECT_EQ(read(create({.mode = ZEL_SRAM_MODE_RESIZE, .data = 10}), 0, 10), kOld + Bytes(2));
}

TEST_F(SramFile, AFileOnlyAreaFollowsItsChiefFile)
{
    const u32 handle = create({});
    writeFile(kChief, sealed(kNew));
    EXPECT_EQ(read(handle), kNew);

    // Five bytes are too short for the area, and the backup still holds the zeros of the first
    // create, which do not count as sound. The write fails too, because it needs the existing
    // contents around the new bytes.
    writeFile(kChief, Bytes(5));
    EXPECT_EQ(read(handle), Bytes());
    EXPECT_EQ(write(handle, 0, kOld), -1);
    EXPECT_EQ(board.logCount("SRAM_readFile failed!"), 2u);
    EXPECT_EQ(readFile(kBackup), Bytes(12));
}

TEST_F(SramFile, AChiefFileHarmedWhileInUseDoesNotSpoilItsBackup)
{
    putFiles(sealed(kOld), sealed(kOld));
    const u32 handle = create({});
    {
        // The chief is left with seven new bytes and five old ones, which no longer match its
        // checksum.
        const FileSizeLimit limit(7);
        EXPECT_EQ(write(handle, 0, kNew), -1);
    }
    EXPECT_EQ(read(handle), kOld);
    // One changed byte must be joined to the backup's data, not to the spoiled chief, and the
    // update makes both files sound again.
    EXPECT_EQ(write(handle, 7, ascii("A")), 0);
    EXPECT_TRUE(bothHold(sealed(ascii("old datA"))));

    writeFile(kChief, Bytes(5));
    EXPECT_EQ(write(handle, 0, ascii("O")), 0);
    EXPECT_TRUE(bothHold(sealed(ascii("Old datA"))));
}

TEST_F(SramFile, RefusesRangesOutsideTheData)
{
    const u32 handle = create({.header = 1, .data = 251});
    const Bytes buffer(256);
    const u32 address = addressOf(buffer.data());

    // The first three rows pass the end at 251, one of them with no length at all. In the others
    // the 32-bit sum wraps: 0xFFFFFFFF + 2 gives 1, and 0xFFFFFFFB comes to 0 once the header and
    // checksum, five bytes, are added.
    for (const auto &[offset, length] : std::vector<std::pair<u32, u32>>{
             {0, 252}, {251, 1}, {252, 0}, {0xFFFFFFFF, 2}, {0xFFFFFFFB, 1}, {1, 0xFFFFFFFF}}) {
        EXPECT_EQ(readInto(handle, offset, address, length), -1) << offset << "+" << length;
        EXPECT_EQ(writeFrom(handle, offset, address, length), -1) << offset << "+" << length;
    }
    EXPECT_TRUE(board.logged("offset 0 or len 252 invalid, pObj->totalLen = 256"));
    EXPECT_TRUE(bothHold(Bytes(256)));

    EXPECT_EQ(write(handle, 0, noise(251)), 0);
    EXPECT_EQ(read(handle, 0, 251), noise(251));
}

TEST_F(SramFile, ABufferThatCannotBeCopiedFailsAndChangesNothing)
{
    // Half of the first buffer lies in a page that may not be touched.
    auto *pages = static_cast<u8 *>(mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    // A buffer at 4092 has four bytes that can be reached and four that cannot, so a copy fails
    // after it has begun.
    ASSERT_EQ(mprotect(pages + 4096, 4096, PROT_NONE), 0);
    // A program may not pass a kernel address as its buffer, even one that is valid inside the
    // kernel.
    const Address inKernel = kernelCopy(kNew);
    putFiles(sealed(kOld), sealed(kOld));

    for (const u32 mode : kDeviceModes) {
        const u32 handle = create({.mode = mode});
        for (const u32 buffer : {addressOf(pages + 4092), addressOf(kWildPointer), inKernel}) {
            EXPECT_EQ(readInto(handle, 0, buffer, 8), -1);
            EXPECT_EQ(writeFrom(handle, 0, buffer, 8), -1);
        }
        // This writes the "o" that is already there, so any change in files or mirror must come
        // from an earlier failed write.
        EXPECT_EQ(write(handle, 0, kOld.slice(0, 1)), 0);  // must not carry any of the failed writes along
        EXPECT_TRUE(bothHold(sealed(kOld)));
        EXPECT_EQ(mirror(), sealed(kOld));
    }
    // A read that was let through would have put the old data here.
    EXPECT_EQ(peek(inKernel, 8), kNew);
    munmap(pages, 8192);
}

TEST_F(SramFile, RefusesUnsoundCreates)
{
    // Nine characters and 54 more make 63, which leaves room for the closing zero in 64 bytes. One
    // more is refused.
    const std::string longest = "/mnt/mtd/" + std::string(54, 'p');
    // In the third row header and data wrap to a total of 4, which must not pass for a small area.
    // The fourth does not wrap but is too large to allocate.
    const std::pair<Area, std::string> cases[] = {
        {{.mode = 2}, "not support this mode\n"},
        {{.mode = 4}, "not support this mode: 4"},
        {{.header = 0xFFFFFFFC, .data = 8}, "too long"},
        {{.data = 0xFFFFFFF0}, "malloc pSramBuf failed"},
        {{.path = longest + "p"}, "sramFileName too long !!"},
        {{.path = "/mnt/mtd/none/area"}, "JOQ_fileOpen: /mnt/mtd/none/area failed!"},
    };
    for (const auto &[area, complaint] : cases) {
        board.clearLog();
        EXPECT_EQ(create(area), 0u) << complaint;
        EXPECT_TRUE(board.logged(complaint));
    }
    EXPECT_FALSE(fileExists(kChief));

    EXPECT_NE(create({.path = longest}), 0u);
    EXPECT_TRUE(bothHold(Bytes(12), longest));
}

TEST_F(SramFile, RefusesRequestsThatItCannotCopy)
{
    const Device device("zelSramFile");
    // The resources in use are noted here, to show later that the undone create gave everything
    // back.
    const auto idle = Board::resources();
    for (const u32 command : {ZEL_SRAM_CREATE, ZEL_SRAM_DELETE, ZEL_SRAM_READ, ZEL_SRAM_WRITE})
        EXPECT_EQ(device.ioctl(command, kWildPointer), -1);
    EXPECT_EQ(board.logCount("JOQ_memCopyFromUser Fail "), 3u);
    EXPECT_EQ(board.logCount("Copy failed !"), 1u);

    const Bytes path = Bytes(64).put(0, ascii(kChief));
    // The request itself can be copied, but its path points into the kernel and must be refused.
    SramFileCreateParams params{.path = kernelCopy(path), .mode = ZEL_SRAM_MODE_FILE_ONLY, .dataLength = 8};
    EXPECT_EQ(device.ioctl(ZEL_SRAM_CREATE, &params), -1);

    // A create whose handle cannot be handed back is undone.
    params.path = addressOf(path.data());
    void *page = mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    std::memcpy(page, &params, sizeof params);
    // The page stays readable, so the create succeeds and fails just when it writes the handle
    // back. It has to be filled before this call.
    ASSERT_EQ(mprotect(page, 4096, PROT_READ), 0);
    EXPECT_EQ(device.ioctl(ZEL_SRAM_CREATE, page), -1);
    EXPECT_TRUE(board.logged("JOQ_memCopyToUser failed !"));
    EXPECT_EQ(Board::resources(), idle);
    munmap(page, 4096);

    // An unknown command is logged, yet the result is 0.
    EXPECT_EQ(device.ioctl(0xC0045104, kWildPointer), 0);
    EXPECT_TRUE(board.logged("The cmd 3221508356 is invalid "));
}

TEST_F(SramFile, OnlyLiveHandlesNameAnArea)
{
    // A set drops duplicates, so its size proves that the handles differ.
    std::set<u32> handles;
    for (u32 i = 0; i < ZEL_SRAM_MAX_HANDLES; ++i)
        handles.insert(create({}));
    ASSERT_EQ(handles.size(), ZEL_SRAM_MAX_HANDLES);
    EXPECT_EQ(create({}), 0u);

    const u32 stale = *handles.begin();
    EXPECT_EQ(remove(stale), 0);
    // The new area takes the room that was freed, and the stale handle must not reach it.
    EXPECT_NE(create({}), 0u);
    EXPECT_EQ(remove(*handles.rbegin()), 0);

    for (const u32 handle : {stale, 0u, 0xC0008000u}) {
        EXPECT_EQ(read(handle), Bytes());
        EXPECT_EQ(write(handle, 0, kNew), -1);
        EXPECT_EQ(remove(handle), -1);
    }
    EXPECT_TRUE(bothHold(Bytes(12)));
}

TEST_F(SramFileRace, ADeleteDoesNotPullTheAreaFromUnderARequest)
{
    std::atomic<u32> handle = 0;
    std::atomic<u32> writes = 0;
    // The thread is declared after the two counters, so it is stopped and joined before they go,
    // even when an ASSERT leaves the test early.
    const std::jthread writer([&](const std::stop_token &stop) {
        while (!stop.stop_requested())
            writes += write(handle, 0, kNew) == 0 ? 1 : 0;
    });

    for (int round = 0; round < 40; ++round) {
        const u32 before = writes;
        handle = create({.mode = ZEL_SRAM_MODE_MIRROR});
        // One more success could be a write to the previous area that was counted late. The second
        // has to come from the new handle, so the delete meets a writer that is at work.
        ASSERT_TRUE(waitUntil([&] { return writes > before + 1; }, 30s));
        ASSERT_EQ(remove(handle), 0);
    }
}

}  // namespace
}  // namespace sram
