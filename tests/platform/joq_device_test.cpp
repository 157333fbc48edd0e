// joq.ko: character devices and proc files.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <thread>

#include "tests/platform/joq_fixture.h"

namespace rig {
namespace {

// The status starts out zeroed, so a path that can't be examined gives mode 0 and matches none of
// the expected modes.
u32 modeOf(const char *path)
{
    struct stat status {};
    stat(path, &status);
    return status.st_mode & 07777;
}

// Creates /dev/probe for each test, with its handlers steered and observed through a record in
// kernel memory. Tests may delete the device themselves, and the destructor then has nothing left
// to do.
class JoqDevice : public JoqTest {
protected:
    ~JoqDevice() override { deleteDevice(); }
    void deleteDevice()
    {
        // The handle is cleared as it is passed on, so a second call can't delete the same device
        // twice.
        if (handle != 0) {
            board.call("JOQ_kCdevDelete", std::exchange(handle, 0));
        }
    }

    // Must be declared before the handle, whose initializer passes this record's address to the
    // new device.
    Shared<ProbeDevice> state;
    Address handle = create("probeCreateDevice", "probe", state.address);
};

TEST_F(JoqDevice, IsRootsAloneAndPassesResultsUnchanged)
{
    EXPECT_EQ(modeOf("/dev/probe"), 0600u);
    const Device device("probe");
    for (const int result : {0, 5, 0x7FFFFFFF, -1, -EBUSY}) {
        EXPECT_EQ(device.ioctl(PROBE_ECHO, result), result);
    }
    // The reads share one file position in the text "probe": two bytes give "pr" and the next read
    // stops at the end with "obe".
    EXPECT_EQ(device.read(2).text(), "pr");
    EXPECT_EQ(device.read(9).text(), "obe");
    EXPECT_EQ(lseek(device.fd(), 1, SEEK_SET), 1);
    EXPECT_EQ(device.read(9).text(), "robe");
    EXPECT_EQ(device.write("x", 1), -EINVAL);

    Address second = 0;
    EXPECT_EQ(board.callInternal("probeCreateDevice", "probe", state.address, out(second)), -EEXIST);
    // A refused creation must leave the caller's handle as it was.
    EXPECT_EQ(second, 0u);
}

TEST_F(JoqDevice, AnOpenHoldsTheOwnerAndARefusedOneDoesNot)
{
    Device device("probe");
    EXPECT_EQ(board.withdraw("joq_probe"), -EWOULDBLOCK);
    device.close();
    state.set(&ProbeDevice::openResult, -EBUSY);
    EXPECT_EQ(Device::tryOpen("probe"), -EBUSY);
    // The one release belongs to the open that succeeded. The refused open must not add another,
    // and must also give back its hold on the module, which the count of 0 shows.
    EXPECT_EQ(state->releases, 1u);
    EXPECT_EQ(readProc("/sys/module/joq_probe/refcnt"), "0\n");
}

TEST_F(JoqDevice, AReleaseAtTheEndOfAProcessMayAskForAFile)
{
    const Address path = kernelCopy(bytesOf("/init"));
    const Address file = kernelCopy(le32(0));
    for (const char *call : {"JOQ_fileAccess", "JOQ_fileOpen"}) {
        Job job = calling(call, path, 0, file);
        state.set(&ProbeDevice::releaseJob, job.address);
        const pid_t child = fork();
        if (child == 0) {
            // The child leaves the file open on purpose, so that the kernel closes it while the
            // process is ending and the release handler runs then.
            _exit(open("/dev/probe", O_RDONLY) < 0);
        }
        // The kernel closes a process's files before it reports the exit, so the job's result is
        // ready once this returns.
        waitpid(child, nullptr, 0);
        EXPECT_EQ(job->result, -ESRCH) << call;
    }
}

TEST_F(JoqDevice, DeleteWaitsForCallsAndCutsOffOpenFiles)
{
    Device device("probe");
    Job job({.delayMs = 1000});
    // Declared after the device and the job, so the thread is joined before either is destroyed,
    // even when the ASSERT below returns early.
    const std::jthread caller([&] { device.ioctl(PROBE_RUN_JOB, job.address); });
    ASSERT_TRUE(waitUntil([&] { return job->entered == 1; }));
    deleteDevice();
    // The call had entered but not left when the deletion began, so a count of 1 here means that
    // the deletion waited for it.
    EXPECT_EQ(job->left, 1u);

    EXPECT_FALSE(Device::exists("probe"));
    // The module can go although the file is still open, because deleting the device ended that
    // file's hold on it.
    EXPECT_EQ(board.withdraw("joq_probe"), 0);
    EXPECT_EQ(device.ioctl(PROBE_ECHO, 5), -ENODEV);
    device.close();
    // Closing the file now must not reach the release handler, whose module has been withdrawn.
    EXPECT_EQ(state->releases, 0u);
}

TEST_F(JoqDevice, APollerIsWokenByTheWaitObjectAndSurvivesItsDeletion)
{
    const Address wait = create("JOQ_kWaitCreate");
    state.set(&ProbeDevice::wait, wait);
    const Device device("probe");
    // Gives the poller a second to fall asleep before acting. The join must then take less than a
    // second, far below the poll's 60, so only a wake-up can pass.
    const auto pollWhile = [&](const std::function<void()> &action) {
        int events = 0;
        std::jthread poller([&] { events = device.poll(60s); });
        sleep(1s);
        action();
        EXPECT_LT(timed([&] { poller.join(); }), 1s);
        return events;
    };

    // The event is set before the wake-up because a woken poll asks the device again. In the other
    // order it could find nothing and go back to sleep.
    EXPECT_EQ(pollWhile([&] {
                  state.set(&ProbeDevice::events, JOQ_POLL_IN);
                  board.call("JOQ_kWaitDone", wait);
              }),
              POLLIN);
    // Cleared so that the second poll sleeps rather than returning at once.
    state.set(&ProbeDevice::events, 0);
    // The wait object goes first, while the poller still sleeps on it and the device still exists.
    EXPECT_EQ(pollWhile([&] {
                  board.call("JOQ_kWaitDelete", wait);
                  deleteDevice();
              }),
              POLLERR | POLLHUP);
}

TEST_F(JoqDevice, MapsPhysicalPagesOnlyWhenAskedAndOnlyForRoot)
{
    constexpr Address kUnmappedRam = 0x9f000000;
    Device device("probe");
    EXPECT_TRUE(device.mmap(4096, Board::reservedBase()).empty());
    state.set(&ProbeDevice::mapsPhysical, 1);

    for (const Address physical : {Board::reservedBase(), kUnmappedRam}) {
        const std::span<u8> view = device.mmap(8192, physical);
        ASSERT_FALSE(view.empty());
        // Offset 4100 lies in the second page, so this also shows that the pages after the first
        // are mapped in order.
        view[4100] = 0x5A;
        // Starts one byte into the page and covers the remaining 8191 bytes, an unaligned range.
        // It comes before the byte is read back through a separate kernel mapping of the same
        // memory.
        EXPECT_EQ(board.call("JOQ_cacheWbInv", user(&view[1]), 8191, 0, 0), 0);
        const auto mapping = board.call<Address>("JOQ_regRemap", physical + 4100, 1);
        EXPECT_EQ(peek<u8>(mapping), 0x5A);
        board.call("JOQ_regUnmap", mapping);
    }

    // Calls mmap64 directly to obtain the exact error, with 0 standing for a mapping that was
    // granted.
    const auto refusal = [&](off64_t offset) {
        return mmap64(nullptr, 8192, PROT_READ, MAP_SHARED, device.fd(), offset) == MAP_FAILED ? errno : 0;
    };
    EXPECT_TRUE(holdsForAnotherUser([&] { return refusal(Board::reservedBase()) == EPERM; }));
    // Two pages from here would run past the 4 GiB limit of a 32-bit address.
    EXPECT_NE(refusal(0xFFFFF000), 0);
    // The first argument is a page number. Page 0xFFFFF starts 4096 bytes below 4 GiB, so 4096
    // bytes just fit and one more does not.
    EXPECT_EQ(board.call("JOQ_memCheckPhysical", 0xFFFFF, 4096), 0);
    EXPECT_EQ(board.call("JOQ_memCheckPhysical", 0xFFFFF, 4097), -EINVAL);
}

// Creates the folder for each test and leaves adding the file to the test, since the kind of
// handler varies.
class JoqProc : public JoqTest {
protected:
    static constexpr const char *kPath = "/proc/joq_root/probe/file";

