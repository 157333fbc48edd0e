// The video files, and "zelHwid" and the exported calls that hand their contents out.
#include "tests/core/video_fixture.h"

namespace {

using namespace rig;

enum Command : u32 { kIdentity = 0xC0044800, kVin, kVout, kVinFloat, kVinChannel, kSplices, kSensors };

constexpr u8 kUntouched = 0xEE;
constexpr u32 kWild = 0x10;

u32 addressOf(const Bytes &buffer) { return reinterpret_cast<uintptr_t>(buffer.data()); }

// An application's buffers for one video input, and the request that points to them.
struct VinBuffers {
    VinBuffers()
    {
        light.put(44, le32(addressOf(detail))).put(52, le32(addressOf(extra)));
        request.put(0, words({addressOf(caps), addressOf(formatsP), addressOf(formatsN), addressOf(capsEx)}))
            .put(36, le32(addressOf(fishEye)))
            .put(44, words({addressOf(conflict), addressOf(dynamic), addressOf(light)}));
    }

    // Every byte that the driver fills.
    [[nodiscard]] Bytes filled() const
    {
        return caps + formatsP + formatsN + capsEx + fishEye + conflict + dynamic + light.slice(0, 44) + detail +
               extra + request.slice(16, 20) + request.slice(40, 4) + request.slice(56, 24);
    }

    static Bytes room(size_t size) { return Bytes(size, kUntouched); }

    Bytes caps = room(128), formatsP = room(4096), formatsN = room(4096), capsEx = room(1024), fishEye = room(128);
    Bytes conflict = room(32), dynamic = room(1024), light = room(64), detail = room(16), extra = room(32);
    Bytes request = room(128);
};

struct VoutBuffers {
    Bytes caps = Bytes(128, kUntouched), mode = Bytes(2052, kUntouched);
    Bytes request = Bytes(128, kUntouched).put(4, words({addressOf(caps), addressOf(mode)}));
};

Bytes formatWithSplices(u8 declared, const Bytes &splices)
{
    return VideoInBlock::format(Bytes(35) + Bytes{declared}, 0, Bytes(20), splices);
}

// A block with one of everything.
VideoInBlock fullBlock()
{
    return {.caps = noise(128, 1),
            .formatsP = le32(1) + VideoInBlock::format(noise(36, 2), 1, noise(20, 3), noise(128, 4)),
            .formatsN = le32(1) + VideoInBlock::format(noise(36, 5), 0, noise(20, 6), {}),
            .capsEx = noise(1024, 7),
            .words4 = noise(20, 8),
            .fishEye = noise(128, 9),
            .word10 = noise(4, 10),
            .conflict = noise(32, 11),
            .dynamic = noise(64, 12),
            .light = le32(1) + noise(44, 13) + le32(1) + noise(16, 14) + Bytes(16, 0xFF),
            .words14 = noise(24, 15)};
}

Bytes multiFile(u32 count, const Bytes &blocks) { return le32(count) + Bytes(12, 0xFF) + blocks; }

Bytes videoOutFile(const Bytes &caps, const Bytes &modes)
{
    return le32(7) + counted(caps, 128) + counted(modes, 2052) + words({3, 4, 5, 6}) + Bytes(100, 0xFF);
}

class Video : public BoardTest {
protected:
    void loadWith(const std::string &path, const Bytes &file)
    {
        writeFile(path, file);
        board.load();
    }

    // Reads the files anew, which is quicker than a reload.
    void restartWith(const std::string &path, const Bytes &file)
    {
        writeFile(path, file);
        board.callInternal("ZEL_hwidDeinit");
        board.clearLog();
        EXPECT_EQ(board.callInternal("ZEL_hwidInit"), 0);
    }

    static int ask(u32 command, Bytes &request) { return Device("zelHwid").ioctl(command, request.data()); }

    static int askChannel(u32 channel, VinBuffers &buffers)
    {
        const Bytes sent = words({channel, addressOf(buffers.request)});
        Bytes request = sent;
        const int result = ask(kVinChannel, request);
        EXPECT_EQ(request, sent);
        return result;
    }

    bool hasVideoIn()
    {
        Address caps = 0;
        return board.call("ZEL_vinGetVinCapsCfg", out(caps), 0) == 0;
    }

