// Hostile calls: the stream of them, and the watch that nudges a call that waits and tells of one that hangs.
#include "tests/sweep/callers.h"

#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "tests/sweep/commands.h"
#include "tests/sweep/hostile.h"

namespace sweep {
namespace {

using namespace std::chrono_literals;
using rig::u64;

constexpr u32 kLeftOut[] = {ZEL_MISC_REBOOT, ZEL_MISC_DUMP_REGISTERS};
const std::set<std::string> kNotMapped = {"/dev/zelMem"};
const std::set<std::string> kNotCalled = {"vencmem"};

constexpr size_t kPage = 4096;
constexpr size_t kArenaSize = 16 * kPage;
constexpr u32 kFamilyNumbers = 96;  // low bytes tried of a family of commands

// Where a call waits in vain for this long, a signal interrupts it; unless it then returns, it hangs.
constexpr auto kNudgeAfter = 5ms;
// Calls that wait as they should, such as for a disk to spin up, would take all of the time. Those of one kind (an
// operation and a command) stop when they have had this much of the board's time.
constexpr auto kShareOfTime = 1s;
constexpr auto kHangAfter = 120s;

// Memory of the caller, with an unmapped page on either side, so that a copy that runs over faults.
class Arena {
public:
    Arena()
    {
        void *mapped =
            mmap(nullptr, kArenaSize + 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) {
            throw std::runtime_error("no memory for the arena");
        }
        start = static_cast<u8 *>(mapped);
        mprotect(start, kPage, PROT_NONE);
        mprotect(start + kPage + kArenaSize, kPage, PROT_NONE);
    }
    ~Arena() { munmap(start, kArenaSize + 2 * kPage); }
    Arena(const Arena &) = delete;
    Arena &operator=(const Arena &) = delete;

    [[nodiscard]] u8 *base() const { return start + kPage; }
    [[nodiscard]] uintptr_t address(size_t offset) const { return reinterpret_cast<uintptr_t>(base() + offset); }

private:
    u8 *start = nullptr;
};

// The caller's own memory, which no random number may name, since a driver would rightly write there: what
// /proc/self/maps shows, with room for the heap to grow and for new mappings to come below the others.
class OwnMemory {
public:
    OwnMemory()
    {
        constexpr uintptr_t kGrowth = 256 << 20;
        constexpr uintptr_t kMappingsAbove = 0x40000000;
        std::ifstream maps("/proc/self/maps");
        uintptr_t lowestMapping = 0;
        for (std::string line; std::getline(maps, line);) {
            uintptr_t start = 0;
            uintptr_t end = 0;
            if (std::sscanf(line.c_str(), "%x-%x", &start, &end) != 2) {
                continue;
            }
            if (line.ends_with("[heap]")) {
                end += kGrowth;
            }
            if (start >= kMappingsAbove && (lowestMapping == 0 || start < lowestMapping)) {
                lowestMapping = start;
            }
            ranges.emplace_back(start, end);
        }
        if (lowestMapping != 0) {
            ranges.emplace_back(lowestMapping - kGrowth, lowestMapping);
        }
    }

    [[nodiscard]] bool contains(uintptr_t address) const
    {
        return std::ranges::any_of(ranges,
                                   [address](auto range) { return range.first <= address && address < range.second; });
    }

private:
    std::vector<std::pair<uintptr_t, uintptr_t>> ranges;
};

enum class Op { Ioctl, Read, Write, Poll, Seek, Map, Reopen, ProcWrite, ProcRead };

constexpr const char *kOpNames[] = {"ioctl", "read", "write",      "poll",     "lseek",
                                    "mmap",  "open", "proc write", "proc read"};

// The call under way, for the report of a hang.
struct Attempt {
    const std::string *file = nullptr;
    Op op = Op::Ioctl;
    u32 number = 0;  // a command, or flags
    uintptr_t address = 0;
    size_t length = 0;
};

bool isLeftOut(u32 command) { return std::ranges::find(kLeftOut, command) != std::end(kLeftOut); }

std::vector<std::string> procFiles()
{
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::recursive_directory_iterator("/proc/joq_root")) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    std::ranges::sort(files);
    return files;
}

void nudged(int) {}

class Caller {
public:
    Caller(u32 seed, std::vector<Target> &devices, std::vector<Target> &procs)
        : hostile(seed), devices(devices), procs(procs)
    {}