    ~JoqProc() override
    {
        // The file is removed before the folder that holds it, and each step is skipped if the
        // test has already done it.
        if (state->file != 0) {
            deleteFile();
        }
        if (dir != 0) {
            board.call("JOQ_kProcDelete", dir);
        }
    }
    // Both kinds of operation table are a pair of handlers.
    int add(const char *call, const char *reader, const char *name = "file")
    {
        const std::array ops{board.address(reader), board.address("probeProcWrite")};
        // The new file's handle is written straight into the shared record, which is why the rest
        // of the class looks for it in state->file.
        return board.call(call, dir, name, in(ops), state.address, state.address + offsetof(ProbeProc, file));
    }
    int addSequenceFile(const char *name = "file") { return add("JOQ_kProcAddSeqFile", "probeProcShow", name); }
    void deleteFile()
    {
        board.call("JOQ_kProcDelFile", state->file);
        // Without this the destructor would delete the file a second time.
        state.set(&ProbeProc::file, 0);
    }

    Shared<ProbeProc> state;
    Address dir = create("JOQ_kProcCreate", "probe");
};

TEST_F(JoqProc, AWriteReachesItsHandlerAsBoundedText)
{
    ASSERT_EQ(addSequenceFile(), 0);
    EXPECT_EQ(modeOf(kPath), 0644u);
    // A handler result of 0 counts as the whole text being taken, so the writer sees 3. Other
    // results are passed on, and the text reaches the handler in each case. Reading empties the
    // log, so earlier rounds do not show.
    for (const auto &[result, expected] : {std::pair{0, 3}, {2, 2}, {-EBUSY, -EBUSY}}) {
        state.set(&ProbeProc::writeResult, result);
        EXPECT_EQ(writeProc(kPath, "abc"), expected);
        EXPECT_EQ(readProc(kPath), "3:abc;");
    }
    EXPECT_EQ(writeProc(kPath, std::string(4097, 'x')), -EINVAL);
    EXPECT_EQ(Device(kPath).write(kWildPointer, 3), -EFAULT);
    // Neither refused write may have reached the handler.
    EXPECT_EQ(readProc(kPath), "");
}

TEST_F(JoqProc, AReadHandlerRunsOnceForEachOpen)
{
    ASSERT_EQ(add("JOQ_kProcAddFile", "probeProcRead"), 0);
    const Device file(kPath);
    // Opening alone does not run the handler; the first read does.
    EXPECT_EQ(state->reads, 0u);
    EXPECT_EQ(file.read(2).text(), "re");
    EXPECT_EQ(readProc(kPath), "read 2\n");
    // This open keeps the text made at its first read, although another open has run the handler
    // since.
    EXPECT_EQ(file.read(99).text(), "ad 1\n");
    EXPECT_EQ(file.read(99).text(), "");
}

TEST_F(JoqProc, ALongTextArrivesWholeWithItsBoundedMessageLog)
{
    ASSERT_EQ(addSequenceFile(), 0);
    state.set(&ProbeProc::lines, 5000);
    const std::string command(4096, 'x');
    std::string log;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(writeProc(kPath, command), 4096);
        log += "4096:" + command + ";";
    }
    const std::string text = readProc(kPath);
    // Each write logs 4102 bytes, so five make 20510 and the log is cut to its first 16384. The
    // 5000 lines of 8 bytes after it must arrive complete, for 56384 in all.
    ASSERT_EQ(text.size(), 16384u + 5000 * 8);
    EXPECT_TRUE(text.starts_with(log.substr(0, 16384) + "0000000\n"));
    EXPECT_TRUE(text.ends_with("0004999\n"));