    static bool hasVideoOut()
    {
        VoutBuffers out;
        EXPECT_EQ(ask(kVout, out.request), 0);
        return out.caps != Bytes(128, kUntouched);
    }
};

// ---- The device ----

TEST_F(Video, DeviceGivesTheIdentityAndRefusesBadCommands)
{
    loadWith(kVideoInFile, fullBlock().bytes());
    const Device device("zelHwid");
    EXPECT_EQ(device.query(kIdentity, Bytes(460, kUntouched)),
              peek(board.address("gHwidObj"), 456) + Bytes(4, kUntouched));

    const std::pair<u32, const char *> refusals[] = {
        {kIdentity, "Copy error !"},
        {kVin, "JOQ_memCopyFromUser failed !"},
        {kVout, "JOQ_memCopyFromUser failed !"},
        {kVinFloat, "ZEL_HWID_GET_VIN_FLOAT_CFG Failed"},
        {kVinChannel, "JOQ_memCopyFromUser failed !"},
        {kSplices, "JOQ_memCopyFromUser failed !"},
        {kSensors, "JOQ_memCopyFromUser failed !"},
        {0xC0044807, "Not support the cmd 3221506055 !"},
        {0xC0804801, "Not support the cmd"},
    };
    for (const auto &[command, line] : refusals) {
        board.clearLog();
        EXPECT_EQ(device.ioctl(command, kWildPointer), -1) << command;
        EXPECT_TRUE(board.logged(line)) << command;
    }
}

TEST_F(Video, UnidentifiedProductHasNoDevice)
{
    board.hwid.product = std::string(32, 'n');
    loadWith(kVideoInFile, fullBlock().bytes());
    EXPECT_FALSE(Device::exists("zelHwid"));
    EXPECT_FALSE(hasVideoIn());

    board.unload();
    EXPECT_TRUE(board.logged("ZEL Driver Exit OK !"));
}

TEST_F(Video, SurvivesTheFailureOfEachAllocation)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    loadWith(kVideoInFile, fullBlock().bytes());
    for (u32 nth = 1;; ++nth) {
        board.callInternal("ZEL_hwidDeinit");
        board.failAllocation(nth);
        const int result = board.callInternal("ZEL_hwidInit");
        const bool failed = board.allocationFailed();
        board.failAllocation(0);
        EXPECT_EQ(Device::exists("zelHwid"), result == 0) << nth;
        if (!failed)
            break;
    }
    EXPECT_TRUE(hasVideoIn());
    for (const char *line :
         {"Create spinlock failed !", "Create hwid cdev failed !", "JOQ_memCalloc error", "alloc freeSplice failed!"})
        EXPECT_TRUE(board.logged(line));
}

// ---- Video in ----

TEST_F(Video, HandsOutEveryBlockOfAChannel)
{
    loadWith(kVideoInFile, fullBlock().bytes());
    EXPECT_FALSE(board.logged("ptrCnt"));
    VinBuffers in;
    Bytes request = in.request;
    Bytes light = in.light;
    ASSERT_EQ(ask(kVin, in.request), 0);

    EXPECT_EQ(in.request, request.put(16, noise(20, 8)).put(40, noise(4, 10)).put(56, noise(24, 15)));
    EXPECT_EQ(in.caps, noise(128, 1));
    EXPECT_EQ(in.formatsP, Bytes(4096).put(0, noise(36, 2)).put(40, noise(20, 3))) << "no kernel address";
    EXPECT_EQ(in.formatsN, Bytes(4096).put(0, noise(36, 5)).put(40, noise(20, 6)));
    EXPECT_EQ(in.capsEx, noise(1024, 7));
    EXPECT_EQ(in.fishEye, noise(128, 9));
    EXPECT_EQ(in.conflict, noise(32, 11));
    EXPECT_EQ(in.dynamic, Bytes(1024).put(0, noise(64, 12)));
    EXPECT_EQ(in.light, light.put(0, noise(44, 13)).put(33, Bytes(3)));
    EXPECT_EQ(in.detail, noise(16, 14));
    EXPECT_EQ(in.extra, Bytes(32));
}

TEST_F(Video, SurplusElementsAreSkippedWithAWarning)
{
    VideoInBlock block = fullBlock();
    block.dynamic = noise(16 * 64);
    loadWith(kVideoInFile, block.bytes());
    VinBuffers expected;
    ASSERT_EQ(ask(kVin, expected.request), 0);

    block.caps += Bytes(128, 0xFF);
    block.capsEx += Bytes(1024, 0xFF);
    block.fishEye += Bytes(256, 0xFF);
    block.conflict += Bytes(32, 0xFF);
    block.dynamic += Bytes(4 * 64, 0xFF);
    block.light = le32(5) + noise(44, 13) + le32(2) + noise(16, 14) + Bytes(32, 0xFF);  // still one light block
    restartWith(kVideoInFile, block.bytes());

    VinBuffers in;
    ASSERT_EQ(ask(kVin, in.request), 0);
    EXPECT_EQ(in.filled(), expected.filled());
    for (const char *line :
         {"pVideoinCaps ptrCnt = 2 > 1.", "pVideoinCapsEx ptrCnt = 2 > 1.", "pFishEyeCaps ptrCnt = 3 > 1.",
          "pConfilctCfg ptrCnt = 2 > 1.", "pDynamicCaps ptrCnt = 20 > 16.", "pLightCaps ptrCnt = 5 > 1.",
          "lightTypeComplexDetail cnt 2 > 1", "p->subAreas is null!"})
        EXPECT_TRUE(board.logged(line));
}

