// The driver as an application sees it: devices and proc files; and the plain files that it reads and writes.
#pragma once

#include <fcntl.h>
#include <poll.h>

#include <string>

#include "tests/rig/bytes.h"
#include "tests/rig/clock.h"

namespace rig {

// A user address at which nothing is mapped.
inline void *const kWildPointer = reinterpret_cast<void *>(0x10);  // NOLINT(performance-no-int-to-ptr)

// An open device. Results are the driver's own: what it returned as -1 is -1 here, and -EFAULT is -EFAULT.
class Device {
public:
    // "zelRtc" under /dev, or a whole path. Throws when it does not open.
    explicit Device(const std::string &name, int flags = O_RDWR);
    ~Device();
    Device(Device &&other) noexcept;
    Device &operator=(Device &&other) noexcept;

    static bool exists(const std::string &name);
    static int tryOpen(const std::string &name);  // opens and closes; 0 or the negative error

    // The argument is a pointer or a plain number.
    int ioctl(u32 command, const volatile void *argument) const;
    int ioctl(u32 command, u32 argument = 0) const;
    int ioctl(u32 command, int argument) const { return ioctl(command, static_cast<u32>(argument)); }

    // An ioctl whose argument points to a copy of the value.
    template <typename T>
    int send(u32 command, T value) const
    {
        return ioctl(command, memoryOf(value).data());
    }

    // The same, giving what the driver left there. Throws unless the driver returns 0.
    template <typename T>
    T query(u32 command, T value = {}) const
    {
        demandSuccess(command, ioctl(command, memoryOf(value).data()));
        return value;
    }

    // For a request that must fail with -1: what the driver left in the copy, which it should not have touched, so
    // fill it first: EXPECT_EQ(rtc.refuse(kReadTime, Bytes(28, 0xEE)), Bytes(28, 0xEE)). Throws on another result.
    template <typename T>
    T refuse(u32 command, T value) const
    {
        demandFailure(command, ioctl(command, memoryOf(value).data()));
        return value;
    }

    int read(void *buffer, size_t length) const;
    [[nodiscard]] Bytes read(size_t length) const;  // as many as came; throws on an error
    int write(const void *buffer, size_t length) const;
    int write(ByteView data) const { return write(data.data(), data.size()); }
    [[nodiscard]] int poll(Duration timeout, short events = POLLIN) const;  // the events that came, or 0
    std::span<u8> mmap(size_t length, size_t offset = 0);                   // until close(); empty when refused
    void close();
    [[nodiscard]] int fd() const { return descriptor; }

private:
    void demandSuccess(u32 command, int result) const;
    void demandFailure(u32 command, int result) const;

    std::string path;
    int descriptor = -1;
    std::vector<std::span<u8>> mappings;
};

// A file under /proc/joq_root/zel, or a whole path. Reading or writing one that is not there throws.
bool procExists(const std::string &name);
std::string readProc(const std::string &name);
int writeProc(const std::string &name, std::string_view text);  // one write(); its count or the negative error

// /tmp, /var/tmp, /var/custom, /mnt/mtd, /mnt/custom, /usr/data and /usr/lib/firmware are empty when a test begins.
bool fileExists(const std::string &path);
Bytes readFile(const std::string &path);                 // throws when it is not there
void writeFile(const std::string &path, ByteView data);  // makes the folders on the way
void writeFile(const std::string &path, std::string_view text);
void removeFile(const std::string &path);

}  // namespace rig
