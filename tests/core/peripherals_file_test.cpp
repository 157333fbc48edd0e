// peripherals.bin: its sections, the entries with attached lists, and files that are damaged.
#include "tests/core/cfg_fixture.h"

using namespace rig;

namespace {

constexpr u32 kMotor = 41, kKey = 45, kTouchpanel = 47, kDispPower = 60, kFlash = 68;
constexpr u32 kWild = 0xDEADBEEF;  // in a word that is a pointer in memory

const Bytes kMotorCommon = noise(104, 90);

// What follows a motor's settings.
Bytes motorTail(u32 chipCount = 0, const Bytes &chips = {})
{
    return kMotorCommon + le32(chipCount) + chips + noise(32);
}

Bytes motorSettings(u32 type, u8 hasExFocus)
{
    return noise(368).put(0, le32(type)).put(328, Bytes{hasExFocus}).put(344, le32(kWild));
}

Bytes keyEntry(u32 type, u32 valueCount) { return noise(1336).put(0, le32(type)).put(28, words({valueCount, kWild})); }

Bytes dispPowerEntry(u32 type, u32 levelCount)
{
    return noise(100).put(0, words({9, type})).put(52, words({kWild, levelCount}));
}

// Every kind of list but those of the other motor types.
std::map<u32, Section> sectionsWithLists()
{
    const Bytes chips = words({1, 0}) + noise(44) + words({255, 0, 0});
    return {
        {18, {2, noise(40), 40}},
        {kMotor, {1, motorSettings(1, 1) + noise(368) + motorTail(2, chips), 508}},
        {kKey, {1, keyEntry(6, 2) + noise(8), 1336}},
        {kTouchpanel, {2, le32(3) + ascii("pad") + noise(216) + le32(0) + noise(220), 440}},
        {kDispPower, {1, dispPowerEntry(2, 3) + noise(12), 100}},
        {kFlash, {1, noise(136), 136}},
    };
}

Bytes motorWithTwoTables(u32 points)
{
    return words({4, points}) + noise(364, 2) + le32(points) + noise(364, 3) + noise(356) + motorTail();
}

class PeripheralsFile : public CfgTest {
protected:
    void SetUp() override { loadWith(Bytes()); }

    Bytes loaded(u32 id, const Section &section)
    {
        EXPECT_EQ(refill(peripheralsFile({{id, section}})), 0);
        return record(id);
    }

    Bytes loadedMotor(const Bytes &entry) { return loaded(kMotor, {1, entry, 508}); }

    static Bytes target(const Bytes &entry, size_t pointerOffset, size_t length)
    {
        return peek(entry.as<Address>(pointerOffset), length);
    }