TEST_F(Video, RefusesARequestWithABadAddress)
{
    loadWith(kVideoInFile, fullBlock().bytes());
    const std::pair<size_t, std::string> pointers[] = {
        {0, "pVideoinCaps"},  {4, "tabFormatP"},    {8, "tabFormatN"},   {12, "pVideoinCapsEx"},
        {36, "pFishEyeCaps"}, {44, "pConfilctCfg"}, {48, "pDynamicCaps"}};
    for (const auto &[offset, name] : pointers) {
        SCOPED_TRACE(name);
        board.clearLog();
        VinBuffers in;
        EXPECT_EQ(ask(kVin, in.request.put(offset, le32(0))), -1);
        EXPECT_TRUE(board.logged("para: " + name + " is NULL"));
        EXPECT_EQ(in.filled(), VinBuffers().filled());

        EXPECT_EQ(ask(kVin, in.request.put(offset, le32(kWild))), -1);
        EXPECT_TRUE(board.logged("JOQ_memCopyToUser failed\n"));
        EXPECT_EQ(board.logCount("Copy error !"), 2U);
    }

    VinBuffers noLight;
    EXPECT_EQ(ask(kVin, noLight.request.put(52, le32(0))), -1);
    EXPECT_EQ(noLight.conflict, noise(32, 11)) << "the light block fails only when its turn comes";

    for (const size_t offset : {44, 52}) {
        VinBuffers in;
        in.light.put(offset, le32(0));
        EXPECT_EQ(ask(kVin, in.request), 0);
        in.light.put(offset, le32(kWild));
        EXPECT_EQ(ask(kVin, in.request), -1);
    }
    EXPECT_EQ(Device("zelHwid").send(kVinChannel, words({0, kWild})), -1);
}

TEST_F(Video, TellsAMissingChannelFromAMissingFile)
{
    board.load();
    VinBuffers in;
    EXPECT_EQ(askChannel(0, in), -1);
    EXPECT_TRUE(board.logged("pVinCfg is NULL"));
    EXPECT_EQ(Device("zelHwid").send(kSplices, Bytes(292)), -1);
    EXPECT_EQ(board.call("ZEL_hwidForceDwdr"), 0);

    board.hwid[Hwid::VideoChannels] = 0;
    writeFile(kVideoInFile, fullBlock().bytes());
    board.reload();
    EXPECT_TRUE(board.logged("get videoChannelNum 0"));
    EXPECT_EQ(ask(kVin, in.request), -1);
    EXPECT_TRUE(board.logged("videoChannelNum is to big"));
}

TEST_F(Video, MultiFileFillsAsManyChannelsAsBothHave)
{
    board.hwid[Hwid::VideoChannels] = 2;
    board.load();
    const auto capsOf = [](u32 channel) {
        VinBuffers in;
        return askChannel(channel, in) == 0 ? in.caps : Bytes();
    };
    const Bytes first = fullBlock().bytes();
    const Bytes second = VideoInBlock{.caps = noise(128, 20)}.bytes();

    restartWith(kMultiVideoInFile, multiFile(0xFFFFFFFF, first + second + hex("ff")));
    EXPECT_EQ(capsOf(0), noise(128, 1));
    EXPECT_EQ(capsOf(1), noise(128, 20));
    EXPECT_EQ(capsOf(2), Bytes());

    restartWith(kMultiVideoInFile, multiFile(1, first + second));
    EXPECT_EQ(capsOf(1), Bytes(128));

    restartWith(kVideoInFile, second);
    EXPECT_EQ(capsOf(0), noise(128, 20)) << "the single file comes first";
    EXPECT_EQ(capsOf(1), Bytes(128));
}

