// The module walk. Each module's own tests show that its row starts and stops it.
#include <zel/platform.h>

#include "tests/core/cfg_fixture.h"

using namespace rig;

namespace {

class Walk : public CfgTest {
protected:
    testing::AssertionResult loggedInOrder(std::initializer_list<std::string_view> texts)
    {
        const std::string log = board.log();
        size_t position = 0;
        for (const std::string_view text : texts) {
            position = log.find(text, position);
            if (position == std::string::npos)
                return testing::AssertionFailure() << "missing or out of order: " << text;
        }
        return testing::AssertionSuccess();
    }
};

Section zeros(u32 size) { return {1, Bytes(size), size}; }

TEST_F(Walk, VisitsPresentRecordsUpwardsAtLoadAndDownwardsAtUnload)
{
    // 10 logs only at unload, 25 never; 63 and 127 have no row; 41 and 101 have one only at load.
    loadWith(peripheralsFile(
        {{10, zeros(152)}, {25, zeros(576)}, {41, zeros(508)}, {63, zeros(16)}, {101, zeros(84)}, {127, zeros(128)}}));
    EXPECT_TRUE(loggedInOrder({"ZEL_subModuleInit....12345..", "moduleId 63 too", "moduleId 127 too", "Initial OK"}));
    EXPECT_EQ(board.logCount("too large !"), 2u);
    EXPECT_EQ(board.logCount("ZEL_MODULE_"), 0u);

    board.clearLog();
    board.unload();
    EXPECT_TRUE(loggedInOrder({"moduleId 127 too", "moduleId 101 too", "moduleId 63 too", "moduleId 41 too",
                               "[zel] ZEL_MODULE_AF_LENS\n", "Exit OK"}));
    EXPECT_EQ(board.logCount("too large !"), 4u);
    EXPECT_EQ(board.logCount("ZEL_MODULE_"), 1u);
}

TEST_F(Walk, AFailingModuleFailsTheResultButStopsNoOther)
{
    ZEL_PlatformCfg buses{};
    buses.spi[0].params.busId = 99;
    loadWith(peripheralsFile({{0, {1, bytesOf(buses), 8000}}, {63, zeros(16)}}));
    EXPECT_TRUE(loggedInOrder({"Fail to init spiBus99", "moduleId 63 too large !", "ZEL Driver Initial Failed !"}));
}

TEST_F(Walk, StartsWhatADamagedFileHeldBeforeTheDamage)
{
    loadWith(peripheralsFile({{10, zeros(152)}, {63, {1, Bytes(16), 17}}}));
    board.unload();
    EXPECT_TRUE(loggedInOrder({"Device not found !", "[zel] ZEL_MODULE_AF_LENS\n"}));
    EXPECT_FALSE(board.logged("moduleId 63"));
}

}  // namespace
