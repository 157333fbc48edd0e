// /dev/zelMem and /dev/vencmem.
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "tests/rig/rig.h"

namespace rig {
namespace {

// Checks two memory devices against the board's reserved memory: vencmem maps a stretch of it
// twice in a row, and zelMem maps it once and runs these cache commands on the caller's buffers.
// Tests use spare pages at the end of that memory and compare what mappings, plain reads and error
// codes show. The last test varies what the system already has in place when the module loads.
constexpr u32 kInvalidate = 0xC0044301, kWriteBack = 0xC0044302, kBoth = 0xC0044303;
constexpr u32 kPage = 4096;

// The last pages of the reserved memory, which the driver does not use.
size_t spareOffset() { return Board::reservedSize() - 2 * kPage; }
size_t sparePhysical() { return Board::reservedBase() + spareOffset(); }

int mmapError(const Device &device, size_t length, u64 offset, int flags = MAP_SHARED)
{
    void *start = mmap64(nullptr, length, PROT_READ | PROT_WRITE, flags, device.fd(), offset);
    // 0 stands for success: the mapping is taken down at once, and a munmap() that worked returns
    // 0.
    return start == MAP_FAILED ? errno : munmap(start, length);
}

std::pair<u32, u32> vencmemNumbers()
{
    struct stat node {};
    // A missing node leaves the zeroed struct, so the numbers read 0 and 0 instead of failing.
    stat("/dev/vencmem", &node);
    return {major(node.st_rdev), minor(node.st_rdev)};
}

class WithoutRawIo {
public:
    WithoutRawIo() { allow(false); }
    ~WithoutRawIo() { allow(true); }

private:
    static void allow(bool allowed)
    {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct rights[2]{};
        syscall(SYS_capget, &header, rights);
        // Only the effective set is cut down. The permitted set keeps the right, without which the
        // destructor could not raise it again.
        rights[0].effective = rights[0].permitted & ~(allowed ? 0 : 1U << CAP_SYS_RAWIO);
        EXPECT_EQ(syscall(SYS_capset, &header, rights), 0);
    }
};

using Mem = BoardTest;

TEST_F(Mem, BothHalvesOfAMappingShowTheSameBytes)
{
    board.load();
    EXPECT_EQ(vencmemNumbers(), std::pair(121u, 12u));
    const Bytes stored = noise(2 * kPage);
    board.writeReserved(spareOffset(), stored);

    Device venc("vencmem");
    const std::span<u8> ring = venc.mmap(4 * kPage, sparePhysical());
    ASSERT_TRUE(Bytes(ring) == stored + stored);
    // Two pages of memory fill four pages of addresses, so these four bytes, written across the
    // middle, land half at the end of the memory and half at its start.
    std::ranges::copy(hex("01 02 03 04"), ring.begin() + 2 * kPage - 2);
    EXPECT_EQ(Bytes(ring.first(2)) + Bytes(ring.last(2)), hex("03 04 01 02"));

    Bytes start(2);
    EXPECT_EQ(pread64(venc.fd(), start.data(), 2, sparePhysical()), 2) << "the rest is as on /dev/mem";
    EXPECT_EQ(start, hex("03 04"));
    EXPECT_NE(board.tryUnload(), 0) << "an open holds the module";
}

TEST_F(Mem, MappingsNeedWholeSharedHalvesAndTheRightsOfDevMem)
{
    board.load();
    const Device venc("vencmem");
    Device cached("zelMem");
    EXPECT_EQ(mmapError(venc, kPage, sparePhysical()), EINVAL);
    // Each half must be whole pages; three pages would split into one and a half each.
    EXPECT_EQ(mmapError(venc, 3 * kPage, sparePhysical()), EINVAL);
    EXPECT_EQ(mmapError(venc, 2 * kPage, sparePhysical(), MAP_PRIVATE), EAGAIN);

    board.writeReserved(spareOffset(), noise(kPage));
    EXPECT_TRUE(Bytes(cached.mmap(kPage, sparePhysical())) == noise(kPage));

    const WithoutRawIo unprivileged;
    EXPECT_EQ(Device::tryOpen("vencmem"), -EPERM);
    // The device was opened with the right still held, so the right is checked again when mapping.
    EXPECT_EQ(mmapError(cached, kPage, sparePhysical()), EPERM);
}

TEST_F(Mem, CacheCommandsReachOnlyWhatTheCallerHasMapped)
{
    board.load();
    const Device mem("zelMem");
    const auto run = [&](u32 command, const void *start, u32 length) {
        return mem.send(command, words({reinterpret_cast<uintptr_t>(start), length, 7, 7}));
    };
    const Bytes buffer = noise(5000);
    for (const u32 command : {kInvalidate, kWriteBack, kBoth}) {
        EXPECT_EQ(run(command, buffer.data(), buffer.size()), 0);
        EXPECT_EQ(run(command, kWildPointer, 64), -1);
        EXPECT_EQ(mem.ioctl(command, kWildPointer), -1);
    }
    // Only the ioctl's own argument pointer gives this message, once for each command; a wild
    // buffer address fails without it.
    EXPECT_EQ(board.logCount("copy from user Error"), 3u);
    EXPECT_EQ(run(kWriteBack, "read-only", 9), 0);
    // Invalidating can drop data that has not reached memory, which amounts to a change, so
    // read-only memory is refused; writing back is not.
    EXPECT_EQ(run(kInvalidate, "read-only", 9), -1);
    EXPECT_EQ(mem.ioctl(0xC0044304, kWildPointer), 0);
}

TEST_F(Mem, VencmemMakesWayForWhatTheSystemHas)
{
    writeFile("/dev/vencmem", "theirs");
    board.load();
    EXPECT_FALSE(fileExists("/sys/class/vencmem_class"));
    board.unload();
    EXPECT_EQ(readFile("/dev/vencmem").text(), "theirs");
    removeFile("/dev/vencmem");

    // A name that cannot be looked up may be the system's device all the same.
    ASSERT_EQ(symlink("vencmem", "/dev/vencmem"), 0);
    board.load();
    EXPECT_FALSE(fileExists("/sys/class/vencmem_class"));
    EXPECT_TRUE(board.logged("access /dev/vencmem failed!"));
    EXPECT_TRUE(board.logged("creat vencmem failed !"));
    board.unload();
    removeFile("/dev/vencmem");

    // Another device holds major 121 during the load, so the module has to take a different one
    // but keeps minor 12.
    const Bytes inMajor121 = words({kernelCopy(ascii("other") + hex("00")), 121, 0, kernelCopy(Bytes(32)), 0, 0});
    Address other = 0;
    ASSERT_EQ(board.call("JOQ_kCdevCreate", in(inMajor121), out(other)), 0);
    board.load();
    board.call("JOQ_kCdevDelete", other);
    EXPECT_NE(vencmemNumbers().first, 121u);
    EXPECT_EQ(vencmemNumbers().second, 12u);
    EXPECT_EQ(Device::tryOpen("vencmem"), 0);
    board.unload();

    ASSERT_EQ(rename("/dev/mem", "/dev/mem.away"), 0);
    board.load();
    ASSERT_EQ(rename("/dev/mem.away", "/dev/mem"), 0);
    EXPECT_TRUE(board.logged("Unable to open file: /dev/mem (-2)"));
    EXPECT_TRUE(board.logged("creat vencmem failed !"));
    EXPECT_TRUE(Device::exists("zelMisc"));
}

}  // namespace
}  // namespace rig
