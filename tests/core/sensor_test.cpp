// The sensor records: their two files, the compiled tables that stand in for them, and who reads and writes them.
#include "tests/core/cfg_fixture.h"

namespace {

using namespace rig;

const std::string kPlainFile = "/var/custom/zelConfig/sensor.bin";
const std::string kExtFile = "/var/custom/zelConfig/sensorExt.bin";
constexpr u32 kPlain = 16;
constexpr u32 kExt = 103;
constexpr u32 kGetSensors = 0xC0044806;

// A list of the file: the count declared, the count that follows, and the elements.
Bytes list(u32 declared, u32 length, const Bytes &elements) { return words({declared, length}) + elements; }

// An entry of 144 or 320 bytes.
Bytes entry(u32 size, u32 seed, u32 declaredMaps = 0, const Bytes &maps = {})
{
    const Bytes bytes = noise(size, seed);
    return bytes.slice(0, 128) + list(declaredMaps, maps.size() / 16, maps) + bytes.slice(136);
}

Bytes plainFile()
{
    return list(9, 2, entry(144, 1, 9, noise(32, 2)) + entry(144, 3, 9)) + list(1, 2, noise(104, 4)) +
           list(9, 1, noise(52, 5));
}

Bytes extFile()
{
    return list(1, 2, entry(320, 6, 1, noise(32, 7)) + entry(320, 8)) + list(9, 1, noise(96, 9)) +
           list(9, 1, noise(96, 10)) + list(9, 1, entry(320, 11, 1, noise(16, 12))) + Bytes(96, 0xFF);
}

class Sensors : public CfgTest {
protected:
    void loadAs(const std::string &product, u32 line = Hwid::Omu)
    {
        board.hwid.product = product;
        board.hwid[Hwid::Line] = line;
        board.load();
    }

    void refillWith(const std::string &path, const Bytes &file)
    {
        writeFile(path, file);
        EXPECT_EQ(refill({}), 0);
    }

    u32 sizeOf(u32 id)
    {
        u32 size = 1;
        board.call("ZEL_cfgGetSize", id, out(size));
        return size;
    }

    static u32 word(Address record, u32 index) { return peek<u32>(record + 4 * index); }
    static std::vector<u32> counts(Address record) { return {word(record, 0), word(record, 2), word(record, 4)}; }
    Address entriesOf(u32 id) { return word(addressOf(id), 1); }

    // Runs `attempt` with its first allocation failing, then its second and so on, and `check` after each failure.
    void failEachAllocation(const std::function<void()> &attempt, const std::function<void()> &check)
    {
        for (u32 nth = 1;; ++nth) {
            board.failAllocation(nth);
            attempt();
            const bool failed = board.allocationFailed();
            board.failAllocation(0);
            if (!failed)
                return;
            SCOPED_TRACE(nth);
            check();
        }
    }

