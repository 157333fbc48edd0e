// What the sweeps share: a fixed stream of hostile values, and the default board of `make run`.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "tests/demo/demo.h"
#include "tests/rig/rig.h"

namespace sweep {

using rig::u32;
using rig::u64;
using rig::u8;

// ZEL_SWEEP=all, which the runner hands to the board, asks each sweep for its whole length instead of a share.
inline bool takesAll()
{
    const char *sweep = std::getenv("ZEL_SWEEP");
    return sweep != nullptr && std::string_view(sweep) == "all";
}

// Each sweep runs from a fixed seed, so that a fault that it finds is found again.
class Hostile {
public:
    explicit Hostile(u32 seed) : engine(seed) {}

    u32 below(u32 bound) { return bound == 0 ? 0 : std::uniform_int_distribution<u32>(0, bound - 1)(engine); }
    bool chance(u32 percent) { return below(100) < percent; }
    u32 any() { return static_cast<u32>(engine()); }
    u8 byte() { return static_cast<u8>(engine()); }

    template <typename T, size_t N>
    const T &oneOf(const T (&choices)[N])
    {
        return choices[below(N)];
    }

    // A number of the kinds that find faults: a limit, one off it, a small count or index, or any.
    u32 number()
    {
        static constexpr u32 kLimits[] = {0,      1,          2,          3,          0x7F,       0x80,
                                          0xFF,   0x100,      0xFFFF,     0x10000,    0x7FFFFFFF, 0x80000000,
                                          0xFFFF, 0xFFFFFFFE, 0xFFFFFFFF, 0xFFFFFFF0, 4095,       4096};
        switch (below(4)) {
        case 0:
            return oneOf(kLimits);
        case 1:
            return below(32);
        default:
            return any();
        }
    }

    // Bytes with the same mix, mostly in whole words.
    void fill(std::span<u8> bytes)
    {
        const bool asWords = chance(80);
        for (size_t at = 0; at < bytes.size(); at += 4) {
            const u32 word = asWords ? number() : any();
            std::memcpy(bytes.data() + at, &word, std::min<size_t>(4, bytes.size() - at));
        }
    }

    std::mt19937 &random() { return engine; }

private:
    std::mt19937 engine;
};

// One run of a sweep: its seed, and how many calls or loads it makes.
struct Sweep {
    u32 seed;
    u32 length;
};

inline std::string nameOf(const testing::TestParamInfo<Sweep> &info)
{
    return "Seed" + std::to_string(info.param.seed);
}

// The long share of a sweep, for ZEL_SWEEP=all: that many runs of this length, from seed 100 on. Empty otherwise.
inline std::vector<Sweep> longShare(u32 runs, u32 length)
{
    std::vector<Sweep> sweeps;
    for (u32 seed = 100; takesAll() && seed < 100 + runs; ++seed) {
        sweeps.push_back({seed, length});
    }
    return sweeps;
}

// The board of `make run`, with every class that can run together, as tests/demo/ fits it.
inline void fitDefaultBoard(rig::Board &board)
{
    for (const demo::Fitting::SetUp setUp : demo::Fitting::all()) {
        setUp(board);
    }
}

}  // namespace sweep
