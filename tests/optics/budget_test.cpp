// The power budget.
#include <zel/pcm.h>

#include <random>

#include "tests/rig/rig.h"

using namespace rig;

namespace {

// Shares out a budget of 100 among clients 0 to 2 through the zelPcm device. A client has to
// register before it may allocate, free or change its share. The random test keeps its own account
// in shares and predicts each result from it, so a grant too many or power lost on the way shows
// up at a later step.
constexpr u32 kRegister = 0xC0045000, kAlloc = 0xC0045001, kFree = 0xC0045002, kRealloc = 0xC0045003;

class Budget : public BoardTest {
protected:
    void SetUp() override
    {
        board.configure(zel::ModuleId::Pcm, ZEL_PcmCfg{.totalPower = 100});
        board.load();
    }
};

TEST_F(Budget, ServesOnlyRegisteredClients)
{
    const Device pcm("zelPcm");
    for (const u32 command : {kAlloc, kFree, kRealloc})
        EXPECT_EQ(pcm.send(command, PcmParam{0, 1}), -1);
    EXPECT_EQ(board.logCount("module 0 have no init!"), 3u);
    // Client 3 is one past the last.
    for (const u32 command : {kRegister, kAlloc, kFree, kRealloc}) {
        EXPECT_EQ(pcm.send(command, PcmParam{3, 1}), -1);
        EXPECT_EQ(pcm.ioctl(command, kWildPointer), -1);
    }
    EXPECT_EQ(pcm.send(kRegister, PcmParam{1}), 0);
    EXPECT_EQ(pcm.send(kRegister, PcmParam{1}), 0);
    EXPECT_TRUE(board.logged("module 1 have been init!"));
    EXPECT_EQ(pcm.ioctl(0xC0045004), 0);
}

TEST_F(Budget, NeverGrantsMoreThanItHasAndLosesNothing)
{
    const Device pcm("zelPcm");
    for (const u32 client : {0, 1, 2})
        pcm.send(kRegister, PcmParam{client});

    // The fixed seed repeats the same steps in every run.
    std::minstd_rand random(1);
    std::array<u32, 3> shares{};
    for (int step = 0; step < 300; ++step) {
        const u32 client = random() % 3;
        const u32 command = kAlloc + random() % 3;
        const u32 left = 100 - shares[0] - shares[1] - shares[2];
        // A change counts the client's own share as free: with shares 30, 20 and 0, client 0 may
        // go up to 50 + 30 = 80, but a new allocation only to 50.
        const u32 limit = command == kRealloc ? left + shares[client] : left;
        // Exactly the limit, one more, a value that would wrap if added to a sum, and a small one.
        const u32 power = std::array<u32, 4>{limit, limit + 1, ~0U, u32(random() % 50)}[random() % 4];

        const bool granted = command == kFree || power <= limit;
        ASSERT_EQ(pcm.send(command, PcmParam{client, power}), granted ? 0 : -1) << step;
        if (granted)
            shares[client] = command == kFree ? 0 : power;
    }
}

}  // namespace
