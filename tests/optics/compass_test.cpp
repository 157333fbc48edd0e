// The compass class and its two chips.
#include <zel/compass.h>

#include "tests/chips/magnetometers.h"
#include "tests/sweep/not_started.h"

namespace rig {
namespace {

// Chip ids 0 and 2 open in these tests; the id 1 between them is used further down as one that
// does not.
constexpr u32 kBus = 7, kRead = 0xC0044300, kAk = 0, kIst = 2, kNoPin = 0xffff;
constexpr const char *kProcFile = "/proc/joq_root/zelCompass/compass";

ZEL_CompassCfg entry(u32 port, u32 chip, u32 address, u32 resetPin = kNoPin)
{
    return {.portId = port, .compassId = chip, .bus = kBus, .address = address, .mode = 0x06, .rstGpio = resetPin};
}

// The port takes the first four bytes, low byte first, and the other twelve hold ee, so a
// comparison shows exactly which bytes a read wrote.
Bytes request(u32 port) { return Bytes(16, 0xee).put(0, le32(port)); }

using Compass = BoardTest;

TEST_F(Compass, StartsEachChipAndReadsItsAxes)
{
    auto &ak = board.attach<Ak09915c>(kBus, 0x0c, 193);
    auto &ist = board.attach<Ist8308>(kBus, 0x0e, 194);
    // The first entry has 0x2000 set above its pin number; the reset is still seen on pin 193.
    board.configure(zel::ModuleId::Compass, {entry(0, kAk, 0x0c, 0x2000 | 193), entry(1, kIst, 0x0e, 194)});
    board.load();
    EXPECT_EQ(ak.port().writes(), frames("31 00 | 31 46"));
    EXPECT_EQ(ist.port().writes(), frames("30 60 | 31 06 | 34 01 | 41 2d"));
    EXPECT_TRUE(near(ak.port().transfers().at(0).time - board.pin(193).history().back().time, 200ms));

    // The axes are signed and come low byte first: 34 12 is 0x1234 or 4660, fe ff is -2 and 00 80
    // is -32768, as the log shows them further down.
    ak.sense(hex("34 12 fe ff 00 80"));
    ist.sense(hex("01 02 03 04 05 86"));
    ak.port().clear();
    ist.port().clear();
    const Device compass("zelCompass");
    // The six axis bytes land unconverted at offset 4, and bytes 10 to 15 keep their ee.
    EXPECT_EQ(compass.query(kRead, request(0)), request(0).put(4, hex("34 12 fe ff 00 80")));
    EXPECT_EQ(compass.query(kRead, request(1)), request(1).put(4, hex("01 02 03 04 05 86")));
    // More is read than is handed on: eight bytes from the first chip and seven from the second,
    // of which six reach the caller.
    EXPECT_EQ(ak.port().trace(), "w 10 r 00 | w 11 r 34 12 fe ff 00 80 00 00");
    EXPECT_EQ(ist.port().trace(), "w 11 r 01 02 03 04 05 86 00");
    EXPECT_EQ(readProc(kProcFile), "");
    EXPECT_TRUE(board.logged("compassData 4660, -2, -32768"));

    ist.port().failNext();
    Bytes failed = request(1);
    EXPECT_EQ(compass.ioctl(kRead, failed.data()), -1);
    // After a failed transfer the caller's buffer is as it was, with no half-read axes in it.
    EXPECT_EQ(failed, request(1));
    EXPECT_EQ(compass.send(kRead, request(2)), -1);
    EXPECT_EQ(compass.ioctl(kRead, kWildPointer), -1);
    EXPECT_EQ(compass.send(kRead + 1, request(0)), -1);
}

TEST_F(Compass, TakesAnAk09915cWhenEitherIdByteMatches)
{
    // The first chip matches by its first byte, 48, the second by its second byte, 10, and the
    // third by neither.
    const char *ids[] = {"48 05", "12 10", "12 05"};
    for (u32 i = 0; i < 3; ++i)
        board.attach<Ak09915c>(kBus, 0x0c + i).regs.put(0, hex(ids[i]));
    board.configure(zel::ModuleId::Compass, {entry(0, kAk, 0x0c), entry(1, kAk, 0x0d), entry(2, kAk, 0x0e, 193)});
    board.load();
    const Device compass("zelCompass");
    EXPECT_EQ(compass.send(kRead, request(0)), 0);
    EXPECT_EQ(compass.send(kRead, request(1)), 0);
    EXPECT_EQ(compass.send(kRead, request(2)), -1);
    // A refused chip must give its reset pin back.
    EXPECT_FALSE(board.pin(193).isClaimed());
}

TEST_F(Compass, CountsPortsThatDidNotOpenButReadsOnlyTheOthers)
{
    auto &ak = board.attach<Ak09915c>(kBus, 0x0c);
    board.attach<Ist8308>(kBus, 0x0e);
    // This failure is spent on one claim: entry 2 loses pin 194, and entry 3 then gets the same
    // pin.
    board.pin(194).failClaim();
    board.configure(zel::ModuleId::Compass, {entry(0, kIst, 0x0f, 193), entry(1, 1, 0x0c), entry(2, kAk, 0x0c, 194),
                                             entry(3, kIst, 0x0e, 194), entry(4, kAk, 0x0c)});
    board.load();
    EXPECT_FALSE(board.pin(193).isClaimed());

    const Device compass("zelCompass");
    // Entry 4 is sound, yet the fifth entry is not opened, so its port fails and its chip sees no
    // transfer.
    for (u32 port = 0; port <= 4; ++port)
        EXPECT_EQ(compass.send(kRead, request(port)), port == 3 ? 0 : -1) << port;
    EXPECT_EQ(board.logCount("portId:"), 1u);
    EXPECT_EQ(ak.port().count(), 0u);
    EXPECT_ANY_THROW(readProc(kProcFile));
}

TEST_F(Compass, EndsTheListAtAnEntryThatIsOutOfPlace)
{
    auto &ak = board.attach<Ak09915c>(kBus, 0x0c);
    // An entry's port must equal its place in the list. Port 1 in place 0 ends the list at once,
    // so the good entry for port 0 behind it is not reached.
    board.configure(zel::ModuleId::Compass, {entry(1, kAk, 0x0c), entry(0, kAk, 0x0c)});
    board.load();
    EXPECT_EQ(Device("zelCompass").send(kRead, request(0)), -1);
    EXPECT_ANY_THROW(readProc(kProcFile));
    EXPECT_TRUE(board.logged("COMPASS procOpRead error"));
    EXPECT_EQ(ak.port().count(), 0u);
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    NotStarted{"CompassesWithoutTheirChips",
               [](Board &board) {
                   board.configure(zel::ModuleId::Compass,
                                   {ZEL_CompassCfg{0, ZEL_COMPASS_AK09915C, 7, 0x0c, 0x02, 0, kNoPin},
                                    ZEL_CompassCfg{1, ZEL_COMPASS_IST8308, 7, 0x0e, 0x02, 0, kNoPin}});
               },
               {"zelCompass"}},
};

INSTANTIATE_TEST_SUITE_P(Optics, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
}  // namespace rig
