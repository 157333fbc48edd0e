// The one include of a benchmark. The bench's clock counts instructions: a nanosecond is one.
#pragma once

#include <sys/ioctl.h>

#include "tests/bench/modules/free_bus.h"
#include "tests/rig/rig.h"

namespace rig {

// Of one operation.
struct Cost {
    u32 instructions;
    u32 allocations;  // by the platform, handles included; rounded up
    u32 transfers;
    u32 busBytes;
};

// The least work that an operation can be done with: a bare ioctl, and these steps made directly from it.
struct Floor {
    static floor_part write(u8 firstByte, u32 length = 1) { return {length, 1, 0, firstByte}; }
    static floor_part read(u32 length) { return {length, 0, 1, 0}; }
    static floor_part exchange(u8 firstByte, u32 length) { return {length, 1, 1, firstByte}; }  // SPI

    // Each is one transfer. The driver must have its SPI device at the time of measuring.
    Floor &i2c(u32 bus, u32 address, std::initializer_list<floor_part> parts);
    Floor &spi(u32 bus, u32 chipSelect, std::initializer_list<floor_part> parts);
    Floor &toUser(std::span<u8> buffer);
    Floor &fromUser(ByteView buffer);

    std::vector<floor_step> steps;
};

// While this lives, the rig's I2C and SPI buses answer from memory in place of the models.
// Make it before load() when its answers are enough for the driver's probe, or after load() with a model.
class FreeBus {
public:
    explicit FreeBus(Board &board);

    void preload(u8 reg, ByteView values);     // I2C, at every address; undoes what drivers have written
    void reply(u8 firstByte, ByteView bytes);  // SPI: what follows that byte

    // The cheapest of several rounds, which is one without an interrupt. The operation returns a negative number when
    // it fails. It should be a plain system call, since Device's own calls take the rig's lock.
    [[nodiscard]] Cost measure(const std::function<long()> &operation) const;
    // Fails the test unless the floor's traffic is that of the operation.
    [[nodiscard]] Cost measure(const Floor &floor, const Cost &operation) const;

private:
    free_bus_chips chips{};
    Device device;
};

// One of the kernel's own drivers, bound to an I2C chip for as long as this lives.
class KernelDriver {
public:
    KernelDriver(Board &board, const std::string &module, const std::string &chip, u32 bus, u32 address);
    ~KernelDriver();
    KernelDriver(const KernelDriver &) = delete;
    KernelDriver &operator=(const KernelDriver &) = delete;

private:
    std::string busFolder;
    u32 address;
};

// ---- Each of these is a row of the table ----

void expectRatio(const std::string &operation, u64 value, const std::string &against, u64 reference, double atMost);
void expectNearFloor(const std::string &operation, const Cost &cost, const Cost &floor, double atMost);
void expectNoDearer(const std::string &operation, const Cost &cost, const std::string &driver, const Cost &driversCost);
void expectNoAllocation(const std::string &operation, const Cost &cost);
void expectAtMost(const std::string &operation, u64 value, const std::string &unit, u64 atMost);
void report(const std::string &operation, u64 value, const std::string &unit);  // has no figure to meet

}  // namespace rig