TEST_F(Video, BrokenSingleFileLeavesNothingUnderTheMultiFile)
{
    loadWith(kMultiVideoInFile, multiFile(1, VideoInBlock().bytes()));
    const auto resources = board.resources();
    Bytes broken = fullBlock().bytes();
    broken.pop_back();
    restartWith(kVideoInFile, broken);
    EXPECT_TRUE(board.logged("CfgSize = " + std::to_string(broken.size() + 1) + " > " + std::to_string(broken.size())));

    VinBuffers in;
    ASSERT_EQ(ask(kVin, in.request), 0);
    EXPECT_EQ(in.filled(), Bytes(in.filled().size()));
    EXPECT_EQ(board.resources(), resources);
}

TEST_F(Video, SpliceRecordsAreLimitedByTheEntryAndByWhatWasLoaded)
{
    const Bytes three = noise(3 * 128);
    const Bytes formats = formatWithSplices(2, three) + formatWithSplices(200, three) + formatWithSplices(0, three) +
                          formatWithSplices(1, {}) + formatWithSplices(1, three) + formatWithSplices(1, three);
    VideoInBlock block{.caps = Bytes(128).put(34, Bytes{5}),
                       .formatsP = le32(6) + formats,
                       .formatsN = le32(1) + formatWithSplices(1, noise(128, 2))};
    loadWith(kVideoInFile, block.bytes());

    const Bytes untouched(4 * 128, kUntouched);
    Bytes p0 = untouched, p1 = untouched, n0 = untouched;
    // Formats 2 and 3 have nothing to copy, 4 is not asked for, and 5 is beyond the channel's count.
    Bytes request = Bytes(292).put(4, words({addressOf(p0), addressOf(p1), kWild, kWild, 0, kWild}));
    request.put(132, le32(addressOf(n0)));
    ASSERT_EQ(ask(kSplices, request), 0);
    EXPECT_EQ(p0, Bytes(untouched).put(0, three.slice(0, 256)));
    EXPECT_EQ(p1, Bytes(untouched).put(0, three));
    EXPECT_EQ(n0, Bytes(untouched).put(0, noise(128, 2)));

    block.caps[34] = 255;
    restartWith(kVideoInFile, block.bytes());
    EXPECT_EQ(ask(kSplices, request), -1);
    EXPECT_TRUE(board.logged("JOQ_memCopyToUser failed\n"));
    EXPECT_EQ(ask(kSplices, request.put(24, le32(0))), 0);

    EXPECT_EQ(ask(kSplices, request.put(0, le32(1))), -1);
    EXPECT_TRUE(board.logged("pFreeSplice videoChannel is to big"));
    EXPECT_TRUE(board.logged("HWID_vinGetFreeSplice failed !"));
}

TEST_F(Video, OtherModulesShareTheCapabilityBlocks)
{
    VideoInBlock block = fullBlock();
    block.caps[54] = 2;
    loadWith(kVideoInFile, block.bytes());

    const std::pair<std::string, Bytes> getters[] = {{"Caps", block.caps}, {"CapsEx", block.capsEx}};
    for (const auto &[kind, bytes] : getters) {
        const std::string getter = "ZEL_vinGetVin" + kind + "Cfg";
        Address address = 0;
        EXPECT_EQ(board.call(getter, nullptr, 0), -1);
        EXPECT_TRUE(board.logged("ppVideoin" + kind + " is NULL"));
        EXPECT_EQ(board.call(getter, out(address), 1), -1);
        EXPECT_TRUE(board.logged("videoChannelNum[1] pVideoin" + kind + " is NULL"));
        ASSERT_EQ(board.call(getter, out(address), 0), 0);
        EXPECT_EQ(peek(address, bytes.size()), bytes);
        poke(address + 72, le32(0x20));
    }
    EXPECT_EQ(board.call("ZEL_hwidForceDwdr"), 0);
    EXPECT_EQ(board.call("ZEL_hwidForceDwdr"), 0);
    EXPECT_EQ(board.logCount("ZEL_hwidForceDwdr wideDynamicRange = 1!"), 1U);

    VinBuffers in;
    ASSERT_EQ(ask(kVin, in.request), 0);
    EXPECT_EQ(in.caps, block.caps.put(54, Bytes{1}).put(72, le32(0x20)));
    EXPECT_EQ(in.capsEx, block.capsEx.put(72, le32(0x20)));
}

// ---- Video out ----

