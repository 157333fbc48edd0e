// The RFID reader module on SPI.
#include "tests/chips/rfid_module.h"
#include "tests/mcu/access_fixture.h"

namespace {

using namespace rig;

// The module is attached while the fixture is built, before a test calls load(). It stays wired to
// kReadyPin; the argument of load() changes only the pin that the driver is told.
class Rfid : public AccessTest {
protected:
    void load(u32 readyPin = kReadyPin)
    {
        describe({onSpi(7, readyPin)});
        board.load();
        device.emplace("zelMcu");
    }

    // Unasked data is read back in blocks of 250 bytes, so the 18-byte tag frame is followed by
    // 232 zeros.
    static Bytes block(const Bytes &frame) { return Bytes(250).put(0, frame); }
    // The text ends at the first NUL of the 32-byte answer. The string is built before the
    // temporary buffer goes away at the end of the statement.
    std::string versionText() { return reinterpret_cast<const char *>(device->query(command(18), Bytes(32)).data()); }

    RfidModule &module = board.attach<RfidModule>(1, 0, kReadyPin);
    const Bytes tag = RfidModule::frame(0x11, hex("e2 00 34 12"));
};

TEST_F(Rfid, ReadsTheVersionAndUploadsToItsAddress)
{
    load();
    EXPECT_TRUE(board.pin(kPowerPin).level());
    EXPECT_EQ(device->query(command(16), Bytes(64)).as<u32>(), 200U);
    EXPECT_EQ(versionText(), "RFID 1.2");

    // 401 bytes make two packets of 200 and one byte more, so the 0x60 request announces 3 packets
    // and the last packet is filled up with 199 zeros.
    const Bytes image = noise(401);
    EXPECT_EQ(device->send(command(7), Request{kType, 0, 401}), 0);
    EXPECT_EQ(put(6, image), 401);
    const Time begin = now();
    EXPECT_EQ(put(8, {}), 0);
    EXPECT_TRUE(near(now() - begin, 10s));
    // The first request goes to ff ff ff fe ff, the upload to 11 22 33 44 55. The two bytes after
    // aa aa count what follows them: 0x0a is 10 of the 14 bytes.
    EXPECT_EQ(module.requests, (Frames{hex("aa aa 00 0a 00 ff ff ff fe ff 00 0a f6 fe"),
                                       hex("aa aa 00 0d 00 11 22 33 44 55 00 60 01 00 03 58 da"),
                                       RfidModule::frame(0x61, hex("01") + image.slice(0, 200)),
                                       RfidModule::frame(0x61, hex("01") + image.slice(200, 200)),
                                       RfidModule::frame(0x61, hex("01") + image.slice(400) + Bytes(199)),
                                       RfidModule::frame(0x62, hex("01"))}));

    module.requests.clear();
    module.nextAnswer = {RfidModule::frame(0xE1, hex("01 01"))};
    EXPECT_EQ(put(6, image), -1);
    // This size needs 65536 packets, one more than the two-byte count in the 0x60 request can
    // hold, so nothing is sent for it.
    device->send(command(7), Request{kType, 0, 65535 * 200 + 1});
    EXPECT_EQ(module.requests.size(), 1U);
}

TEST_F(Rfid, AVersionIsCutToFit)
{
    load();
    // A frame has 14 bytes besides its data, so 236 characters fill a whole 250-byte block. Of
    // these 31 come through, which leaves room for the NUL.
    for (const u32 length : {0, 236}) {
        module.nextAnswer = {RfidModule::frame(0x8A, Bytes(length, 'v'))};
        EXPECT_EQ(versionText(), std::string(std::min(length, 31U), 'v'));
    }
}

TEST_F(Rfid, EachKindOfReplyEndsARequestInItsWay)
{
    load();
    const Bytes request = RfidModule::frame(0x18, hex("01 02 03 04"));
    const Bytes parameters = RfidModule::frame(0x99, hex("00 00 07 08 09 0a"));
    const auto spoilt = [](Bytes frame) { return frame.put(frame.size() - 1, Bytes{static_cast<u8>(~frame.back())}); };
    // The blocks 55 aa and 0xE1 with 02 are passed over, and the 0x82 behind them ends the
    // request. A length of 247 plus the 4 bytes before it makes 251, one more than a block; 0 is
    // less than the 10 of an empty frame.
    const struct {
        Frames answer;
        int result;
        const char *log;
    } cases[] = {
        {{spoilt(RfidModule::frame(0x98, hex("00 00")))}, 0, "set param recv ACK success"},
        {{RfidModule::frame(0x98, hex("00 01"))}, -1, "set param recv ACK fail"},
        {{RfidModule::frame(0x99, hex("01 00"))}, -1, "read param, recv ACK fail"},
        {{hex("55 aa"), RfidModule::frame(0x82, {})}, 0, "RFIDSPI_transfer error: 55 aa"},
        {{RfidModule::frame(0xE1, hex("02 00")), RfidModule::frame(0x82, {})}, 0, "mode set success"},
        {{spoilt(RfidModule::frame(0x8A, ascii("v")))}, -1, "crc fail,dataCrc"},
        {{RfidModule::frame(0xE1, hex("01 00")).put(2, be16(247))}, -1, "data crc fail"},
        {{RfidModule::frame(0x8A, {}).put(2, be16(0))}, -1, "data crc fail"},
        {{}, -1, "RFID spi timeout"},
    };
    for (const auto &one : cases) {
        board.clearLog();
        module.nextAnswer = one.answer;
        EXPECT_EQ(put(26, request), one.result) << one.log;
        EXPECT_TRUE(board.logged(one.log));
    }

    Bytes buffer = request;
    module.nextAnswer = {parameters};
    // The reply overwrites the caller's buffer but is cut to the request's length: 18 of its 20
    // bytes arrive, and the last two are lost.
    EXPECT_EQ(device->send(command(26), Request{kType, 0, buffer.size(), buffer.data()}), 0);
    EXPECT_EQ(buffer, parameters.slice(0, request.size()));
}

TEST_F(Rfid, KeepsWhatComesUnaskedBeforeDuringAndAfterARequest)
{
    load();
    // The tag still comes first in the data read below, so a failed receive loses nothing that the
    // module has to say.
    module.port().failNext();
    module.emit({tag, noise(250)});
    sleep(200ms);
    EXPECT_TRUE(board.logged("Fail to recv!"));
    module.nextAnswer = {tag, RfidModule::frame(0x82, {}), tag};
    EXPECT_EQ(put(26, RfidModule::frame(0x02, {})), 0);
    sleep(50ms);

    // The 0x82 reply is not among the blocks, since it went to the request. Reading 10 bytes and
    // then the other 990 shows that a read may stop inside a block.
    const Bytes all = block(tag) + noise(250) + block(tag) + block(tag);
    EXPECT_EQ(get(5, 10), all.slice(0, 10));
    EXPECT_EQ(get(5, 4096), all.slice(10));
    EXPECT_EQ(get(5, 4096), Bytes{});
}

TEST_F(Rfid, AFullRingStartsAnew)
{
    load();
    // These are 525 * 250 = 131250 bytes. None of them is left at the end, while the newest block
    // is read back whole.
    module.emit(Frames(525, tag));
    module.emit({noise(250)});
    EXPECT_TRUE(board.waitForLog("ring Buf is full", 20s));
    EXPECT_EQ(get(5, 4096), noise(250));
}

TEST_F(Rfid, TheProcFileCountsTagsAndShowsABlock)
{
    load();
    writeProc("zelMcu", "s");
    EXPECT_EQ(module.requests.at(0).slice(0, 17), hex("aa aa 00 0f 00 ff ff ff fe ff 00 15 03 00 10 7f 02"));
    EXPECT_TRUE(board.logged("RFID num: 7\n"));

    module.emit({tag});
    sleep(20ms);
    // The data of a frame starts at offset 12, where the tag has e2.
    writeProc("zelMcu", "r");
    EXPECT_TRUE(board.logged("rxBuf[12] = e2\n"));
}

TEST_F(Rfid, EndlessDataHoldsUpNeitherARequestNorTheUnload)
{
    load();
    module.port().slow(200ms);
    module.repeats = true;
    module.emit({tag});
    const Time begin = now();
    EXPECT_EQ(device->refuse(command(18), Bytes(32, 0xEE)), Bytes(32, 0xEE));
    EXPECT_LT(now() - begin, 17s);
    EXPECT_TRUE(board.logged("recv ACK timeout"));
    // An open device file keeps the module in use, so it is closed before the unload is tried.
    device.reset();
    EXPECT_EQ(board.tryUnload(), 0);
}

TEST_F(Rfid, WithoutItsPinEveryOperationFails)
{
    load(kNoPin);
    EXPECT_TRUE(board.logged("RFIDSPI_open fail!"));
    EXPECT_FALSE(board.pin(kPowerPin).isClaimed());
    EXPECT_EQ(put(26, hex("aa")), -1);
    EXPECT_EQ(device->send(command(18), Bytes(32)), -1);
}

TEST_F(Rfid, AFailedTransferFailsTheRequestWithNothingOfTheLastReply)
{
    load();
    // This leaves a good reply behind, which a failed request could hand out again. The 0xEE
    // filling below would show it.
    ASSERT_EQ(versionText(), "RFID 1.2");
    for (const auto &[nth, line] : {std::pair{1, "Fail to send data!"}, {2, "Fail to recv!"}}) {
        board.clearLog();
        module.port().failNth(nth);
        Bytes version(32, 0xEE);
        const Time begin = now();
        EXPECT_EQ(device->ioctl(command(18), version.data()), -1) << line;
        EXPECT_LT(now() - begin, 1s) << "no wait for a reply";
        EXPECT_TRUE(board.logged(line));
        EXPECT_EQ(version, Bytes(32, 0xEE)) << line;
    }
    EXPECT_EQ(versionText(), "RFID 1.2");
}

}  // namespace