    void run(u32 calls)
    {
        const OwnMemory own;  // surveyed in the calling thread, whose stack and heap are made by now
        this->own = &own;
        for (u64 tries = 0; finished < calls && tries < u64{calls} * 10; ++tries) {
            const bool called = !procs.empty() && hostile.chance(12)
                                    ? callProc(procs[hostile.below(procs.size())])
                                    : callDevice(devices[hostile.below(devices.size())]);
            if (called) {
                finished.fetch_add(1, std::memory_order_release);
            }
        }
    }

    std::atomic<u64> finished{0};
    Attempt attempt;

private:
    // Makes the call, unless calls like it have had their share of the board's time.
    bool issue(const Attempt &next, const std::function<void()> &call)
    {
        rig::Duration &spent = spentOn[{next.file, next.op, next.op == Op::Ioctl ? next.number : 0}];
        if (spent > kShareOfTime) {
            return false;
        }
        attempt = next;
        const rig::Time start = rig::now();
        call();
        spent += rig::now() - start;
        return true;
    }

    // A user address: mostly in the arena, where the record of a command lies, else one that faults.
    uintptr_t address()
    {
        static constexpr uintptr_t kKernel[] = {0xC0000000, 0xC0008000, 0xBF000000, 0xFFFF0000, 0xFFFFFFFC};
        switch (hostile.below(20)) {
        case 0:
            return 0;
        case 1:
            return reinterpret_cast<uintptr_t>(rig::kWildPointer);
        case 2:
            return hostile.oneOf(kKernel);
        case 3:
            return 0xC0000000 + hostile.below(0x40000000);
        case 4:
            return arena.address(kArenaSize - hostile.below(64));  // runs into the page after it
        case 5:
            return arena.address(0) - kPage + hostile.below(kPage);
        default:
            return arena.address(hostile.chance(50) ? 0 : hostile.below(kArenaSize / 2) & ~3U);
        }
    }

