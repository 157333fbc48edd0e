// Product identification: the text, the override file, the name tables and the information calls.
#include <filesystem>

#include "tests/rig/rig.h"

namespace {

using namespace rig;

constexpr const char *kOverrideFile = "/mnt/custom/HwidConfig";

// Field n holds 0x100 + n, but for the product line (OMU) and the list.
const std::string kEveryField = ":101:1:103:104:105:106:107:108:109:10a:10b:c1_c2_c3_c4_c5"
                                ":10d:10e:10f:110:111:112:113:114:115:116";

// Offsets in the two records.
enum InHwidRecord { kField1 = 32, kListCount = 54, kVariant = 84, kField21 = 88 };
enum InProductInfo { kProductType = 2, kSensorId = 8 };

Bytes halfWords(const std::vector<u16> &values) { return bytesOf(values); }

class Identification : public BoardTest {
protected:
    // For the rows of a table: loads anew, with a fresh log.
    void restart()
    {
        if (std::exchange(loaded, true))
            board.unload();
        board.clearLog();
        board.load();
    }

    void bootWith(const std::string &text)
    {
        board.boot["HWID"] = text;
        restart();
    }

    void bootAs(const std::string &product, u32 line)
    {
        board.hwid.product = product;
        board.hwid[Hwid::Line] = line;
        restart();
    }

    Bytes fetch(const char *getter, size_t size)
    {
        Bytes record(size, 0xEE);
        EXPECT_EQ(board.call(getter, out(record)), 0) << getter;
        return record;
    }

