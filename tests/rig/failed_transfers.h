// Requests that reach a chip or a microcontroller, with each of their transfers failing in turn: the request fails,
// copies nothing out, and the next one on a healthy bus succeeds. A row whose failed transfer is logged and ignored
// says so, with the line that tells of it.
//
// Each request's transfers are counted and failed on its own chip's port, since other classes talk on the board at
// the same time. A folder gives its rows and instantiates the test over its devices, one load for each:
//
//     const Request kRequests[] = {{"RtcReadTime", "zelRtc", Bus::I2c, 1, 0x32, none, command(ZEL_RTC_READ_TIME)}};
//     class BoardRequests : public FailedTransfers {};
//     TEST_P(BoardRequests, FailEachTransferInTurnAndCopyNothing) { demo::fit(board); board.load(); failEach(); }
//     INSTANTIATE_TEST_SUITE_P(FailedTransfers, BoardRequests, FailedTransfers::of(kRequests), FailedTransfers::name);
#pragma once

#include <zel/types.h>

#include <array>
#include <cstring>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "tests/rig/rig.h"

namespace rig {

// The caller's memory: the request's record and the buffers that it names. It starts as 0xEE, so that anything that
// the driver copies out shows.
class Memory {
public:
    Memory() { bytes.fill(0xEE); }

    template <typename T>
    T &at(size_t offset = 0)
    {
        return *reinterpret_cast<T *>(bytes.data() + offset);
    }
    template <typename T>
    [[nodiscard]] T at(size_t offset = 0) const
    {
        T value;
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }
    u32 address(size_t offset) { return static_cast<u32>(reinterpret_cast<uintptr_t>(bytes.data() + offset)); }
    u8 *data() { return bytes.data(); }

    std::array<u8, 8192> bytes{};
};

enum class Bus { I2c, Spi };

// One try of a request with its nth transfer failed.
struct Try {
    size_t nth;
    std::span<const Transfer> clean;  // the transfers of the request on a healthy bus
    int result;
    const Memory &given;  // the memory as the request was made, and as it came back
    const Memory &got;
    Board &board;  // whose log begins with the request
    const Device &device;
};

// What the failed transfer makes of the request.
using Outcome = std::function<void(const Try &)>;

// It fails with this result and copies nothing out.
Outcome fails(int failure = -1);

// It fails as fails() does, and logs this line.
Outcome failsAndLogs(const char *line);

// The driver logs the failure of these transfers and goes on (all of them when none is named), and then what it
// copied out or stored is checked; the others fail it.
Outcome ignores(const char *line, std::set<size_t> transfers = {}, Outcome holds = nullptr, int failure = -1);

// The driver gives 0 for this failure, with its line in the log, and copies nothing out.
Outcome answersNothing(const char *line);

struct Request {
    const char *name;
    const char *device;  // under /dev; the requests of one device share a load
    Bus bus;
    u32 busNumber;
    u32 address;  // or chip select
    // Puts the request's own input into the memory; then the request is made.
    std::function<void(Memory &)> input;
    std::function<int(const Device &, Memory &)> make;
    Outcome failed = fails();
    // Made before each try, its transfers neither counted nor failed.
    std::function<void(const Device &)> prepare = nullptr;
    // Given the transfers of the clean request, how many fail from the nth on: 0 spares those that are many and all
    // alike, and more fail all the tries of a step that the driver repeats by itself. One when not given.
    std::function<size_t(std::span<const Transfer> clean, size_t nth)> failing = nullptr;
    // The line that a proc command logs for a failed transfer, where the write itself always succeeds: the next
    // write on a healthy bus logs it no more.
    const char *logged = nullptr;
    // The request is the device's first open, which sets up its chip or link (firstOpen()). Such rows share a load of
    // their own, in which nothing holds the device open.
    bool opens = false;
};

// For `failing`: the first transfer and the one in the middle fail, and the others are spared.
size_t firstAndMiddle(std::span<const Transfer> clean, size_t nth);

// For `failing`: the transfers whose first byte written is this one fail, and the others are spared.
std::function<size_t(std::span<const Transfer> clean, size_t nth)> writesStartingWith(u8 first);

// A line written to a proc file under /proc/joq_root/zel, in one write.
std::function<int(const Device &, Memory &)> procWrite(std::string file, std::string line);

// Such a line whose failed transfer is logged with this line
// and ignored. The device is the class's, whose requests share the load.
Request procCommand(const char *name, const char *device, Bus bus, u32 busNumber, u32 address, std::string file,
                    std::string line, const char *logged);

// An open of the device where nothing else holds it open, so that each is a first open; it is closed once its
// transfers are counted. One that fails must leave the device closed, so that the next open sets it up again, with
// all the transfers of a clean one.
Request firstOpen(const char *name, const char *device, Bus bus, u32 busNumber, u32 address);

// An ioctl whose argument is the memory's start.
std::function<int(const Device &, Memory &)> command(u32 number);

template <typename T>
std::function<void(Memory &)> record(T value)
{
    return [value](Memory &memory) { memory.at<T>() = value; };
}

inline void none(Memory & /*memory*/) {}

constexpr size_t kData = 4096;  // where a request's buffer lies in the memory

// A request whose record names a buffer at kData.
template <typename T>
std::function<void(Memory &)> withBuffer(T value, ZelUserAddress T::*buffer)
{
    return [=](Memory &memory) {
        memory.at<T>() = value;
        memory.at<T>().*buffer = memory.address(kData);
    };
}

// Makes the request on a healthy bus, then once with each of its transfers failed, and after each failure once more.
void failEachTransferOf(const Request &request, const Device &device, Board &board);

// The requests of one device: its first opens, or the others.
struct DeviceRequests {
    std::string device;
    std::span<const Request> requests;
    bool opens;
};

class FailedTransfers : public BoardTest, public testing::WithParamInterface<DeviceRequests> {
public:
    // One parameter for each device of the rows, in their order, and another for its first opens.
    static std::vector<DeviceRequests> of(std::span<const Request> rows);
    static std::string name(const testing::TestParamInfo<DeviceRequests> &info)
    {
        return info.param.device + (info.param.opens ? "FirstOpen" : "");
    }

protected:
    // Runs the requests of the parameter's device, on the loaded board.
    void failEach();
};

}  // namespace rig
