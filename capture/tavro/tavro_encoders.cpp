// The MS7024 and GM7122 composite encoders, which some boards carry in place of the transmitter.
#include "capture/tavro/tavro_sequence.h"

namespace zel::tavro {
namespace {

struct Row {
    u8 reg;
    u8 pal;
    u8 ntsc;
};

template <size_t Count>
constexpr std::array<Step, Count> stepsOf(const Row (&rows)[Count], u8 Row::*standard)
{
    std::array<Step, Count> steps{};
    for (u32 i = 0; i < Count; ++i)
        steps[i] = {rows[i].reg, rows[i].*standard};
    return steps;
}

constexpr u8 kPlaceholder = 0x00;
constexpr Row kMs7024Setup[] = {
#include "capture/tavro/data/ms7024_setup.inc"
};
static_assert(std::size(kMs7024Setup) == 119);
constexpr auto p_ms7024_1 = stepsOf(kMs7024Setup, &Row::pal);
constexpr auto n_ms7024_1 = stepsOf(kMs7024Setup, &Row::ntsc);

// It follows the set-up of either standard.
constexpr u32 kMs7024SetupMs = 10;
constexpr Step kMs7024Start[] = {
    {0x20, 0x59, 10}, {0x20, 0x56}, {0x20, 0x50, 10}, {0x20, 0x59, 100}, {0x05, 0x07}, {0x06, 0x0F},
};

constexpr Row kGm7122Setup[] = {
    {0x28, 0x21, 0x21}, {0x29, 0x1D, 0x1D}, {0x3A, 0x13, 0x13}, {0x5A, 0x01, 0x00}, {0x5B, 0x6A, 0x6D},
    {0x5C, 0x9F, 0x9F}, {0x5D, 0x12, 0x0E}, {0x5E, 0x1F, 0x1C}, {0x61, 0x06, 0x01}, {0x62, 0x3B, 0x3B},
    {0x63, 0xCB, 0x1F}, {0x64, 0x8A, 0x7C}, {0x65, 0x09, 0xF0}, {0x66, 0x2A, 0x21}, {0x6B, 0x00, 0x00},
    {0x6C, 0xF5, 0xF5}, {0x6D, 0xB1, 0xB1},
};
constexpr auto p_gm7122 = stepsOf(kGm7122Setup, &Row::pal);
constexpr auto n_gm7122 = stepsOf(kGm7122Setup, &Row::ntsc);

}  // namespace

bool programMs7024(bool pal)
{
    ZEL_INFO("%s", pal ? "MS7024 setVideoMode mode =P !" : "MS7024 setVideoMode mode =N !");
    const bool setUp = run(pal ? p_ms7024_1 : n_ms7024_1);
    JOQ_msleep(kMs7024SetupMs);
    return run(kMs7024Start) && setUp;
}

bool programGm7122(bool pal)
{
    ZEL_INFO("%s", pal ? "GM7122   P !" : "GM7122   N !");
    return run(pal ? p_gm7122 : n_gm7122);
}

}  // namespace zel::tavro