TEST_F(Video, HandsOutTheVideoOutput)
{
    loadWith(kVideoOutFile, videoOutFile(noise(128) + Bytes(128, 0xFF), noise(2052, 2) + Bytes(2052, 0xFF)));
    EXPECT_EQ(board.logCount("ptrCnt"), 1U);
    EXPECT_TRUE(board.logged("pVideoOutCaps ptrCnt = 2 > 1."));

    VoutBuffers out;
    Bytes request = out.request;
    ASSERT_EQ(ask(kVout, out.request), 0);
    EXPECT_EQ(out.request, request.put(0, le32(7)).put(12, words({3, 4, 5, 6})));
    EXPECT_EQ(out.caps, noise(128));
    EXPECT_EQ(out.mode, noise(2052, 2));

    const std::tuple<size_t, u32, const char *> refusals[] = {{4, 0, "para: pVideoOutCaps is NULL"},
                                                              {8, 0, "para: pVoutMode is NULL"},
                                                              {4, kWild, "JOQ_memCopyToUser failed\n"},
                                                              {8, kWild, "JOQ_memCopyToUser failed\n"}};
    for (const auto &[offset, address, line] : refusals) {
        board.clearLog();
        EXPECT_EQ(Device("zelHwid").send(kVout, Bytes(request).put(offset, le32(address))), -1);
        EXPECT_TRUE(board.logged(line));
        EXPECT_TRUE(board.logged("Copy error !"));
    }
}

TEST_F(Video, BrokenVideoOutFileAnswersWithZeroWordsAndNoBlocks)
{
    loadWith(kVideoOutFile, videoOutFile(noise(128), {}).slice(0, 255));
    EXPECT_TRUE(board.logged("CfgSize = 256 > 255"));

    VoutBuffers out;
    Bytes request = out.request;
    ASSERT_EQ(ask(kVout, out.request), 0);
    EXPECT_EQ(out.request, request.put(0, le32(0)).put(12, Bytes(16)));
    EXPECT_EQ(out.caps + out.mode, Bytes(128 + 2052, kUntouched));
}

// ---- Damaged files ----

TEST_F(Video, CutFilesAreRefused)
{
    board.hwid[Hwid::VideoChannels] = 2;
    board.load();
    VideoInBlock block = fullBlock();
    block.capsEx.clear();
    const std::pair<std::string, Bytes> files[] = {
        {kVideoInFile, block.bytes()},
        {kMultiVideoInFile, multiFile(2, VideoInBlock().bytes() + VideoInBlock().bytes())},
        {kVideoOutFile, videoOutFile(noise(128), {})},
    };
    for (const auto &[path, file] : files) {
        SCOPED_TRACE(path);
        for (size_t cut = 1; cut <= file.size(); cut += 13) {
            restartWith(path, file.slice(0, file.size() - cut));
            EXPECT_TRUE(board.logged(" > ")) << cut;
            EXPECT_FALSE(path == kVideoOutFile ? hasVideoOut() : hasVideoIn()) << cut;
        }
        restartWith(path, file);
        EXPECT_TRUE(path == kVideoOutFile ? hasVideoOut() : hasVideoIn());
        removeFile(path);
    }
}

TEST_F(Video, AbsurdCountsAreRefused)
{
    board.load();
    const Bytes format = le32(1) + formatWithSplices(0, {});
    const Bytes in = VideoInBlock{.formatsP = format, .light = le32(1) + Bytes(64)}.bytes();
    const Bytes out = videoOutFile({}, {});
    const struct {
        std::string path;
        size_t offset;
        u32 count;  // times its element's size, most are 0 in 32 bits
        const char *line;
    } cases[] = {
        {kVideoInFile, 0, 0x02000000, "offset = 4294967295 > "},
        {kVideoInFile, 4, 33, "formatCnt = 33 > 32!"},
        {kVideoInFile, 44, 0x10000000, "LoadVideoInFormatP failed!"},
        {kVideoInFile, 68, 0x02000000, "LoadVideoInFormatP failed!"},
        {kVideoInFile, 136, 0xFFFFFFFF, "LoadVideoInFormatN failed!"},
        {kVideoInFile, 140, 0x00400000, "offset = 4294967295 > "},
        {kVideoInFile, 176, 0x04000000, "offset = 4294967295 > "},
        {kVideoInFile, 228, 0x10000000, "binLoadLightCaps failed!"},
        {kVideoOutFile, 4, 0x02000000, "offset = 4294967295 > 128"},
        {kVideoOutFile, 8, 0x40000000, "CfgSize = 4294967295 > 128"},
    };
    for (const auto &[path, offset, count, line] : cases) {
        SCOPED_TRACE(path + " at " + std::to_string(offset));
        restartWith(path, Bytes(path == kVideoOutFile ? out : in).put(offset, le32(count)));
        EXPECT_TRUE(board.logged(line));
        EXPECT_FALSE(hasVideoIn() || hasVideoOut());
        removeFile(path);
    }
}

}  // namespace