    void restartStore()
    {
        board.callInternal("ZEL_cfgDeinit");
        board.callInternal("ZEL_cfgInit");
    }
};

// ---- The files ----

TEST_F(Sensors, LoadsThePlainFileAndLowersItsCounts)
{
    writeFile(kPlainFile, plainFile() + hex("ff ff"));
    loadAs("Crovu");
    EXPECT_FALSE(board.logged("SenCfg"));
    EXPECT_EQ(addressOf(kExt), 0U);

    const Address record = addressOf(kPlain);
    EXPECT_EQ(sizeOf(kPlain), 24U + 2 * 144 + 32 + 3 * 52);
    EXPECT_EQ(counts(record), (std::vector<u32>{2, 1, 1}));
    const Address entries = word(record, 1);
    const Address maps = word(entries, 33);
    EXPECT_EQ(peek(entries, 288), noise(144, 1).put(128, words({2, maps})) + noise(144, 3).put(128, words({0, 0})));
    EXPECT_EQ(peek(maps, 32), noise(32, 2));
    EXPECT_EQ(peek(word(record, 3), 104), noise(104, 4));
    EXPECT_EQ(peek(word(record, 5), 52), noise(52, 5));
}

TEST_F(Sensors, LoadsTheExtendedFileWithoutItsPointerAndReservedBytes)
{
    writeFile(kExtFile, extFile());
    loadAs("Crovu");
    EXPECT_EQ(addressOf(kPlain), 0U) << "one good file rules out the compiled tables";

    const Address record = addressOf(kExt);
    EXPECT_EQ(sizeOf(kExt), 128U + 3 * 320 + 48 + 2 * 96);
    EXPECT_EQ(counts(record), (std::vector<u32>{1, 1, 1}));
    EXPECT_EQ(word(record, 6), 1U);
    EXPECT_EQ(peek(record + 32, 96), Bytes(96));
    EXPECT_EQ(peek(word(record, 3), 96), noise(96, 9));
    EXPECT_EQ(peek(word(record, 5), 96), noise(96, 10));

    const std::tuple<Address, u32, Bytes> entries[] = {{word(record, 1), 6, noise(32, 7)},
                                                       {word(record, 7), 11, noise(16, 12)}};
    for (const auto &[address, seed, maps] : entries) {
        Bytes expected = noise(320, seed).put(128, words({1, word(address, 33)}));
        EXPECT_EQ(peek(address, 320), expected.put(208, le16(0)).put(212, le32(0)).put(272, Bytes(48)));
        EXPECT_EQ(peek(word(address, 33), maps.size()), maps);
    }
}

TEST_F(Sensors, CutFilesAreRefused)
{
    board.load();
    refill({});
    const auto resources = board.resources();
    for (const auto &[path, file] : {std::pair{kPlainFile, plainFile()}, std::pair{kExtFile, extFile()}}) {
        for (size_t cut = 1; cut <= file.size(); cut += 19) {
            SCOPED_TRACE(path + " less " + std::to_string(cut));
            refillWith(path, file.slice(0, file.size() - cut));
            EXPECT_TRUE(board.logged(path == kExtFile && cut <= 96 ? "*pCfgSize = 1328 > " : "offset = "));
            EXPECT_EQ(addressOf(kPlain) | addressOf(kExt), 0U);
        }
        removeFile(path);
    }
    EXPECT_EQ(board.resources(), resources);
}

TEST_F(Sensors, AbsurdCountsAreRefused)
{
    board.load();
    // Where the lengths of the sensors, the first maps, the clocks, the FPGAs, the modes and their maps are.
    const std::tuple<std::string, Bytes, std::vector<size_t>> files[] = {
        {kPlainFile, plainFile(), {4, 140, 332, 444}}, {kExtFile, extFile(), {4, 140, 684, 788, 892, 1028}}};
    for (const auto &[path, file, offsets] : files) {
        for (const size_t offset : offsets) {
            SCOPED_TRACE(path + " at " + std::to_string(offset));
            refillWith(path, Bytes(file).put(offset, le32(0x40000000)));  // times any element's size, 0 in 32 bits
            EXPECT_TRUE(board.logged("offset = 4294967295 > "));
            EXPECT_EQ(addressOf(kPlain) | addressOf(kExt), 0U);
        }
        removeFile(path);
    }
}

TEST_F(Sensors, AFileWithoutMemoryFailsAlone)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    writeFile(kPlainFile, plainFile());
    writeFile(kExtFile, extFile());
    loadWith(Bytes());

    size_t boardFailures = 0;
    failEachAllocation([&] { restartStore(); },
                       [&] {
                           // Unless it was the board's own file that failed, which ends the start.
                           const bool boardFailed = board.logCount("Device not found !") > boardFailures;
                           boardFailures += boardFailed;
                           EXPECT_EQ((addressOf(kPlain) != 0) + (addressOf(kExt) != 0), boardFailed ? 0 : 1);
                       });
    for (const char *line : {"alloc pSenDrvInfo failed!", "pSensors is null!", "ZEL_binLoadSensorInfo failed!",
                             "ZEL_binLoadSensorExtInfo failed!", "JOQ_memCalloc failed!"})
        EXPECT_TRUE(board.logged(line));
}