    size_t length()
    {
        static constexpr size_t kExtremes[] = {0,  1,    2,     3,          4,          7,         8,
                                               64, 4096, 65536, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
        return hostile.chance(50) ? hostile.oneOf(kExtremes) : hostile.below(hostile.chance(80) ? 512 : 16384);
    }

    // Random contents for what the driver will read at an address, and pointers into the arena among them.
    void furnish(uintptr_t at, size_t bytes)
    {
        const uintptr_t begin = arena.address(0);
        if (at < begin || at >= begin + kArenaSize) {
            return;
        }
        const std::span area(arena.base() + (at - begin), std::min(bytes, begin + kArenaSize - at));
        hostile.fill(area);
        for (size_t word = 0; word + 4 <= area.size(); word += 4) {
            u32 value = 0;
            std::memcpy(&value, area.data() + word, 4);
            value = hostile.chance(8) ? address() : harmless(value);
            std::memcpy(area.data() + word, &value, 4);
        }
    }

    // A number that names the caller's own memory, outside the arena, goes to the kernel's half instead.
    [[nodiscard]] u32 harmless(u32 value) const
    {
        const bool inArena = value >= arena.address(0) && value < arena.address(kArenaSize);
        return !inArena && own->contains(value) ? value | 0xC0000000 : value;
    }

    u32 command(const Target &device)
    {
        const u32 pick = hostile.below(100);
        if (pick < 85 && !device.commands.empty() && (device.families.empty() || hostile.chance(70))) {
            return device.commands[hostile.below(device.commands.size())];
        }
        if (pick < 85 && !device.families.empty()) {
            return device.families[hostile.below(device.families.size())] | hostile.below(kFamilyNumbers);
        }
        if (pick < 92) {
            return kHeaderCommands[hostile.below(std::size(kHeaderCommands))].number ^ (hostile.below(2) << 16);
        }
        return hostile.any();
    }

    bool open(Target &device)
    {
        static constexpr int kFlags[] = {O_RDWR, O_RDWR, O_RDONLY, O_WRONLY, O_RDWR | O_NONBLOCK};
        if (device.fd >= 0) {
            ::close(device.fd);
        }
        const int flags = hostile.oneOf(kFlags) | O_CLOEXEC | O_NOCTTY;
        device.fd = -1;
        return issue({&device.path, Op::Reopen, static_cast<u32>(flags)},
                     [&] { device.fd = ::open(device.path.c_str(), flags); });
    }

    bool callDevice(Target &device)
    {
        if (device.fd < 0 || hostile.chance(2)) {
            return open(device);
        }
        const int fd = device.fd;
        const u32 pick = hostile.below(100);
        if (pick < 72) {
            u32 number = command(device);
            while (isLeftOut(number)) {
                number = command(device);
            }
            const uintptr_t argument = hostile.chance(10) ? harmless(hostile.number()) : address();
            furnish(argument, hostile.chance(90) ? 256 : hostile.chance(90) ? kPage : kArenaSize);
            return issue({&device.path, Op::Ioctl, number, argument}, [=] { ::ioctl(fd, number, argument); });
        }
        if (pick < 81) {
            const Attempt read{&device.path, Op::Read, 0, address(), length()};
            return issue(read, [&] { ::read(fd, reinterpret_cast<void *>(read.address), read.length); });
        }
        if (pick < 90) {
            const Attempt write{&device.path, Op::Write, 0, address(), length()};
            furnish(write.address, write.length);
            return issue(write, [&] { ::write(fd, reinterpret_cast<void *>(write.address), write.length); });
        }
        if (pick < 94) {
            pollfd entry{fd, static_cast<short>(hostile.below(8) | POLLPRI * hostile.below(2)), 0};
            const int timeout = hostile.chance(90) ? 0 : 10;
            return issue({&device.path, Op::Poll, static_cast<u32>(entry.events)}, [&] { ::poll(&entry, 1, timeout); });
        }
        if (pick < 97) {
            const Attempt seek{&device.path, Op::Seek, hostile.below(5), hostile.number()};
            return issue(seek, [&] {
                ::lseek(fd, static_cast<off_t>(static_cast<int32_t>(seek.address)), static_cast<int>(seek.number));
            });
        }
        return !kNotMapped.contains(device.path) && map(device);
    }

    bool map(const Target &device)
    {
        const size_t pages = hostile.chance(80) ? 1 + hostile.below(4) : hostile.number() / kPage;
        const Attempt map{&device.path, Op::Map, hostile.below(4) + 1, hostile.number() & ~(kPage - 1), pages * kPage};
        const int protection = (map.number & 1 ? PROT_READ : 0) | (map.number & 2 ? PROT_WRITE : 0);
        return issue(map, [&] {
            void *mapped =
                ::mmap(nullptr, map.length, protection, MAP_SHARED, device.fd, static_cast<off_t>(map.address));
            if (mapped != MAP_FAILED) {
                ::munmap(mapped, map.length);
            }
        });
    }

    // A line such as a person types, with numbers of every size, letters, words, and now and then raw bytes.
    std::string line()
    {
        static constexpr const char *kNumbers[] = {
            "0",     "1",          "-1",         "255",         "256",
            "65535", "4294967295", "4294967296", "-2147483648", "99999999999999999999",
            "0x",    "0xFFFFFFFF", "1e9"};
        std::string text;
        const u32 words = 1 + hostile.below(6);
        for (u32 i = 0; i < words; ++i) {
            if (i > 0) {
                text += hostile.chance(90) ? " " : "\t";
            }
            switch (hostile.below(10)) {
            case 0:
            case 1:
            case 2:
                text += static_cast<char>((hostile.chance(80) ? 'a' : 'A') + hostile.below(26));
                break;
            case 3:
            case 4:
                text += hostile.oneOf(kNumbers);
                break;
            case 5:
            case 6:
                text += std::to_string(hostile.chance(50) ? hostile.below(100) : hostile.any());
                break;
            case 7: {
                std::ostringstream hexadecimal;
                hexadecimal << std::hex << hostile.number();
                text += hexadecimal.str();
                break;
            }
            case 8:
                for (u32 n = hostile.below(12); n > 0; --n) {
                    text += static_cast<char>(' ' + hostile.below(95));
                }
                break;
            default:
                for (u32 n = hostile.chance(90) ? hostile.below(16) : hostile.below(5000); n > 0; --n) {
                    text += static_cast<char>(hostile.byte());
                }
            }
        }
        if (hostile.chance(85)) {
            text += '\n';
        }
        return text;
    }

    bool callProc(Target &proc)
    {
        if (proc.fd < 0) {
            return issue({&proc.path, Op::Reopen}, [&] {
                proc.fd = ::open(proc.path.c_str(), O_RDWR | O_CLOEXEC);
                if (proc.fd < 0) {
                    proc.fd = ::open(proc.path.c_str(), O_RDONLY | O_CLOEXEC);
                }
            });
        }
        ::lseek(proc.fd, 0, SEEK_SET);
        if (hostile.chance(3)) {
            const Attempt write{&proc.path, Op::ProcWrite, 0, address(), length()};
            furnish(write.address, write.length);
            return issue(write, [&] { ::write(proc.fd, reinterpret_cast<void *>(write.address), write.length); });
        }
        if (hostile.chance(65)) {
            const std::string text = line();
            return issue({&proc.path, Op::ProcWrite, 0, reinterpret_cast<uintptr_t>(text.data()), text.size()},
                         [&] { ::write(proc.fd, text.data(), text.size()); });
        }
        const Attempt read{&proc.path, Op::ProcRead, 0, address(), hostile.chance(70) ? 4096 : length()};
        return issue(read, [&] { ::read(proc.fd, reinterpret_cast<void *>(read.address), read.length); });
    }

    Hostile hostile;
    Arena arena;
    std::vector<Target> &devices;
    std::vector<Target> &procs;
    std::map<std::tuple<const std::string *, Op, u32>, rig::Duration> spentOn;
    const OwnMemory *own = nullptr;
};

std::string describe(const Attempt &attempt)
{
    std::ostringstream text;
    text << kOpNames[static_cast<int>(attempt.op)] << " of " << (attempt.file ? *attempt.file : "?") << std::hex
         << ": number 0x" << attempt.number << ", address 0x" << attempt.address << ", length 0x" << attempt.length;
    return text.str();
}

std::vector<u32> ownCommands(const std::string &device, bool families)
{
    std::vector<u32> numbers;
    for (const HeaderCommand &command : kHeaderCommands) {
        if (command.isFamily == families && namesDevice(command.devices, device)) {
            numbers.push_back(command.number);
        }
    }
    return numbers;
}

}  // namespace

Callers::Callers(const std::set<std::string> &before)
{
    for (const std::string &name : devicesNow()) {
        if (!before.contains(name) && !kNotCalled.contains(name)) {
            devices.push_back({"/dev/" + name, ownCommands(name, false), ownCommands(name, true)});
        }
    }
    for (const std::string &path : procFiles()) {
        procs.push_back({path});
    }
}

Callers::~Callers()
{
    for (std::vector<Target> *targets : {&devices, &procs}) {
        for (const Target &target : *targets) {
            if (target.fd >= 0) {
                ::close(target.fd);
            }
        }
    }
}

bool namesDevice(const std::string &listed, const std::string &device)
{
    std::istringstream names(listed);
    for (std::string name; names >> name;) {
        const bool numbered = device.starts_with(name) && device.size() > name.size() &&
                              std::all_of(device.begin() + static_cast<long>(name.size()), device.end(), ::isdigit);
        if (device == name || numbered) {
            return true;
        }
    }
    return false;
}

std::set<std::string> Callers::devicesNow()
{
    std::set<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator("/dev")) {
        if (entry.is_character_file()) {
            names.insert(entry.path().filename());
        }
    }
    return names;
}

u64 Callers::run(u32 seed, u32 calls)
{
    struct sigaction action {};
    action.sa_handler = nudged;  // and no SA_RESTART: the interrupted call returns
    sigaction(SIGUSR1, &action, nullptr);

    Caller caller(seed, devices, procs);
    std::atomic<bool> done = false;
    std::thread worker([&] {
        caller.run(calls);
        done = true;
    });
    u64 seen = 0;
    auto waited = 0ms;
    while (!done) {
        std::this_thread::sleep_for(kNudgeAfter);
        const u64 finished = caller.finished.load(std::memory_order_acquire);
        waited = finished == seen ? waited + kNudgeAfter : 0ms;
        seen = finished;
        if (waited >= kHangAfter) {
            std::cerr << "Call " << seen + 1 << " hangs: " << describe(caller.attempt) << std::endl;
            std::abort();  // the thread cannot be taken back, nor the driver unloaded under it
        }
        if (waited > 0ms && !done) {
            pthread_kill(worker.native_handle(), SIGUSR1);
        }
    }
    worker.join();
    return caller.finished;
}

}  // namespace sweep