    // Gives the parser each beginning of the file, and compares its verdicts with where the sections end.
    void cutEverywhere(const std::map<u32, Section> &sections)
    {
        const Bytes file = peripheralsFile(sections);
        std::vector<bool> isAccepted(file.size() + 8);
        for (u32 id = 0, end = 0; end <= file.size(); ++id) {
            std::fill_n(isAccepted.begin() + end, 8, true);
            end += 8 + (sections.contains(id) ? sections.at(id).entries.size() : 0);
        }

        // Each cut lies at the very end of the allocation, where KASAN sees a read of one byte too many.
        const Address end = kernelCopy(file) + file.size();
        const Address store = kernelCopy(Bytes(2048));
        const Address user = kernelCopy(Bytes(36).put(0, le32(store)));
        const Address parse = board.address("ZEL_binPeripheralsCallBack");
        const Address release = board.address("ZEL_binPeripheralsExit");
        for (u32 length = 0; length <= file.size(); ++length) {
            const Address start = end - std::max(length, 1u);
            poke(start, ByteView(file).first(end - start));
            const std::array<u32, 2> buffer{start, length};
            const int result = board.callAt(parse, in(buffer), user);
            board.callAt(release, store);
            ASSERT_EQ(result, isAccepted[length] ? 0 : -1) << "cut at " << length;
            if (result != 0) {
                ASSERT_TRUE(board.logged(" > " + std::to_string(length) + "\n"));
                board.clearLog();
            }
        }
    }
};

TEST_F(PeripheralsFile, SectionsWithoutEntriesStayAbsentAndTheFileEndsAtTheLastIdentifier)
{
    const Bytes file = peripheralsFile({{5, {~0u, {}, 0}}, {18, {3, noise(60), 60}}, {127, {0, {}, 0}}});
    EXPECT_EQ(refill(file + noise(64)), 0);
    for (u32 id = 0; id < 128; ++id)
        EXPECT_EQ(record(id), id == 18 ? noise(60) : Bytes()) << id;
}

TEST_F(PeripheralsFile, AWrongTrailerDropsItsSectionAndKeepsTheEarlierOnes)
{
    auto sections = sectionsWithLists();
    sections[kKey].trailer = 1344;  // its length in the file, not in memory
    EXPECT_EQ(refill(peripheralsFile(sections)), -1);
    EXPECT_TRUE(board.logged("The headerfile's version maybe different! i = 45, cfgSize = 1336, aCfgSize = 1344"));
    EXPECT_EQ(record(18), noise(40));
    EXPECT_EQ(target(record(kMotor), 344, 368), noise(368));
    EXPECT_EQ(record(kKey), Bytes());
    EXPECT_EQ(record(kFlash), Bytes());

    EXPECT_EQ(refill(peripheralsFile({{5, {3, {}, 4}}})), -1);
    EXPECT_TRUE(board.logged("i = 5, cfgSize = 0, aCfgSize = 4"));
}

TEST_F(PeripheralsFile, MotorSettingsLoadAsTheyAreButForTheExtendedFocusBlock)
{
    for (const Bytes &settings : {motorSettings(1, 0), motorSettings(1, 2), motorSettings(3, 1)})
        EXPECT_EQ(loadedMotor(settings + motorTail()), settings + kMotorCommon + Bytes(36));

    Bytes motor = loadedMotor(motorSettings(1, 1) + noise(368, 2) + motorTail());
    EXPECT_EQ(target(motor, 344, 368), noise(368, 2));
    EXPECT_EQ(motor.put(344, le32(kWild)), motorSettings(1, 1) + kMotorCommon + Bytes(36));
}

TEST_F(PeripheralsFile, MotorTablesGetBlocksOfTheirOwn)
{
    for (const u32 points : {0, 1, 2}) {
        const Bytes motor = loadedMotor(motorWithTwoTables(points));
        EXPECT_EQ(target(motor, 4, 364), noise(364, 2));
        EXPECT_EQ(target(motor, 8, 364), noise(364, 3));
        EXPECT_EQ(motor.slice(12), Bytes(356) + kMotorCommon + Bytes(36));
        EXPECT_EQ(board.logCount("pFocusCfg pointCnt = 2 > 1.") + board.logCount("pPtzCfg pointCnt = 2 > 1."),
                  points == 2 ? 2u : 0u);
    }

    Bytes motor = loadedMotor(words({5, 77, 3}) + noise(3 * 364, 2) + noise(356) + motorTail());
    EXPECT_EQ(target(motor, 8, 3 * 364), noise(3 * 364, 2));
    const Bytes withoutTables = words({5, 77, 0}) + Bytes(356) + kMotorCommon + Bytes(36);
    EXPECT_EQ(motor.put(8, le32(0)), withoutTables);
    EXPECT_EQ(loadedMotor(words({5, 77, 0}) + noise(356) + motorTail()), withoutTables);
}

TEST_F(PeripheralsFile, MotorChipsBecomeAListWithAnEndMark)
{
    const std::pair<u32, size_t> chips[] = {{1, 44}, {2, 80}, {255, 4}, {3, 0}, {4, 80}, {5, 40}, {6, 80}, {7, 40}};
    Bytes entries;
    for (const auto &[type, size] : chips)
        entries += words({type, kWild}) + noise(size, type);

    const Bytes list = target(loadedMotor(motorSettings(0, 0) + motorTail(8, entries)), 472, 9 * 8);
    for (size_t offset = 0; const auto &[type, size] : chips) {
        SCOPED_TRACE(type);
        EXPECT_EQ(list.as<u32>(offset), type);
        if (type == 3 || type == 255)
            EXPECT_EQ(list.as<Address>(offset + 4), 0u);
        else
            EXPECT_EQ(target(list, offset + 4, size), noise(size, type));
        offset += 8;
    }
    EXPECT_EQ(list.slice(8 * 8), words({255, 0}));
}

TEST_F(PeripheralsFile, OnlyTouchKeysAndLevelledBacklightsAreFollowedByLists)
{
    const Bytes plainKeys = keyEntry(6, 0) + keyEntry(1, 3);
    const Bytes keys = loaded(kKey, {3, keyEntry(6, 3) + words({10, 20, 30}) + plainKeys, 3 * 1336});
    EXPECT_EQ(target(keys, 32, 12), words({10, 20, 30}));
    EXPECT_EQ(keys.slice(1336), plainKeys);

    const Bytes plainPowers = dispPowerEntry(2, 0) + dispPowerEntry(1, 2);
    const Bytes powers = loaded(kDispPower, {3, plainPowers + dispPowerEntry(2, 2) + words({5, 6}), 300});
    EXPECT_EQ(powers.slice(0, 200), plainPowers);
    EXPECT_EQ(target(powers, 252, 8), words({5, 6}));
    EXPECT_EQ(board.logCount(", channel = 9, bpType = "), 3u);
    EXPECT_TRUE(board.logged("[zel] index = 2, channel = 9, bpType = 2, blLevels = 0x"));
    EXPECT_TRUE(board.logged(", blCount = 2. CpyOffset = 0x318\n"));
}

TEST_F(PeripheralsFile, NamesAreLoadedOrNullAndNeverAnAddressFromTheFile)
{
    const Bytes named = le32(6) + ascii("ft5x0x") + noise(216, 2);
    const Bytes unnamed = words({0, kWild}) + noise(216, 3);
    const Bytes panels = loaded(kTouchpanel, {2, named + unnamed, 440});
    EXPECT_EQ(peekText(panels.as<Address>()), "ft5x0x");
    EXPECT_EQ(panels.slice(4), noise(216, 2) + le32(0) + noise(216, 3));

    EXPECT_EQ(loaded(kFlash, {2, noise(272), 272}), noise(272).put(60, le32(0)).put(196, le32(0)));
}

TEST_F(PeripheralsFile, AbsurdCountsAreRefusedBeforeAnythingIsAllocatedForThem)
{
    // Several of these make a length that is 0 or small in 32 bits.
    const Bytes more(4096);
    const std::tuple<u32, Section, const char *> cases[] = {
        {0, {~0u, more, 0}, "ZEL_binPeripheralsLoad"},
        {89, {0x40000001, noise(4), 4}, "ZEL_binPeripheralsLoad"},
        {kMotor, {1, words({5, 0, 0x40000000}) + more, 508}, "ZEL_binMotorLoad"},
        {kMotor, {1, motorSettings(0, 0) + motorTail(0x20000000), 508}, "ZEL_binMotorLoad"},
        {kMotor, {1, motorSettings(0, 0) + motorTail(~0u), 508}, "ZEL_binMotorLoad"},
        {kKey, {1, keyEntry(6, 0x40000000), 1336}, "ZEL_binKeyLoad"},
        {kTouchpanel, {1, le32(~0u) + more, 220}, "ZEL_binTouchpanelLoad"},
        {kDispPower, {1, dispPowerEntry(2, 0x40000001) + le32(1), 100}, "ZEL_binDispPowerLoad"},
    };
    for (const auto &[id, section, step] : cases) {
        SCOPED_TRACE(step);
        const Bytes file = peripheralsFile({{id, section}});
        EXPECT_EQ(refill(file), -1);
        EXPECT_TRUE(board.logged(std::string("(") + step + "|"));
        EXPECT_TRUE(board.logged("offset = 4294967295 > " + std::to_string(file.size())));
        EXPECT_EQ(record(id), Bytes());
    }

    const Bytes motor = motorSettings(0, 0) + motorTail();
    EXPECT_EQ(refill(peripheralsFile({{kMotor, {2, motor + motor, 1016}}})), -1);
    EXPECT_EQ(record(kMotor), Bytes());
}

TEST_F(PeripheralsFile, CutAtAnyLengthItEndsAtASectionOrIsRefused) { cutEverywhere(sectionsWithLists()); }

TEST_F(PeripheralsFile, MotorTablesCutAtAnyLengthAreRefused)
{
    cutEverywhere({{kMotor, {1, motorWithTwoTables(1), 508}}});
    cutEverywhere({{kMotor, {1, words({5, 0, 2}) + noise(2 * 364 + 356) + motorTail(), 508}}});
}

TEST_F(PeripheralsFile, EveryFailedAllocationFailsTheLoadAndLeavesNothing)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    const Bytes file = peripheralsFile(sectionsWithLists());
    ASSERT_EQ(refill(file), 0);

    for (u32 nth = 1;; ++nth) {
        board.callInternal("ZEL_cfgDeinit");
        board.failAllocation(nth);
        const int result = board.callInternal("ZEL_cfgInit");
        const bool failed = board.allocationFailed();
        board.failAllocation(0);
        ASSERT_TRUE(failed);
        // The first allocation after this file's is for the sensors, without which the load goes on.
        const bool pastTheFile = board.logged("alloc pSenDrvInfo failed!");
        ASSERT_EQ(result, pastTheFile ? 0 : -1) << "allocation " << nth;
        if (pastTheFile)
            break;
    }
    for (const char *line : {"failed! i = 18, cfgSize = 40.", "ZEL_ExFocusCfg failed! ", "ZEL_chipCfg failed! ",
                             "ZEL_Bd6735Cfg failed! ", "namesize failed! ", "failed!\n"})
        EXPECT_TRUE(board.logged(std::string("JOQ_memCalloc ") + line));
}

}  // namespace
