// The default board, left alone with the driver loaded: its memory and handles stay as they were after the first
// minutes. The driver's threads poll, so the checking kernel passes only about two seconds of the board's time in
// one of the host's: a run takes six minutes of it, and ZEL_SWEEP=all a day, for the ordinary kernel.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tests/demo/demo.h"
#include "tests/rig/rig.h"
#include "tests/sweep/hostile.h"

using namespace rig;
using sweep::takesAll;

namespace {

using Day = BoardTest;

constexpr Duration kSettling = 2min;

// What the kernel has handed out: its slab caches, emptied of what KASAN holds back, and vmalloc.
struct Memory {
    long freeKiB = 0;
    long slabKiB = 0;
    long vmallocKiB = 0;
    std::map<std::string, int> handles;
    std::map<std::string, long> objects;  // in use, by cache
};

std::map<std::string, long> objectsByCache()
{
    std::map<std::string, long> objects;
    std::istringstream lines(readFile("/proc/slabinfo").text());
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        long active = 0;
        if (fields >> name >> active && !name.starts_with("#")) {
            objects[name] += active;
        }
    }
    return objects;
}

// The caches that have more objects in use than before.
std::string growth(const Memory &before, const Memory &after)
{
    std::string grown;
    for (const auto &[cache, count] : after.objects) {
        const auto was = before.objects.find(cache);
        if (const long more = count - (was == before.objects.end() ? 0 : was->second); more > 0) {
            grown += " " + cache + " +" + std::to_string(more);
        }
    }
    return grown;
}

long meminfo(const std::string &field)
{
    std::istringstream lines(readFile("/proc/meminfo").text());
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with(field + ":")) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    throw std::runtime_error("no " + field + " in /proc/meminfo");
}

// The rig's own records are let go first, as they grow in the kernel's memory too.
Memory memoryNow(Board &board)
{
    board.clearLog();
    board.forgetTraffic();
    for (const auto &cache : std::filesystem::directory_iterator("/sys/kernel/slab")) {
        if (!cache.is_symlink()) {
            std::ofstream(cache.path() / "shrink") << "1";
        }
    }
    return {meminfo("MemFree"), meminfo("Slab"), meminfo("VmallocUsed"), Board::resources(), objectsByCache()};
}

TEST_F(Day, LeavesMemoryAsItWas)
{
    demo::fit(board);
    board.load();
    sleep(kSettling);
    const Memory settled = memoryNow(board);

    const Duration step = takesAll() ? 1h : 2min;
    const Duration span = takesAll() ? 24h : 4min;
    for (Duration passed = step; passed <= span; passed += step) {
        sleep(step);
        const Memory now = memoryNow(board);
        const std::string when = "after " + std::to_string(passed / 1min) + " min";
        std::cout << when << ": free " << now.freeKiB << " KiB, slab " << now.slabKiB << " KiB, vmalloc "
                  << now.vmallocKiB << " KiB, grown:" << growth(settled, now) << "\n";
        EXPECT_EQ(now.handles, settled.handles) << when;
        EXPECT_EQ(now.vmallocKiB, settled.vmallocKiB) << when;
    }
    std::cout << "settled: slab " << settled.slabKiB << " KiB, vmalloc " << settled.vmallocKiB << " KiB\n";
}

}  // namespace
