// joq.ko: memory, files, symbols and the accounts of them; and yatrun.ko.
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <yatrun.h>

#include "tests/platform/joq_fixture.h"
#include "tests/rig/start_steps.h"

namespace rig {
namespace {

using JoqMemory = JoqTest;
using JoqFile = JoqTest;

int allocationsSoFar() { return std::stoi(readProc("/sys/module/joq/parameters/allocations")); }

TEST_F(JoqMemory, AllocationsAreCountedAndAbsurdOnesRefused)
{
    for (const u32 size : {1u, 1u << 20, 5u << 20}) {
        const int before = allocationsSoFar();
        const auto memory = board.call<Address>("JOQ_memKCallocAlign", size, 1, 0);
        EXPECT_EQ(peek<u8>(memory + size - 1), 0);
        EXPECT_EQ(Board::resources().at("memory"), 1);
        EXPECT_EQ(allocationsSoFar(), before + 1);
        board.call("JOQ_memKFree", memory);
    }
    for (const u32 size : {0u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        EXPECT_EQ(board.call("JOQ_memKAllocAlign", size, 1, 0), 0) << size;
    }
}

TEST_F(JoqMemory, TheChosenAllocationFailsAndLeavesItsHandleAlone)
{
    if (!Board::canFailAllocations()) {
        GTEST_SKIP() << "needs fault injection";
    }
    board.failAllocation(2);
    const Address first = create("JOQ_semCreate", 0);
    Address second = 77;
    EXPECT_EQ(board.call("JOQ_mutexCreate", 0, out(second)), -ENOMEM);
    EXPECT_EQ(second, 77u);
    board.call("JOQ_mutexDelete", create("JOQ_mutexCreate", 0));
    board.call("JOQ_semDelete", first);
}

TEST_F(JoqMemory, UserCopiesNeverReachTheKernel)
{
    Shared<ProbeJob> target({.delayMs = 1});
    u32 word = 7;
    for (const Address bad : {Address{0x10}, target.address, Address{0xFFFFFFFE}}) {
        EXPECT_EQ(board.call("JOQ_memCopyFromUser", out(word), bad, 4), -1);
        EXPECT_EQ(board.call("hi_copy_to_user", bad, in(word), 4), 4);
    }
    Job inThread = calling("JOQ_memCopyToUser", target.address, kernelCopy(le32(9)), 4);
    board.call("JOQ_thrDelete", startThread(inThread));
    EXPECT_EQ(inThread->result, -1);
    EXPECT_EQ(target->delayMs, 1u);

    EXPECT_EQ(board.call("JOQ_memCopyToUser", user(&word), target.address, 4), 0);
    EXPECT_EQ(word, 1u);
}

TEST_F(JoqMemory, ReservedRamAndRegistersCanBeMapped)
{
    const Address base = Board::reservedBase();
    const auto ram = board.call<Address>("JOQ_regRemap", base + 4094, 4);
    poke(ram, hex("01 02 03 04"));
    board.call("JOQ_regUnmap", ram);
    EXPECT_EQ(board.readReserved(4094, 4), hex("01 02 03 04"));
    const auto linear = board.call<Address>("JOQ_memPhyToVirt", base + 4094, 4);
    EXPECT_EQ(peek(linear, 4), hex("01 02 03 04"));
    EXPECT_EQ(board.call("JOQ_cacheWbLinear", linear, 4), 0);
    EXPECT_EQ(board.call("JOQ_cacheWbLinear", ram, 4), -1);

    constexpr Address kRtcPartNumber = 0x1c170fe0;
    const auto registers = board.call<Address>("JOQ_regRemap", kRtcPartNumber, 4);
    EXPECT_EQ(peek<u32>(registers), 0x31u);
    board.call("JOQ_regUnmap", registers);
    EXPECT_EQ(board.call("JOQ_memPhyToVirt", kRtcPartNumber, 4), 0);

    constexpr Address kEndOfLinearRam = 0x9f000000;
    for (const auto &[start, size] : {std::pair{base, 0u}, {base, 0xFFFFFFFF}, {kEndOfLinearRam - 4, 8}}) {
        EXPECT_EQ(board.call("JOQ_regRemap", start, size), 0) << size;
        EXPECT_EQ(board.call("JOQ_memPhyToVirt", start, size), 0) << size;
    }
}

TEST_F(JoqMemory, CacheCallsReachOnlyWhatTheCallerHasMapped)
{
    // A writable page, a read-only one and a forbidden one.
    constexpr u32 kPage = 4096;
    void *pages = mmap(nullptr, 3 * kPage, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    mprotect(pages, 2 * kPage, PROT_READ);
    mprotect(pages, kPage, PROT_READ | PROT_WRITE);
    const auto start = std::bit_cast<Address>(pages);

    const struct {
        Address address;
        u32 length;
        int clean;
        int invalidate;
    } cases[] = {
        {start + 1, kPage - 1, 0, 0}, {start, kPage + 1, 0, -1}, {start, 2 * kPage + 1, -1, -1},
        {start, 0xFFFFFFFF, -1, -1},  {0x10, 4, -1, -1},         {Job().address, 4, -1, -1},
    };
    for (const auto &[address, length, clean, invalidate] : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << address << '+' << length);
        EXPECT_EQ(board.call("JOQ_cacheWb", address, length, 0, 0), clean);
        EXPECT_EQ(board.call("JOQ_cacheInv", address, length, 0, 0), invalidate);
        EXPECT_EQ(board.call("JOQ_cacheWbInv", address, length, 0, 0), invalidate);
    }
    munmap(pages, 3 * kPage);
}

TEST_F(JoqMemory, ASymbolHoldsItsModuleUntilPut)
{
    EXPECT_EQ(peek<u32>(board.call<Address>("JOQ_symbolGet", "probeExported")), 0x12345678u);
    EXPECT_EQ(Board::resources().at("symbol"), 1);
    EXPECT_EQ(board.withdraw("joq_probe"), -EWOULDBLOCK);
    board.call("JOQ_symbolPut", "probeExported");
    EXPECT_EQ(board.withdraw("joq_probe"), 0);
    EXPECT_EQ(board.call("JOQ_symbolGet", "probeExported"), 0);
}

TEST_F(JoqFile, UpdateKeepsRewriteEmptiesAndReadCannotWrite)
{
    const char *path = "/tmp/file";
    EXPECT_EQ(board.call("JOQ_fileAccess", path, 0), JOQ_NO_SUCH_PATH);
    writeFile(path, "abcdef");
    EXPECT_EQ(board.call("JOQ_fileAccess", path, 0), 0);
    EXPECT_EQ(board.call("JOQ_fileAccess", "/tmp/file/below", 0), -ENOTDIR);

    Address file = create("JOQ_fileOpen", path, JOQ_FILE_UPDATE);
    EXPECT_EQ(board.call("JOQ_fileSeek", file, -4, JOQ_SEEK_END), 0);
    EXPECT_EQ(board.call("JOQ_fileWrite", file, "XY", 2), 2);
    u32 position = 0;
    board.call("JOQ_fileTell", file, out(position));
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(board.call("JOQ_fileTruncate", file, 5), 0);
    EXPECT_EQ(board.call("JOQ_fileSync", file), 0);
    board.call("JOQ_fileClose", file);

    file = create("JOQ_fileOpen", path, JOQ_FILE_READ);
    EXPECT_EQ(board.call("JOQ_fileWrite", file, "Z", 1), -1);
    EXPECT_LT(board.call("JOQ_fileTruncate", file, 0), 0);
    Bytes text(8);
    EXPECT_EQ(board.call("JOQ_fileRead", file, out(text), 8), 5);
    EXPECT_EQ(text.slice(0, 5).text(), "abXYe");
    board.call("JOQ_fileClose", file);

    board.call("JOQ_fileClose", create("JOQ_fileOpen", path, JOQ_FILE_REWRITE));
    EXPECT_EQ(readFile(path).size(), 0u);
}

TEST_F(JoqFile, OpensWithTheCallersRights)
{
    writeFile("/tmp/file", "kept");
    chmod("/tmp/file", 0644);
    const Address handle = kernelCopy(le32(0));
    const Job job = calling("JOQ_fileOpen", kernelCopy(ascii("/tmp/file") + Bytes(1)), JOQ_FILE_REWRITE, handle);
    const Address device = create("probeCreateDevice", "probe", Shared<ProbeDevice>().address);
    {
        const Device probe("probe");
        EXPECT_TRUE(holdsForAnotherUser([&] { return ::ioctl(probe.fd(), PROBE_RUN_JOB, job.address) == 0; }));
    }
    EXPECT_EQ(peek<ProbeJob>(job.address).result, -EACCES);
    EXPECT_EQ(readFile("/tmp/file").text(), "kept");
    board.call("JOQ_kCdevDelete", device);
}

TEST_F(JoqFile, SpecialFilesNeitherHangNorWarn)
{
    ASSERT_EQ(mkfifo("/tmp/fifo", 0600), 0);
    for (const char *path : {"/tmp/fifo", "/tmp", "/dev/zero", "", "/tmp/no/such"}) {
        for (const u32 flags : {JOQ_FILE_READ, JOQ_FILE_REWRITE}) {
            Address file = 0;
            EXPECT_LT(board.call("JOQ_fileOpen", path, flags, out(file)), 0) << path;
        }
    }

    const auto read = [this](const char *path) {
        const Address file = create("JOQ_fileOpen", path, JOQ_FILE_READ);
        Bytes text(1 << 20);
        const int length = board.call("JOQ_fileRead", file, out(text), text.size());
        board.call("JOQ_fileClose", file);
        return text.slice(0, std::max(length, 0)).text();
    };
    EXPECT_EQ(read("/proc/version"), readProc("/proc/version"));
    // Whether the kernel lets a module read these depends on its version.
    read("/proc/self/comm");
    read("/proc/kmsg");
    EXPECT_FALSE(board.logged("not supported"));
}

class Yatrun : public JoqTest {
protected:
    int registerParser(u32 type)
    {
        return board.call("YATRUN_registerAnalyseCb", in(YATRUN_Registration{type, {}}), board.address("probeParse"));
    }
    int get(u32 type, const std::string &path, int parserResult = 0)
    {
        const YATRUN_Request request{
            type, YATRUN_FROM_PATH, std::bit_cast<const char *>(kernelCopy(ascii(path) + Bytes(1))), {}};
        return board.call("YATRUN_get", in(request), in(YATRUN_User{.context = std::bit_cast<void *>(parserResult)}));
    }
};

TEST_F(Yatrun, HandsTheWholeFileToItsParser)
{
    for (const std::string text : {"content", ""}) {
        writeFile("/tmp/file", text);
        ASSERT_EQ(registerParser(YATRUN_SENSOR), 0);
        EXPECT_EQ(get(YATRUN_SENSOR, "/tmp/file"), 0);
        EXPECT_TRUE(board.logged("parsed <" + text + ">"));
    }
    ASSERT_EQ(registerParser(YATRUN_SENSOR), 0);
    EXPECT_EQ(get(YATRUN_SENSOR, "/tmp/file", 5), -1);
}

TEST_F(Yatrun, ARegistrationServesOneRequestOfItsTypeEvenIfThatFails)
{
    writeFile("/tmp/file", "content");
    EXPECT_EQ(registerParser(YATRUN_TYPE_COUNT), -1);
    ASSERT_EQ(registerParser(YATRUN_SENSOR), 0);
    EXPECT_EQ(get(YATRUN_VIDEO_IN, "/tmp/file"), -1);
    EXPECT_EQ(get(YATRUN_SENSOR, "/tmp/missing"), -1);
    EXPECT_EQ(get(YATRUN_SENSOR, "/tmp/file"), -1);
    EXPECT_FALSE(board.logged("parsed"));
}

TEST_F(Yatrun, NoMemoryForTheFileFailsTheRequestWithoutParsing)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    writeFile("/tmp/file", "content");
    // A registration serves one request, and registering is no part of what fails.
    ASSERT_EQ(registerParser(YATRUN_SENSOR), 0);
    u32 failures = 0;
    const auto whole = failEachAllocation(
        board,
        [&] {
            board.clearLog();
            return get(YATRUN_SENSOR, "/tmp/file");
        },
        [&](const FailedRun &run) {
            EXPECT_EQ(run.result, -1) << run.nth;
            EXPECT_FALSE(board.logged("parsed <content>")) << run.nth;
            EXPECT_EQ(registerParser(YATRUN_SENSOR), 0) << "for the next run";
            ++failures;
            return true;
        });
    EXPECT_EQ(whole, 0);
    EXPECT_TRUE(board.logged("parsed <content>"));
    EXPECT_GE(failures, 1u);
}

}  // namespace
}  // namespace rig
