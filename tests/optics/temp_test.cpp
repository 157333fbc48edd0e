// The temperature class and its sensors.
#include <zel/temp.h>

#include "tests/chips/thermometers.h"
#include "tests/mcu/mcu_fixture.h"

namespace rig {
namespace {

// The commands differ only in their last byte. The value between kHumidity and kCount, 0xC0045402,
// is left out here because the last test expects it to be refused.
constexpr u32 kI2c = 6, kRead = 0xC0045400, kHumidity = 0xC0045401, kCount = 0xC0045403, kGetCfg = 0xC0045404;
constexpr u16 kTmp75 = 0, kMcu = 1, kTmp431 = 2, kTmp468 = 5;
constexpr const char *kProcFile = "/proc/joq_root/zelTemp/temperature";

using Reading = std::pair<s32, s32>;
// A sensor that can't be read is reported in the data: the request itself succeeds and the degrees
// are 65535.
constexpr Reading kFailed{65535, 0};

// The bus is fixed to kI2c, so a sensor on another bus needs its configuration written out. Fields
// that are not named here are zero.
ZEL_TempCfg entry(u32 port, u16 sensor, u32 address = 0, u32 channel = 0)
{
    return {.portId = port, .sensorId = sensor, .at = {kI2c, address, channel}};
}

// The port number goes in and the reading comes back in the same record.
Reading read(u32 port)
{
    const TempValue value = Device("zelTemp").query(kRead, TempValue{.portId = port});
    return {value.degrees, value.fraction};
}

// The text is kept apart from the pair because the two can differ in form: the TMP468 pair {-1,
// 5000} is printed as -0.5000.
struct Conversion {
    u16 counts;
    Reading reading;
    std::string text;
};

// Reads port 0, so the chip passed in must be the one configured there. The proc text is compared
// whole, and it is a single line even when three ports are configured.
void expectConversions(WordThermometer &chip, u8 reg, std::initializer_list<Conversion> cases)
{
    for (const auto &[counts, reading, text] : cases) {
        chip.set(reg, counts);
        EXPECT_EQ(read(0), reading);
        EXPECT_EQ(readProc(kProcFile), "temperature:" + text + "C\n");
    }
}

using Temp = McuTest;

TEST_F(Temp, ReadsTheEmulatorsOwnSensorBelowZero)
{
    board.configure(zel::ModuleId::Temp, ZEL_TempCfg{.sensorId = kTmp75, .at = {8, 0x48}});
    board.load();
    // Both parts carry the sign, so this is -12.5 degrees.
    EXPECT_EQ(read(0), Reading(-12, -500));
}

TEST_F(Temp, Tmp75GivesThousandthsWithTheReadingsSign)
{
    auto &chip = board.attach<Tmp75>(kI2c, 0x48);
    board.configure(zel::ModuleId::Temp, entry(0, kTmp75, 0x48));
    board.load();
    EXPECT_EQ(chip.port().writes(), frames("01 40"));
    // A degree is 256 counts: 0xe6e0 is -6432, which gives -25.125. For 0xff80, or -128, the
    // degrees are 0 and only the fraction can show the sign.
    expectConversions(chip, 0,
                      {{0x1980, {25, 500}, "25.500"}, {0xff80, {0, -500}, "-0.500"}, {0xe6e0, {-25, -125}, "-25.125"}});

    // The failure is armed again before each read, since it covers just the next transfer.
    chip.port().failNext();
    EXPECT_EQ(readProc(kProcFile), "temperature:65535.000C\n");
    chip.port().failNext();
    TempValue value{};
    EXPECT_EQ(board.call("TEMP_readTemperature", out(value)), 0);
    EXPECT_EQ(value.degrees, 65535);
}

TEST_F(Temp, Tmp468GivesTenThousandthsAboveTheDegreeBelow)
{
    auto &chip = board.attach<Tmp468>(kI2c, 0x48);
    // Register 0xfe must read 0x5449, as the trace of the first chip shows. This chip answers
    // 0x5448 and is not enabled.
    board.attach<Tmp468>(kI2c, 0x49).set(0xfe, 0x5448);
    board.attach<Tmp468>(kI2c, 0x4a);
    board.configure(zel::ModuleId::Temp,
                    {entry(0, kTmp468, 0x48, 8), entry(1, kTmp468, 0x49), entry(2, kTmp468, 0x4a, 9)});
    board.load();
    // Taken before any reading, so it holds only what loading sent. The write to 0x30 has to fall
    // between the two writes to 0xc4.
    EXPECT_EQ(chip.port().trace(), "w fe r 54 49 | w c4 eb 19 | w 30 ff 88 | w c4 5c a6");
    // A degree is 128 counts and the fraction counts upwards from the whole degree below: 0xff78
    // is -136, or -1.0625, given as -2 and 9375. The text shows the signed value instead, with
    // three digits when the fraction is zero and four otherwise.
    expectConversions(chip, 8,
                      {{0x1910, {50, 1250}, "50.1250"},
                       {0x1908, {50, 0}, "50.000"},
                       {0xff80, {-1, 0}, "-1.000"},
                       {0xffc0, {-1, 5000}, "-0.5000"},
                       {0xff78, {-2, 9375}, "-1.0625"}});
    EXPECT_EQ(read(1), kFailed);
    EXPECT_TRUE(board.logged("Fail to enable TMP468"));
    EXPECT_EQ(read(2), kFailed);
    EXPECT_TRUE(board.logged("channel error, too big"));
    chip.port().failNext();
    EXPECT_EQ(read(0), kFailed);
    EXPECT_TRUE(board.logged("Fail to read tmp468"));
}

TEST_F(Temp, ReadsBothChannelsOfATmp431AndTheMicrocontroller)
{
    auto &chip = board.attach<I2cRegisterModel>(kI2c, 0x4c);
    chip.regs.put(0, hex("00 59"));
    board.attach<I2cMcu>(kBus, I2cMcu::kAddress).answers[1] = hex("00 19");
    describe({onI2c(1)});
    board.configure(zel::ModuleId::Temp, {entry(0, kMcu), entry(1, kTmp431, 0x4c), entry(2, kTmp431, 0x4c, 1)});
    board.load();
    // Two entries share the chip, so it is set up twice.
    EXPECT_EQ(chip.port().writes(), frames("09 24 | 25 0f | 09 24 | 25 0f"));
    // Drops the set-up traffic so that the trace below shows the readings alone.
    chip.port().clear();
    EXPECT_EQ(read(0).first, 25);
    EXPECT_EQ(read(1), Reading(-64, 0));
    // Each channel has its own register, and the value is offset by 64: 0x59 is 89, which gives
    // 25, and 0x00 gives -64.
    EXPECT_EQ(read(2), Reading(25, 0));
    EXPECT_EQ(chip.port().trace(), "w 00 | r 00 | w 01 | r 59");
    chip.port().failNext();
    EXPECT_EQ(read(2), kFailed);
}

TEST_F(Temp, CountsEachPortOnceAndRefusesBadRequests)
{
    board.attach<Tmp75>(kI2c, 0x48).sense(7);
    ZEL_TempCfg first = entry(0, kTmp75, 0x49);
    first.reserved[0] = 1;
    // Nine entries yield three ports. Port 3 keeps its first entry, the TMP75, and the four TMP431
    // entries after it change nothing. Port 5 is not counted, and neither is port 2 in ninth
    // place.
    std::vector<ZEL_TempCfg> entries{first, entry(3, kTmp75, 0x48), entry(1, 8)};
    entries.insert(entries.end(), 4, entry(3, kTmp431, 0x48));
    entries.insert(entries.end(), {entry(5, 0), entry(2, kTmp75, 0x48)});
    board.configure(zel::ModuleId::Temp, entries);
    board.load();
    EXPECT_TRUE(board.logged("Can't find this TempId8"));
    // Ports up to 3 answer even when nothing usable is behind them, while port 4 below is refused
    // outright.
    for (u32 port = 0; port <= 3; ++port)
        EXPECT_EQ(read(port), port == 3 ? Reading(7, 0) : kFailed) << port;

    const Device temp("zelTemp");
    EXPECT_EQ(temp.query<u16>(kCount), 3);
    // Records are placed by port number, not in the order configured, and come back with the
    // reserved field cleared. Three of 184 bytes are written, the third all zero, and the 0xee
    // bytes after them must stay untouched.
    EXPECT_EQ(temp.query(kGetCfg, Bytes(4 * 184, 0xee)),
              bytesOf(entry(0, kTmp75, 0x49)) + bytesOf(entry(1, 8)) + Bytes(184) + Bytes(184, 0xee));
    EXPECT_EQ(temp.send(kRead, TempValue{.portId = 4}), -1);
    EXPECT_EQ(temp.send(kHumidity, TempValue{.portId = 3}), -1);
    EXPECT_EQ(temp.send(0xC0045402, TempValue{}), -1);
    for (const u32 command : {kRead, kHumidity, kCount, kGetCfg})
        EXPECT_EQ(temp.ioctl(command, kWildPointer), -1);
    TempValue beyond{.portId = 5};
    // The function checks the port and the pointer for callers that do not come through the
    // device.
    EXPECT_EQ(board.call("TEMP_readTemperature", out(beyond)), -1);
    EXPECT_EQ(board.call("TEMP_readTemperature", nullptr), -1);
}

}  // namespace
}  // namespace rig