// ---- Readers and writers ----

TEST_F(Sensors, DeviceListsTheSensorsOfTheRecordThatCounts)
{
    board.load();
    const Device device("zelHwid");
    EXPECT_EQ(device.send(kGetSensors, Bytes(64)), -1);
    EXPECT_TRUE(board.logged("sensor cfg isn't exit\n"));

    refillWith(kPlainFile, plainFile());
    Bytes request = Bytes(64, 0xEE).put(8, le32(0));
    EXPECT_EQ(device.query(kGetSensors, request), Bytes(request).put(0, le32(2)));
    EXPECT_TRUE(board.logged("sensorExt cfg isn't exit, get sensor cfg!"));

    Bytes slots(3 * 64, 0xEE);
    Bytes expected = slots;
    request.put(8, le32(reinterpret_cast<uintptr_t>(slots.data())));
    EXPECT_EQ(device.send(kGetSensors, request), 0);
    EXPECT_EQ(slots, expected.put(0, noise(144, 1).slice(0, 8)).put(64, noise(144, 3).slice(0, 8)));

    refillWith(kExtFile, extFile().put(0, le32(2)));
    EXPECT_EQ(device.send(kGetSensors, request), 0);
    EXPECT_EQ(slots, expected.put(0, noise(320, 6).slice(0, 8)).put(64, noise(320, 8).slice(0, 8)));

    EXPECT_EQ(device.send(kGetSensors, request.put(8, le32(0x10))), -1);
    EXPECT_TRUE(board.logged("JOQ_memCopyToUser failed\n"));
}

TEST_F(Sensors, TheSensorIdGoesIntoOneLoadedEntryOfOneRecord)
{
    writeFile(kPlainFile, plainFile());
    board.load();
    Bytes plain = peek(entriesOf(kPlain), 2 * 144);
    board.call("ZEL_hwidSetSensorId", 0x33, 1);
    board.call("ZEL_hwidSetSensorId", 0x44, 2);  // declared, but not in the file
    EXPECT_EQ(peek(entriesOf(kPlain), 2 * 144), plain.put(144, le32(0x33)));
    EXPECT_TRUE(board.logged("Get sensorExt cfg failed!"));
    EXPECT_FALSE(board.logged("Get sensor cfg failed!"));

    refillWith(kExtFile, extFile().put(0, le32(9)));
    plain = peek(entriesOf(kPlain), 2 * 144);
    Bytes extended = peek(entriesOf(kExt), 2 * 320);
    board.call("ZEL_hwidSetSensorId", 0x10055, 1);
    board.call("ZEL_hwidSetSensorId", 0x66, 2);
    EXPECT_EQ(peek(entriesOf(kExt), 2 * 320), extended.put(320, le32(0x10055)));
    EXPECT_EQ(peek(entriesOf(kPlain), 2 * 144), plain);
}

// ---- The compiled tables ----

