// Measuring, and the rows that scripts/runner/bench.py makes into the table.
#include "tests/bench/bench.h"

#include <algorithm>
#include <cstdio>

namespace rig {
namespace {

constexpr int kRounds = 8;
// Long enough to hide the clock's step and the cost of reading it, and far shorter than a timer tick.
constexpr Duration kRoundLength = 1ms;
constexpr const char *kInstructions = "instructions";

u32 allocationsSoFar() { return std::stoul(readProc("/sys/module/joq/parameters/allocations")); }

Duration timeOf(const std::function<long()> &operation, u32 runs)
{
    const Time start = now();
    for (u32 run = 0; run < runs; ++run) {
        if (operation() < 0) {
            throw std::runtime_error("the measured operation failed");
        }
    }
    return now() - start;
}

floor_step transfer(floor_kind kind, u32 bus, u32 address, std::initializer_list<floor_part> parts)
{
    if (parts.size() > FREE_BUS_PARTS) {
        throw std::invalid_argument("too many parts for one transfer");
    }
    floor_step step{.kind = kind, .bus = bus, .address = address, .count = parts.size()};
    std::ranges::copy(parts, step.parts);
    return step;
}

floor_step userCopy(floor_kind kind, ByteView buffer)
{
    return {.kind = kind, .user = reinterpret_cast<uintptr_t>(buffer.data()), .length = buffer.size()};
}

Device openFreeBus(Board &board)
{
    board.provide("free_bus");
    return Device("free_bus");
}

std::string times(double ratio)
{
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%.2f x", ratio);
    return text.data();
}

struct Row {
    std::string operation;
    u64 value;
    std::string unit, against, reference, ratio, figure, verdict;
};

void print(const Row &row)
{
    std::printf("row|%s|%llu|%s|%s|%s|%s|%s|%s\n", row.operation.c_str(), row.value, row.unit.c_str(),
                row.against.c_str(), row.reference.c_str(), row.ratio.c_str(), row.figure.c_str(), row.verdict.c_str());
    std::fflush(stdout);
}

const char *verdict(bool met) { return met ? "met" : "MISSED"; }

}  // namespace

Floor &Floor::i2c(u32 bus, u32 address, std::initializer_list<floor_part> parts)
{
    steps.push_back(transfer(FLOOR_I2C, bus, address, parts));
    return *this;
}

Floor &Floor::spi(u32 bus, u32 chipSelect, std::initializer_list<floor_part> parts)
{
    steps.push_back(transfer(FLOOR_SPI, bus, chipSelect, parts));
    return *this;
}

Floor &Floor::toUser(std::span<u8> buffer)
{
    steps.push_back(userCopy(FLOOR_TO_USER, buffer));
    return *this;
}

Floor &Floor::fromUser(ByteView buffer)
{
    steps.push_back(userCopy(FLOOR_FROM_USER, buffer));
    return *this;
}

FreeBus::FreeBus(Board &board) : device(openFreeBus(board)) {}

void FreeBus::preload(u8 reg, ByteView values)
{
    for (const u8 value : values) {
        chips.registers[reg++] = value;
    }
    device.query(FREE_BUS_SET_CHIPS, chips);
}

void FreeBus::reply(u8 firstByte, ByteView bytes)
{
    if (bytes.size() > FREE_BUS_REPLY_SIZE) {
        throw std::invalid_argument("the reply is too long");
    }
    chips.replies[firstByte].length = bytes.size();
    std::ranges::copy(bytes, chips.replies[firstByte].bytes);
    device.query(FREE_BUS_SET_CHIPS, chips);
}

Cost FreeBus::measure(const std::function<long()> &operation) const
{
    timeOf(operation, 1);  // faults its pages in
    const auto before = device.query<free_bus_traffic>(FREE_BUS_TRAFFIC);
    const u32 runs = 1 + kRoundLength / timeOf(operation, 1);
    const auto after = device.query<free_bus_traffic>(FREE_BUS_TRAFFIC);

    const u32 allocationsBefore = allocationsSoFar();
    Duration least = Duration::max();
    for (int round = 0; round < kRounds; ++round) {
        least = std::min(least, timeOf(operation, runs));
    }
    const u32 allRuns = kRounds * runs;
    return {
        .instructions = static_cast<u32>(least.count() / runs),
        .allocations = (allocationsSoFar() - allocationsBefore + allRuns - 1) / allRuns,
        .transfers = after.transfers - before.transfers,
        .busBytes = after.bytes - before.bytes,
    };
}

Cost FreeBus::measure(const Floor &floor, const Cost &operation) const
{
    for (const floor_step &step : floor.steps) {
        device.query(FLOOR_ADD, step);
    }
    const Cost cost = measure([fd = device.fd()] { return ioctl(fd, FLOOR_RUN, 0); });
    EXPECT_EQ(device.ioctl(FLOOR_CLEAR), 0);
    EXPECT_EQ(cost.transfers, operation.transfers) << "the floor must make the operation's transfers";
    EXPECT_EQ(cost.busBytes, operation.busBytes) << "the floor must move the operation's bytes";
    return cost;
}

KernelDriver::KernelDriver(Board &board, const std::string &module, const std::string &chip, u32 bus, u32 address)
    : busFolder("/sys/bus/i2c/devices/i2c-" + std::to_string(bus)), address(address)
{
    board.provide("regmap-i2c");
    board.provide(module);
    EXPECT_GT(writeProc(busFolder + "/new_device", chip + " " + std::to_string(address)), 0);
}

KernelDriver::~KernelDriver() { EXPECT_GT(writeProc(busFolder + "/delete_device", std::to_string(address)), 0); }

void expectRatio(const std::string &operation, u64 value, const std::string &against, u64 reference, double atMost)
{
    const double ratio = static_cast<double>(value) / static_cast<double>(reference);
    print({operation, value, kInstructions, against, std::to_string(reference), times(ratio), times(atMost),
           verdict(ratio <= atMost)});
}

void expectNearFloor(const std::string &operation, const Cost &cost, const Cost &floor, double atMost)
{
    expectRatio(operation, cost.instructions, "its floor", floor.instructions, atMost);
}

void expectNoDearer(const std::string &operation, const Cost &cost, const std::string &driver, const Cost &driversCost)
{
    expectRatio(operation, cost.instructions, "the kernel's " + driver, driversCost.instructions, 1.0);
}

void expectNoAllocation(const std::string &operation, const Cost &cost)
{
    expectAtMost(operation, cost.allocations, "allocations", 0);
}

void expectAtMost(const std::string &operation, u64 value, const std::string &unit, u64 atMost)
{
    print({.operation = operation,
           .value = value,
           .unit = unit,
           .figure = std::to_string(atMost),
           .verdict = verdict(value <= atMost)});
}

void report(const std::string &operation, u64 value, const std::string &unit) { print({operation, value, unit}); }

}  // namespace rig
