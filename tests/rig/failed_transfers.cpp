/*
 * Runs a request once on a healthy bus to learn its transfers, then again for each transfer that
 * the row doesn't spare, with that one made to fail, and hands the try to the row's outcome. The
 * builders at the top return the callables that a row is made of. Each try keeps one order:
 * prepare, fill the memory, arm the failure, make the request, heal the port, check, and make the
 * request once more. FailedTransfers groups the rows by device and by whether they open it, and
 * each group runs as one test parameter.
 */
#include "tests/rig/failed_transfers.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <iostream>

#include "tests/rig/system.h"

namespace rig {

Outcome fails(int failure)
{
    return [failure](const Try &made) {
        EXPECT_EQ(made.result, failure);
        EXPECT_TRUE(made.got.bytes == made.given.bytes) << "copied out";
    };
}

Outcome failsAndLogs(const char *line)
{
    // fails() runs here with its default, so the result has to be exactly -1.
    return [line](const Try &made) {
        fails()(made);
        EXPECT_TRUE(made.board.logged(line)) << line;
    };
}

Outcome ignores(const char *line, std::set<size_t> transfers, Outcome holds, int failure)
{
    return [=](const Try &made) {
        // With {2}, a failure of transfer 2 must be logged and give 0 or more, while one of
        // transfer 1 or 3 is held to fails(failure).
        if (!transfers.empty() && !transfers.contains(made.nth)) {
            fails(failure)(made);
            return;
        }
        EXPECT_GE(made.result, 0);
        EXPECT_TRUE(made.board.logged(line)) << line;
        if (holds) {
            holds(made);
        }
    };
}

Outcome answersNothing(const char *line)
{
    return [=](const Try &made) {
        EXPECT_EQ(made.result, 0);
        EXPECT_TRUE(made.got.bytes == made.given.bytes) << "copied out";
        EXPECT_TRUE(made.board.logged(line)) << line;
    };
}

std::function<int(const Device &, Memory &)> command(u32 number)
{
    return [number](const Device &device, Memory &memory) { return device.ioctl(number, memory.data()); };
}

size_t firstAndMiddle(std::span<const Transfer> clean, size_t nth)
{
    // nth counts from 1. Of 5 transfers the 1st and the 3rd fail (5 / 2 + 1 = 3); of a single one,
    // both tests name the 1st.
    return nth == 1 || nth == clean.size() / 2 + 1 ? 1 : 0;
}

std::function<size_t(std::span<const Transfer> clean, size_t nth)> writesStartingWith(u8 first)
{
    return [first](std::span<const Transfer> clean, size_t nth) -> size_t {
        const Bytes &written = clean[nth - 1].written;
        return !written.empty() && written[0] == first ? 1 : 0;
    };
}

std::function<int(const Device &, Memory &)> procWrite(std::string file, std::string line)
{
    return [file = std::move(file), line = std::move(line)](const Device & /*device*/, Memory & /*memory*/) {
        return writeProc(file, line);
    };
}

Request procCommand(const char *name, const char *device, Bus bus, u32 busNumber, u32 address, std::string file,
                    std::string line, const char *logged)
{
    // The line serves twice: ignores() demands it in the log of the failed try, and the logged
    // field forbids it in that of the next one.
    return {
        name,    device,  bus,   busNumber, address, none, procWrite(std::move(file), std::move(line)), ignores(logged),
        nullptr, nullptr, logged};
}

namespace {

// The descriptor of an open that stays, or the negative error.
int openDevice(const std::string &name)
{
    // A Device would close its descriptor at the end of the scope; this one must outlast the call,
    // until closeOpened() has it.
    const Unlocked unlocked;
    return kernelResult(::open(("/dev/" + name).c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY));
}

Port &portOf(Board &board, const Request &request)
{
    return request.bus == Bus::I2c ? board.i2c(request.busNumber, request.address)
                                   : board.spi(request.busNumber, request.address);
}

size_t failuresIn(std::span<const Transfer> transfers, size_t from)
{
    return static_cast<size_t>(std::ranges::count(transfers.subspan(from), false, &Transfer::ok));
}

}  // namespace

Request firstOpen(const char *name, const char *device, Bus bus, u32 busNumber, u32 address)
{
    Request open{name, device, bus, busNumber, address, none, [device](const Device & /*node*/, Memory & /*memory*/) {
                     return openDevice(device);
                 }};
    open.opens = true;
    return open;
}

void failEachTransferOf(const Request &request, const Device &device, Board &board)
{
    Port &port = portOf(board, request);
    auto prepare = [&] {
        if (request.prepare) {
            request.prepare(device);
        }
    };
    auto make = [&](Memory &memory) {
        prepare();
        request.input(memory);
        return request.make(device, memory);
    };
    // A first open is closed once its transfers are counted, so that those of its close are not.
    auto closeOpened = [&](int result) {
        // The result of any other request is no descriptor, and closing it could close an
        // unrelated file of the test.
        if (request.opens && result >= 0) {
            const Unlocked unlocked;
            ::close(result);
        }
    };
    Memory clean;
    prepare();
    request.input(clean);
    // Taken after prepare(), so that made holds the request's own transfers: with 10 on the port
    // before and 14 after, it gets the last 4.
    const size_t before = port.count();
    const int cleanResult = request.make(device, clean);
    const std::vector<Transfer> all = port.transfers();
    // Comes before the assertions, since a failed ASSERT leaves the function at once and would
    // leave the device open.
    closeOpened(cleanResult);
    ASSERT_GE(cleanResult, 0) << "on a healthy bus";
    const std::vector<Transfer> made(all.begin() + static_cast<long>(before), all.end());
    const size_t transfers = made.size();
    // Without this, a request with no transfers would skip the loop and pass with nothing checked.
    ASSERT_GT(transfers, 0U) << "the request reaches no bus";

    for (size_t nth = 1; nth <= transfers; ++nth) {
        const size_t count = request.failing ? request.failing(made, nth) : 1;
        if (count == 0) {
            continue;
        }
        Memory memory;
        prepare();
        request.input(memory);
        const Memory given = memory;
        // Cleared after prepare(), so that a line logged there can't satisfy the outcome.
        board.clearLog();
        const size_t start = port.count();
        port.failNth(nth, count);
        const int result = request.make(device, memory);
        port.heal();
        {
            SCOPED_TRACE(testing::Message() << "transfer " << nth << " of " << transfers << " failed");
            // A clean request may have failed transfers of its own, so the try must show more:
            // with 1 in the clean run, at least 2.
            EXPECT_GT(failuresIn(port.transfers(), start), failuresIn(made, 0)) << "no transfer failed";
            request.failed({nth, made, result, given, memory, board, device});
        }
        closeOpened(result);
        board.clearLog();
        Memory next;
        // make() runs prepare() within this count, so a row that opens must not have a prepare()
        // with transfers on this port.
        const size_t nextStart = port.count();
        const int nextResult = make(next);
        const size_t nextTransfers = port.count() - nextStart;
        closeOpened(nextResult);
        EXPECT_GE(nextResult, 0) << "after transfer " << nth << " of " << transfers << " failed";
        if (request.opens) {
            EXPECT_EQ(nextTransfers, transfers) << "the open after transfer " << nth << " failed";
        }
        if (result >= 0 && request.logged != nullptr) {
            EXPECT_FALSE(board.logged(request.logged)) << "after transfer " << nth << " of " << transfers << " failed";
        }
    }
    std::cout << request.name << ": " << transfers << " transfers\n";
}

std::vector<DeviceRequests> FailedTransfers::of(std::span<const Request> rows)
{
    std::vector<DeviceRequests> devices;
    for (const Request &request : rows) {
        const bool known = std::ranges::any_of(devices, [&](const DeviceRequests &each) {
            return each.device == request.device && each.opens == request.opens;
        });
        if (!known) {
            // Each parameter carries all the rows, and failEach() picks its own by the same two
            // fields. The span owns nothing, so the rows must outlive the tests.
            devices.push_back({request.device, rows, request.opens});
        }
    }
    return devices;
}

void FailedTransfers::failEach()
{
    const DeviceRequests &param = GetParam();
    // A first open's device is only a handle on its node, which reaches no driver.
    const Device device(param.device, param.opens ? O_PATH : O_RDWR);
    for (const Request &request : param.requests) {
        if (request.device == param.device && request.opens == param.opens) {
            SCOPED_TRACE(request.name);
            failEachTransferOf(request, device, board);
        }
    }
}

}  // namespace rig
