// The driver as a whole, on the default board: its size, its load and unload, and what it costs while idle.
#include <elf.h>

#include <algorithm>
#include <sstream>

#include "tests/bench/bench.h"
#include "tests/demo/demo.h"

namespace rig {
namespace {

using Module = BoardTest;

constexpr Duration kIdle = 600s;

// Of the board's processor, while the driver and the models do what they do unasked. /proc/uptime counts in 10 ms.
Duration busyTime(Duration span)
{
    const auto read = [] {
        double up = 0;
        double idle = 0;
        std::istringstream(readProc("/proc/uptime")) >> up >> idle;
        return std::chrono::duration<double>(up - idle);
    };
    const auto before = read();
    sleep(span);
    return std::chrono::duration_cast<Duration>(read() - before);
}

// Code and data: every section of the file that is marked to be allocated. That counts the init sections, which the
// kernel frees after the load, and the module's information and symbol versions, which it never allocates.
u64 allocatedSections(const std::string &path)
{
    const Bytes image = readFile(path);
    const auto header = image.slice(0, sizeof(Elf32_Ehdr)).as<Elf32_Ehdr>();
    u64 size = 0;
    for (u32 index = 0; index < header.e_shnum; ++index) {
        const auto section =
            image.slice(header.e_shoff + index * sizeof(Elf32_Shdr), sizeof(Elf32_Shdr)).as<Elf32_Shdr>();
        size += (section.sh_flags & SHF_ALLOC) != 0 ? section.sh_size : 0;
    }
    return size;
}

// What lsmod shows, the module's size in /proc/modules: what the kernel holds for the module once its init is freed,
// which is its code and data and, with the kernel's symbol table, a copy of the names of the module's symbols.
u64 sizeAsLoaded(const std::string &name)
{
    std::istringstream modules(readProc("/proc/modules"));
    for (std::string line; std::getline(modules, line);) {
        std::istringstream fields(line);
        std::string module;
        u64 size = 0;
        if (fields >> module >> size && module == name) {
            return size;
        }
    }
    throw std::runtime_error(name + " is not loaded");
}

TEST_F(Module, SizeLoadAndUnload)
{
    expectAtMost("zel.ko: code and data", allocatedSections("/lib/modules/zel.ko"), "bytes", 1 << 20);

    demo::fit(board);
    const Duration modelsAlone = busyTime(kIdle);
    const Time beforeLoad = now();
    board.load();
    report("zel.ko: load on the default board", (now() - beforeLoad) / 1us, "us");
    report("zel.ko: as loaded, by lsmod", sizeAsLoaded("zel"), "bytes");

    // A nanosecond is an instruction. The models' answers to the driver are in it, as a chip's time would be.
    const Duration withDriver = busyTime(kIdle);
    report("zel.ko: idle on the default board", (withDriver - modelsAlone) / 1ns / (kIdle / 1s), "instructions/s");

    // At other moments the driver's threads are elsewhere in their rounds.
    Duration longest = 0s;
    for (const Duration idle : {0ms, 130ms, 1100ms, 3700ms}) {
        if (idle != 0ms) {
            board.load();
        }
        sleep(idle);
        const Time beforeUnload = now();
        board.unload();
        longest = std::max(longest, now() - beforeUnload);
    }
    expectAtMost("zel.ko: unload on the default board, the longest of 4", longest / 1us, "us", 1000000);
}

}  // namespace
}  // namespace rig