    writeProc(kPath, "old");
    board.call("JOQ_kProcLogClear", state->file);
    EXPECT_TRUE(readProc(kPath).starts_with("0000000\n"));
}

TEST_F(JoqProc, DeleteWaitsForAHandlerAndCutsOffOpenFiles)
{
    ASSERT_EQ(addSequenceFile(), 0);
    Job job({.delayMs = 1000});
    state.set(&ProbeProc::job, job.address);
    const Device file(kPath);
    const std::jthread writer([&] { file.write("x", 1); });
    ASSERT_TRUE(waitUntil([&] { return job->entered == 1; }));
    deleteFile();
    EXPECT_EQ(job->left, 1u);
    // The file opened earlier still exists for this process, but its writes no longer reach a
    // handler.
    EXPECT_EQ(file.write("x", 1), -EIO);
}

TEST_F(JoqProc, BadNamesAndAFolderDeletedFirstAreHarmless)
{
    ASSERT_EQ(addSequenceFile(), 0);
    EXPECT_EQ(addSequenceFile(), -EEXIST);
    for (const char *name : {"", "..", "a/b"}) {
        EXPECT_EQ(addSequenceFile(name), -EINVAL) << name;
    }
    // The file is still inside the folder here. The destructor deletes it afterwards, through a
    // handle that outlives the folder, and that must do no harm either.
    board.call("JOQ_kProcDelete", std::exchange(dir, 0));
    EXPECT_FALSE(procExists(kPath));
}

}  // namespace
}  // namespace rig