    Bytes hwidRecord() { return fetch("ZEL_hwidGetHwid", 216); }
    Bytes productInfo() { return fetch("ZEL_hwidGetPdtInfo", 44); }
    Bytes identity() { return peek(board.address("gHwidObj"), 456); }
    std::string productName() { return peekText(board.call<Address>("ZEL_hwidGetPdtName")); }

private:
    bool loaded = false;
};

// ---- The text ----

TEST_F(Identification, PutsEveryFieldInItsPlace)
{
    board.boot["qv_keyboard"] = "1";
    board.boot["ID"] = "SERIAL42";
    bootWith("Crovu" + kEveryField);

    const Bytes record =
        Bytes(216)
            .put(0, ascii("Crovu"))
            .put(32, halfWords({0x101, 1, 0x103, 0x104, 0x105, 0x106, 0x107, 0x108, 0x109, 0x10A}))
            .put(52, halfWords({0x10B, 5, 0xC1, 0xC2, 0xC3, 0xC4, 0xC5}))
            .put(72, halfWords({0x10D, 0x10E, 0x10F, 0x110, 0x111, 0x112, 0x113, 0x114, 0x115, 0x116}));
    const Bytes product =
        Bytes(44).put(0, halfWords({1, 0xD7, 0x113, 0, 0x104, 0, 0xC1, 0xC2, 0xC3, 0xC4, 0x116, 0x105}));

    EXPECT_EQ(productName(), "Crovu");
    EXPECT_EQ(hwidRecord(), record);
    EXPECT_EQ(productInfo(), product);
    EXPECT_EQ(identity(),
              Bytes(456).put(0, halfWords({1, 1})).put(4, ascii("SERIAL42")).put(68, product).put(112, record));
}

TEST_F(Identification, ReadsShortLongAndOddTexts)
{
    const std::string upToList(12, ':');
    const std::string longestName(31, 'n');
    const struct {
        std::string text;
        std::string name;
        std::map<size_t, std::vector<u16>> values;  // by offset; the rest is 0
    } cases[] = {
        {"", "", {}},
        {"face", "", {{kField21, {0xFACE}}}},
        {longestName + ":1:2", longestName, {{kField1, {1}}, {kField21, {2}}}},
        {"P:0x10:zz:12345:" + std::string(40, 'f') + "abcd:7g:", "P", {{kField1, {0x10, 0, 0x2345, 0xABCD, 7}}}},
        {"P" + upToList + "1_2", "P", {{kField21, {1}}}},
        {"P" + upToList + ":5", "P", {{kListCount, {1}}, {kField21, {5}}}},
        {"P" + upToList + "1__A_:", "P", {{kListCount, {4, 1, 0, 0xA, 0}}}},
        {"P" + upToList + "1_2_3_4_5_6_7_8_9_a_b::", "P", {{kListCount, {8, 1, 2, 3, 4, 5, 6, 7, 8}}}},
        {"P" + std::string(21, ':') + "21:22:23:24", "P", {{kListCount, {1}}, {kField21, {0x24}}}},
    };
    for (const auto &[text, name, values] : cases) {
        SCOPED_TRACE(text);
        bootWith(text);

        Bytes expected = Bytes(216).put(0, ascii(name));
        for (const auto &[offset, run] : values)
            expected.put(offset, halfWords(run));
        EXPECT_EQ(hwidRecord(), expected);
        EXPECT_TRUE(board.logged("nPrdtLineId 0 wrong !"));
        EXPECT_FALSE(board.logged("Hwid init failed !"));
    }
}

TEST_F(Identification, StopsAtTheEndOfATextWithoutNul)
{
    const std::string text = "P:" + std::string(253, '0') + "7";
    board.provideBootpara(Bytes(68) + ascii(text) + ascii("89"));
    board.load();

    EXPECT_EQ(hwidRecord().as<u16>(kField21), 7);
}

TEST_F(Identification, FailsOnANameThatIsTooLong)
{
    bootWith(std::string(32, 'n') + kEveryField);

    for (const char *line : {"(HWID_parseItems|", "Fatal error occur !", "Parse HWID failed !", "Hwid init failed !"})
        EXPECT_TRUE(board.logged(line));
    EXPECT_EQ(identity(), Bytes(456));
    EXPECT_EQ(productName(), "");

    board.unload();
    EXPECT_TRUE(board.logged("Exit hwid driver"));
}

// ---- The override file ----

TEST_F(Identification, OverrideFileReplacesOnlyTheName)
{
    const std::string longText = "P:" + std::string(253, '1');
    const struct {
        std::string file, before, after;
    } cases[] = {
        {"# a customer\nHWID=Gorpa:9:9:9\n", "Crovu:1:1:3", "Gorpa:1:1:3"},
        {"HWID=:", "Crovu:1:1:3", ":1:1:3"},
        {"HWID=Gorpa:", "Crovu", "Gorpa"},
        {"HWID=Two words:", "Crovu:1:1:3", "Two"},
        {"HWID=Gorpa:", longText, ("Gorpa" + longText.substr(1)).substr(0, 255)},
        {"HWID=Gorpa\n", "Crovu:1:1:3", "Crovu:1:1:3"},
        {"NAME=Gorpa:HWID", "Crovu:1:1:3", "Crovu:1:1:3"},
        {std::string(118, '#') + "HWID=Gorpa:", "Crovu:1:1:3", "Crovu:1:1:3"},  // the ':' is byte 129
    };
    for (const auto &[file, before, after] : cases) {
        SCOPED_TRACE(file);
        writeFile(kOverrideFile, file);
        bootWith(before);

        EXPECT_EQ(peekText(board.address("bootpara") + 68), after);
        const size_t colon = after.find(':');
        EXPECT_EQ(productName(), colon == std::string::npos ? "" : after.substr(0, colon));
        EXPECT_TRUE(board.logged("Get HWID from config file successful."));
    }
}

TEST_F(Identification, UnreadableOverrideFileChangesNothing)
{
    std::filesystem::create_directory(kOverrideFile);
    bootAs("Crovu", Hwid::Omu);

    EXPECT_EQ(productName(), "Crovu");
    EXPECT_TRUE(board.logged("HwidConfig failed!"));
    EXPECT_FALSE(board.logged("Get HWID from config file successful."));
}

// ---- The name tables ----

TEST_F(Identification, FindsTheTypeInTheTableOfTheLine)
{
    const struct {
        const char *product;
        u32 line;
        u16 type;
        std::vector<const char *> logged;
    } cases[] = {
        {"Varnu-S3", Hwid::Omu, 0x106, {}},
        {"Sample-ELU", Hwid::Elu, 1, {}},
        {"Sample-ELU-0", Hwid::Elu, 0, {}},
        {"Nolvas", Hwid::Jy, 0xB9, {"outCameraType:0x0\n"}},
        {"Sample-QW", Hwid::Qw, 1, {}},
        {"Sample-MO", Hwid::Mo, 1, {}},
        {"Sample-YRM", Hwid::Yrm, 1, {"YRM product: nPrdModelId = 1\n"}},
        {"Sample-XJ", Hwid::Xj, 1, {}},
        {"Sample-RZ", Hwid::Rz, 1, {}},
    };
    for (const auto &[product, line, type, logged] : cases) {
        SCOPED_TRACE(product);
        bootAs(product, line);

        EXPECT_EQ(productInfo().slice(0, 4), le16(line) + le16(type));
        for (const char *text : logged)
            EXPECT_TRUE(board.logged(text));
        EXPECT_FALSE(board.logged("Can't match"));
        EXPECT_FALSE(board.logged("nPrdModelId = 0"));
    }
}

TEST_F(Identification, UnknownProductHasTypeZero)
{
    const struct {
        const char *product;
        u32 line;
        std::vector<const char *> logged;
    } cases[] = {
        {"crovu", Hwid::Omu, {"ERROR  (HWID_parseOmuPdtType|", "Can't match the OMU product crovu !"}},
        {"Hivra2", Hwid::Jy, {"ERROR  (HWID_parseJyPdtType|", "Can't match the JY product Hivra2 !"}},
        {"Nept", Hwid::Qe, {"ERROR  (HWID_parseQePdtType|", "Can't match the QE product Nept !"}},
        {"Crovu", Hwid::Yrm, {"Can't match the YRM product Crovu !", "YRM product: nPrdModelId = 0"}},
        {"Crovu", Hwid::Elu, {"[zel] nPrdModelId = 0"}},
        {"Crovu", 0xA, {"ERROR  (HWID_parsePdtType|", "nPrdtLineId a wrong !"}},
    };
    for (const auto &[product, line, logged] : cases) {
        SCOPED_TRACE(logged.back());
        bootAs(product, line);

        EXPECT_EQ(productInfo().slice(0, 4), le16(line) + le16(0));
        for (const char *text : logged)
            EXPECT_TRUE(board.logged(text));
        EXPECT_FALSE(board.logged("Can't match the ELU"));
        EXPECT_FALSE(board.logged("Hwid init failed !"));
    }
}

TEST_F(Identification, OnlyJyProductsHaveACameraModuleCode)
{
    bootAs("Sample-JY-0", Hwid::Jy);
    EXPECT_EQ(identity().as<u32>(328), 0x1AU);
    EXPECT_TRUE(board.logged("HWID_parseJyBaseData outCameraType:0x1a"));
    EXPECT_FALSE(board.logged("Can't match"));

    bootAs("Sample-JY-0", Hwid::Elu);
    EXPECT_EQ(identity().as<u32>(328), 0U);
}

TEST_F(Identification, SomeQeProductsTakeTheirVariantFromField21)
{
    board.hwid[Hwid::Variant] = 0x19;
    board.hwid[21] = 0x21;
    const struct {
        const char *product;
        u16 type, variant, field21;
    } cases[] = {{"Sample-QE-21", 21, 0x21, 128}, {"Sample-QE-12", 12, 256, 128}, {"Nepto", 0x28, 0x19, 0x21}};
    for (const auto &[product, type, variant, field21] : cases) {
        SCOPED_TRACE(product);
        bootAs(product, Hwid::Qe);

        EXPECT_EQ(hwidRecord().slice(kVariant, 6), halfWords({variant, 0, field21}));
        EXPECT_EQ(productInfo().slice(kProductType, 4), halfWords({type, 0x19}));
    }
}

// ---- The information calls ----

TEST_F(Identification, SelectorsGiveSingleFields)
{
    bootWith("Crovu:ffff" + kEveryField.substr(4));

    const std::array bySelector{-1,    0x107, -1,    0x10D, 0x104, 0x105, 0x108, -1, 0x106,  0x10B,
                                -1,    0x10E, 0x10F, 0x113, 0x110, 0x111, 0x112, -1, 0xFFFF, 1,
                                0x103, 0x109, 0x10A, 5,     0x114, 0xC1,  1,     0,  -1};
    for (u32 selector = 0; selector < bySelector.size(); ++selector)
        EXPECT_EQ(board.callInternal("ZEL_getHwidInfo", selector), bySelector[selector]) << "selector " << selector;
    EXPECT_EQ(board.logCount("Invalid HWID Info Command"), 6U);

    EXPECT_EQ(board.callInternal<u16>("ZEL_hwidGetPdtModelId"), 0x103);
    EXPECT_EQ(board.callInternal("productLine"), 1);
}

TEST_F(Identification, ProductNamesAreComparedWhole)
{
    bootAs("Crovu", Hwid::Omu);

    // A string_view is passed as its length and its address.
    const auto check = [&](const std::string &name) {
        return board.callInternal("ZEL_checkProductType", name.size(), name);
    };
    EXPECT_EQ(check("Crovu"), 0);
    for (const char *other : {"Crovu ", "Crov", "crovu", "Crovu-M", ""})
        EXPECT_EQ(check(other), -1) << other;
}

TEST_F(Identification, ExportedGettersRefuseANullPointer)
{
    board.load();

    for (const char *getter : {"ZEL_hwidGetPdtInfo", "ZEL_hwidGetHwid", "ZEL_hwidGetMasterSlave", "ZEL_getChipInfo"})
        EXPECT_EQ(board.call(getter, nullptr), -1) << getter;
}

TEST_F(Identification, KeepsMasterSlaveAndChipInformation)
{
    board.load();
    EXPECT_EQ(identity().slice(36, 3), hex("00 00 00"));
    EXPECT_EQ(fetch("ZEL_getChipInfo", 2), hex("01 00"));
    EXPECT_EQ(identity().slice(36, 3), hex("00 01 00"));

    EXPECT_EQ(board.callInternal("ZEL_hwidSetMasterSlave", 2), 0);
    EXPECT_EQ(board.callInternal("ZEL_setChipInfo", 0x0403), 0);
    EXPECT_EQ(fetch("ZEL_hwidGetMasterSlave", 1), hex("02"));
    EXPECT_EQ(fetch("ZEL_getChipInfo", 2), hex("03 04"));
}

TEST_F(Identification, RefusedFlashInformationLeavesTheStoredOne)
{
    board.load();
    const auto set = [&](u8 count, u8 value) {
        return board.callInternal("ZEL_setFlashInfo", in(Bytes{count} + Bytes(15, value)));
    };
    const auto get = [&] {
        Bytes info(8, 0xEE);
        EXPECT_EQ(board.callInternal("ZEL_getFlashInfo", out(info)), 0);
        return info;
    };

    EXPECT_EQ(set(7, 0x11), 0);
    EXPECT_EQ(set(8, 0x22), -1);
    EXPECT_TRUE(board.logged("flashChnNum = 8 should less 7"));
    EXPECT_EQ(get(), hex("07 11 11 11 11 11 11 11"));

    EXPECT_EQ(set(2, 0x33), 0);
    EXPECT_EQ(get(), hex("02 33 33 ee ee ee ee ee"));
}

TEST_F(Identification, SensorIdOutOfRangeIsStoredWithAWarning)
{
    board.load();
    const struct {
        u16 id, instance;
        size_t warnings;
    } cases[] = {{0xC4, 7, 0}, {0xC5, 0, 1}, {1, 8, 1}};
    for (const auto &[id, instance, warnings] : cases) {
        SCOPED_TRACE(id);
        board.clearLog();
        EXPECT_EQ(board.call("ZEL_hwidSetSensorId", id, instance), 0);

        EXPECT_EQ(board.logCount("Invalide sensorId"), warnings);
        EXPECT_TRUE(board.logged("Get sensor cfg failed!"));
        EXPECT_EQ(productInfo().slice(kSensorId, 4), le16(id) + le16(instance));
        u16 reported = 0;
        EXPECT_EQ(board.callInternal("ZEL_hwidGetSensorId", out(reported)), 0);
        EXPECT_EQ(reported, id);
    }
}

}  // namespace
