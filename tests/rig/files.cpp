// Devices, proc files and plain files.
#include "tests/rig/files.h"

#include <sys/ioctl.h>
#include <sys/mman.h>

#include <filesystem>

#include "tests/rig/system.h"

namespace rig {
namespace {

// "zelRtc" becomes "/dev/zelRtc", while a name that starts with a slash stays as it is.
// writeProc() relies on this when it hands a full proc path to Device.
std::string under(const char *folder, const std::string &name) { return name.starts_with('/') ? name : folder + name; }

std::string devicePath(const std::string &name) { return under("/dev/", name); }

std::string procPath(const std::string &name) { return under("/proc/joq_root/zel/", name); }

int openFile(const std::string &path, int flags)
{
    const Unlocked unlocked;
    return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0644);
}

}  // namespace

// The descriptor's initializer reads the member path, so the class must declare path before
// descriptor.
Device::Device(const std::string &name, int flags)
    : path(devicePath(name)), descriptor(must(openFile(path, flags), path))
{}

Device::~Device() { close(); }

// The assignment starts with close(), so the members' default values must already stand for a
// closed device, with a negative descriptor.
Device::Device(Device &&other) noexcept { *this = std::move(other); }

Device &Device::operator=(Device &&other) noexcept
{
    close();
    path = std::move(other.path);
    // Leaves the other object with -1 and no mappings, so that its destructor closes nothing that
    // now belongs to this one.
    descriptor = std::exchange(other.descriptor, -1);
    mappings = std::exchange(other.mappings, {});
    return *this;
}

bool Device::exists(const std::string &name) { return fileExists(devicePath(name)); }

int Device::tryOpen(const std::string &name)
{
    const Unlocked unlocked;
    const int result = kernelResult(openFile(devicePath(name), O_RDWR));
    // The device is open only for a moment: 0 tells that it could be opened and closed, a negative
    // result that one of the two failed.
    return result < 0 ? result : kernelResult(::close(result));
}

int Device::ioctl(u32 command, const volatile void *argument) const
{
    const Unlocked unlocked;
    return kernelResult(::ioctl(descriptor, command, argument));
}

int Device::ioctl(u32 command, u32 argument) const
{
    const Unlocked unlocked;
    return kernelResult(::ioctl(descriptor, command, argument));
}

void Device::demandSuccess(u32 command, int result) const
{
    if (result != 0) {
        throw std::runtime_error(path + ": ioctl [" + toHex(be32(command)) + "] returned " + std::to_string(result));
    }
}

void Device::demandFailure(u32 command, int result) const
{
    if (result != -1) {
        throw std::runtime_error(path + ": ioctl [" + toHex(be32(command)) + "] returned " + std::to_string(result) +
                                 ", not -1");
    }
}

int Device::read(void *buffer, size_t length) const
{
    const Unlocked unlocked;
    return kernelResult(::read(descriptor, buffer, length));
}

Bytes Device::read(size_t length) const
{
    Bytes data(length);
    // A short read shrinks the result: 3 bytes got of 16 asked for give 3, and the end of the file
    // gives none.
    data.resize(must(read(data.data(), length), "read " + path));
    return data;
}

int Device::write(const void *buffer, size_t length) const
{
    const Unlocked unlocked;
    return kernelResult(::write(descriptor, buffer, length));
}

int Device::poll(Duration timeout, short events) const
{
    const Unlocked unlocked;
    pollfd request{descriptor, events, 0};
    const timespec limit = toTimespec(timeout);
    must(ppoll(&request, 1, &limit, nullptr), "poll");
    // After a timeout this is 0. POLLERR and POLLHUP can be set without being asked for.
    return request.revents;
}

std::span<u8> Device::mmap(size_t length, size_t offset)
{
    const Unlocked unlocked;
    void *start = mmap64(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, descriptor, offset);
    // A failed mapping gives an empty span and isn't recorded. A good one belongs to this object,
    // and its span must not be used after close().
    return start == MAP_FAILED ? std::span<u8>() : mappings.emplace_back(static_cast<u8 *>(start), length);
}

void Device::close()
{
    if (descriptor < 0) {
        return;
    }
    const Unlocked unlocked;
    // Closing a descriptor leaves its mappings in place, and they would keep the file open, so
    // they have to be unmapped too.
    for (const std::span<u8> mapping : std::exchange(mappings, {})) {
        munmap(mapping.data(), mapping.size());
    }
    ::close(std::exchange(descriptor, -1));
}

bool procExists(const std::string &name) { return fileExists(procPath(name)); }

std::string readProc(const std::string &name)
{
    const Unlocked unlocked;
    return readFile(procPath(name)).text();
}

int writeProc(const std::string &name, std::string_view text)
{
    // A failed open goes through must() in the constructor, while a failed write comes back as the
    // result.
    return Device(procPath(name), O_WRONLY).write(text.data(), text.size());
}

bool fileExists(const std::string &path) { return access(path.c_str(), F_OK) == 0; }

Bytes readFile(const std::string &path)
{
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC), path);
    Bytes data;
    std::array<u8, 16384> block;
    // Reads until a read gives 0 rather than by the file's size, which proc files commonly report
    // as 0.
    while (const size_t length = must(::read(file, block.data(), block.size()), path)) {
        data += ByteView(block).first(length);
    }
    return data;
}

void writeFile(const std::string &path, ByteView data)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const Descriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644), path);
    while (!data.empty()) {
        // A write may take less than it was given: if 4 of 10 bytes went out, the next one starts
        // at the 5th.
        data = data.subspan(must(::write(file, data.data(), data.size()), path));
    }
}

void writeFile(const std::string &path, std::string_view text) { writeFile(path, ascii(text)); }

// Removes a folder with all that is in it, and a path that doesn't exist is no error.
void removeFile(const std::string &path) { std::filesystem::remove_all(path); }

}  // namespace rig