TEST_F(Sensors, BrokenFilesGiveWayToACopyOfTheCompiledTable)
{
    writeFile(kPlainFile, plainFile().slice(0, 200));
    loadAs("Crovu");
    EXPECT_TRUE(board.logged("SenCfgSize: 416 Bytes"));
    EXPECT_TRUE(board.logged("SenExtCfg not match"));
    EXPECT_EQ(sizeOf(kPlain), 24U + 2 * 144 + 2 * 52);
    EXPECT_EQ(record(kExt), Bytes());

    const Address copy = addressOf(kPlain);
    const Address entries = word(copy, 1);
    EXPECT_EQ(counts(copy), (std::vector<u32>{2, 1, 1}));
    EXPECT_EQ(peek(word(entries, 33), 32), words({1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(peek(word(entries + 144, 33), 16), words({9, 10, 11, 12}));

    board.call("ZEL_hwidSetSensorId", 0x33, 0);
    restartStore();
    EXPECT_EQ(word(entriesOf(kPlain), 0), 1U) << "the table itself is never written";
}

TEST_F(Sensors, TableIsChosenByLineTypeAndVariant)
{
    const struct {
        const char *product;
        u32 line, variant, chip;
        u32 sensorId;  // 0 for no record
        const char *logged;
    } cases[] = {
        {"Gorpa", Hwid::Omu, 16, 51, 1, "SenCfg Match OK"},
        {"Gorpa", Hwid::Omu, 5, 0, 0, "SenCfg not match"},
        {"Nolvas", Hwid::Jy, 0, 0, 1, "SenCfg Match OK"},
        {"Unknown", 12, 0, 0, 0, "SenCfg not match"},
        {"Yoltra", Hwid::Omu, 0, 51, 51, "SEN_cfgRestore FVIDEO_CHIP num = 51"},
        {"Zimbor", Hwid::Omu, 0, 79, 79, "SEN_cfgRestore FVIDEO_CHIP num = 79"},
        {"Zimbor", Hwid::Omu, 0, 52, 1, "invalid FVIDEO_CHIP num = 52"},
    };
    for (const auto &[product, line, variant, chip, sensorId, logged] : cases) {
        SCOPED_TRACE(std::string(product) + ": " + logged);
        board.hwid[Hwid::Variant] = variant;
        board.hwid[Hwid::Sensor] = chip;
        board.clearLog();
        loadAs(product, line);
        EXPECT_TRUE(board.logged(logged));
        EXPECT_EQ(addressOf(kPlain) ? word(entriesOf(kPlain), 0) : 0, sensorId);
        board.unload();
    }
}

TEST_F(Sensors, ABoardThatIsNotFoundGetsNoSensorRecord)
{
    writeFile(kPlainFile, plainFile());
    loadWith(std::nullopt);
    EXPECT_EQ(addressOf(kPlain), 0U);
}

// No product has an extended table yet, so the test brings a list of its own.
TEST_F(Sensors, AnExtendedTableIsCopiedWithEveryListOrNotAtAll)
{
    board.hwid[Hwid::Variant] = 5;
    board.hwid[Hwid::Sensor] = 51;
    loadAs("Yoltra");  // has its sensor restored, but no plain table in this variant

    const Address maps = kernelCopy(noise(16, 1));
    const Address writes = kernelCopy(noise(64, 2));
    const Bytes full = Bytes(320).put(128, words({1, maps})).put(208, words({2, writes}));
    const Address sensors = kernelCopy(full + Bytes(320));
    const Address modes = kernelCopy(Bytes(3 * 320) + full);
    const Address table = kernelCopy(words({2, sensors, 1, kernelCopy(noise(96)), 5, 0, 2, modes}) + Bytes(96));
    const Bytes key = le16(1) + le16(2) + le32(3);
    const Address rows = kernelCopy(key + le32(0) + key + le32(table));
    const Address product = kernelCopy(key + Bytes(36));

    const auto copyTable = [&] { board.callInternal("SEN_extCfgInit", rows, 2, product); };
    const auto copied = [&] {
        Bytes result(8);
        board.callInternal("ZEL_getSensorExtCfg", out(result));
        return result;
    };
    if (Board::canFailAllocations()) {
        failEachAllocation(copyTable, [&] { EXPECT_EQ(copied(), Bytes(8)); });
        for (const std::string name : {"pDevSenCfg", "pSensors", "pFmtMap", "writeRegInfo", "pClkSrcs"})
            EXPECT_TRUE(board.logged("JOQ_memCalloc: " + name + " failed"));
    }

    copyTable();
    poke(maps, Bytes(16));
    poke(writes, Bytes(64));
    const Address record = copied().as<u32>(0);
    EXPECT_EQ(copied().as<u32>(4), 128U + 2 * 320 + 96 + 4 * 320);
    EXPECT_EQ(counts(record), (std::vector<u32>{2, 1, 0}));
    EXPECT_EQ(word(record, 6), 2U);
    for (const Address entry : {word(record, 1), word(record, 7) + 3 * 320}) {
        EXPECT_EQ(peek(word(entry, 33), 16), noise(16, 1));
        EXPECT_EQ(peek(word(entry, 53), 64), noise(64, 2));
    }
}

}  // namespace
