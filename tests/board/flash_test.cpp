// /dev/qv_flash and its proc file, against a flash that behaves as one.
#include <gmock/gmock.h>
#include <sys/mman.h>
#include <unistd.h>
#include <zel/flash.h>
#include <zel/platform.h>

#include <random>

#include "tests/chips/spi_nor.h"
#include "tests/sweep/not_started.h"

namespace rig {
namespace {

// Tests the flash device and its proc file against an emulated SPI NOR chip, both by contents and
// by the exact commands that reach the chip. A test adjusts the fixture's cfg, then calls load, or
// loadAs to run on a chip chosen by name. The transfers are helpers around the device's file
// descriptor, and commands() takes the traffic since it was last called. The emulated chip can be
// made to fail a chosen transfer or to stay busy, which the error tests use.
constexpr u32 kBegin = 0xC0046501, kEnd = 0xC0046502, kErase = 0xC0046508, kInfo = 0xC004650D, kProtect = 0xC004650F;
constexpr u32 kClock = 156, kDataIn = 157, kDataOut = 158, kSelect = 159, kControl = 160, kProgram = 161;
constexpr u32 kMiB = 1 << 20;
using Info = std::array<u32, 4>;

class Flash : public BoardTest {
protected:
    void load()
    {
        board.configure(zel::ModuleId::Flash, cfg);
        board.load();
    }

    // Only a compiled record can name its chip, so this starts the module again on a record that does.
    void loadAs(const std::string &name)
    {
        if (!Device::exists("qv_flash"))
            load();
        // Patches the loaded record in place: the pointer at byte 60 gets a kernel copy of the
        // name with its closing zero. The module must exit and start again after that, since the
        // start is what chooses the chip.
        Address record = 0;
        ASSERT_EQ(board.call("ZEL_cfgGet", 68, out(record)), 0);
        poke(record + 60, le32(kernelCopy(ascii(name) + hex("00"))));
        ASSERT_EQ(board.callInternal("ZEL_FlashExit"), 0);
        ASSERT_EQ(board.callInternal("ZEL_FlashInit"), 0);
    }

    // A driver's plain -1 comes through libc as errno 1, so a result of -1 stands for exactly that
    // and can be told from -EFAULT.
    static int result(ssize_t count) { return count < 0 ? -errno : count; }
    static int writeAt(const Device &flash, u64 offset, ByteView data)
    {
        // The positioned calls leave the file's own position alone, so the order of the tests'
        // reads and writes does not shift their offsets.
        return result(pwrite64(flash.fd(), data.data(), data.size(), offset));
    }
    static int readAt(const Device &flash, u64 offset, std::span<u8> data)
    {
        return result(pread64(flash.fd(), data.data(), data.size(), offset));
    }
    static int erase(const Device &flash, u32 offset, u32 length)
    {
        return flash.send(kErase, words({offset, length}));
    }

    // The traffic since the last call, without status polls, and with at most five bytes of each command.
    Frames commands()
    {
        Frames heads;
        for (const Transfer &transfer : chip.port().transfers()) {
            // The number of polls depends on timing, so they would make the expected traffic
            // unstable.
            if (transfer.written[0] != 0x05)
                heads.push_back(transfer.written.slice(0, std::min<size_t>(5, transfer.written.size())));
        }
        chip.port().clear();
        return heads;
    }

    // Works on the three sectors from `base`, and watches one more on either side.
    void agreeWithAnArray(u32 base)
    {
        // The array covers five sectors, of which the first and the last are the watched ones, so
        // base must be at least one sector in.
        constexpr u32 kSector = 0x10000;
        const u32 origin = base - kSector;
        Bytes array = noise(5 * kSector);
        chip.store(origin, array);
        const Device flash("qv_flash");
        std::mt19937 random(base);

        for (u32 round = 0; round < 24; ++round) {
            // Falls in the first two of the three working sectors. The longest erase, a sector and
            // a half, rounds up to two sectors and so still ends before the watched one.
            const u32 offset = kSector + random() % (2 * kSector);
            if (round % 8 == 4) {
                const u32 length = 1 + random() % (kSector + kSector / 2);
                ASSERT_EQ(erase(flash, origin + offset, length), 0);
                // The start is rounded down and the length rounded up, each by itself: an erase of
                // 2 bytes at 0x1ffff clears one sector only, though the second byte lies in the
                // next.
                std::fill_n(array.begin() + offset / kSector * kSector, (length + kSector - 1) / kSector * kSector,
                            0xff);
            } else {
                const Bytes data = noise(1 + random() % 900, round + 2);
                // Writes must begin on a page of 0x100 bytes, so the low byte of the offset is
                // dropped; the length is free.
                ASSERT_EQ(writeAt(flash, origin + (offset & ~0xffU), data), static_cast<int>(data.size()));
                // Programming can only turn ones into zeros, so over old data the model is the AND
                // of both.
                for (u32 i = 0; i < data.size(); ++i)
                    array[(offset & ~0xffU) + i] &= data[i];
            }
            Bytes back(1 + random() % 5000);
            // Starts 300 bytes before the offset, off any page border, and may reach into the
            // watched sector in front.
            ASSERT_EQ(readAt(flash, origin + offset - 300, back), static_cast<int>(back.size()));
            ASSERT_EQ(back, array.slice(offset - 300, back.size())) << "round " << round;
        }
        // Looks at all five sectors in the chip itself, since the reads above went through the
        // driver and covered only parts.
        EXPECT_TRUE(chip.contents(origin, array.size()) == array);
        EXPECT_FALSE(chip.fourByteMode || chip.writeEnabled);
    }

    ZEL_FlashCfg cfg{
        .device = {.busId = 2, .cs = 0, .bitLen = 8, .freq = 12000000, .mode = 3, .csPinCfg = {kSelect}},
        .fpgaControlGpio = kControl,
        .fpgaProgramGpio = kProgram,
        .ownsBus = 1,
        .bus = {.busId = 2, .pins = {{kClock}, {kDataIn}, {kDataOut}}},
    };
    SpiNor &chip = board.attach<SpiNor>(2, 0);
};

TEST_F(Flash, AgreesWithAnArray)
{
    cfg.ownsBus = 0;
    load();
    agreeWithAnArray(0x120000);
    EXPECT_EQ(chip.settings.hertz, 12000000u);

    // The other chips that take three address bytes, with never a command of four.
    for (const char *name : {"S25FL127S_128K", "MX25L25645G"}) {
        SCOPED_TRACE(name);
        loadAs(name);
        // Leaves out the traffic of the start, so that the check below is about the reads, writes
        // and erases alone.
        chip.port().clear();
        agreeWithAnArray(0x120000);
        for (const Bytes &head : commands())
            EXPECT_THAT(head[0], testing::Not(testing::AnyOf(0xb7, 0x13, 0x12, 0xdc))) << head;
    }
}

TEST_F(Flash, AgreesWithAnArrayAcross16MiB)
{
    loadAs("W25Q256JV");
    // The three sectors begin at 0xff0000, 0x1000000 and 0x1010000, so single transfers can cross
    // the point where three address bytes run out.
    agreeWithAnArray(0xff0000);
}

TEST_F(Flash, AgreesWithAnArrayInFullDuplex)
{
    // Set before loadAs, so that the module starts with these values in place.
    board.hwid[Hwid::Line] = Hwid::Omu;
    board.hwid[Hwid::Chip] = 64;
    loadAs("W25Q256JV");
    agreeWithAnArray(0x1230000);
}

TEST_F(Flash, ChoosesTheChipByTheStartOfItsName)
{
    // A chip is taken when its full name begins with the configured one, so "W" and "MX25" are
    // enough. "W25Q256JVX" is longer than the name it resembles, matches nothing and ends at the
    // 16 MiB default. "S25FL127S" would also fit the entry with 0x20000 sectors, but gets the one
    // with 0x10000.
    const std::tuple<const char *, Info, const char *> cases[] = {
        {"S25FL127S_128K", {4, 16 * kMiB, 0x100, 0x20000}, "01 20 18 4d"},
        {"S25FL127S", {4, 16 * kMiB, 0x100, 0x10000}, "01 20 18 4d"},
        {"MX25", {4, 32 * kMiB, 0x100, 0x10000}, "c2 20 19"},
        {"W25Q256JVX", {4, 16 * kMiB, 0x100, 0x10000}, "01 20 18 4d"},
        {"W", {4, 32 * kMiB, 0x100, 0x10000}, "ef 40 19"},
    };
    for (const auto &[name, info, id] : cases) {
        loadAs(name);
        EXPECT_EQ(Device("qv_flash").query<Info>(kInfo), info) << name;
        Bytes answer(8);
        const int length = board.callInternal("ZEL_spiFlashGetid", board.address("gFlashDevHDL"), out(answer), 8);
        EXPECT_EQ(answer.slice(0, length), hex(id)) << name;
    }
    // Neither the starts nor the id calls have spoken to the chip: the id comes from what the
    // driver knows of the chosen name.
    EXPECT_EQ(chip.port().count(), 0u);
}

TEST_F(Flash, OnlyWritesAndSeeksMoveThePosition)
{
    load();
    const Device flash("qv_flash");
    // One past the last byte is refused. The two calls after it show that the offset is taken as
    // absolute whatever the origin: SEEK_CUR with 0x200 lands on 0x200, though the position was
    // 0xffffff.
    EXPECT_EQ(lseek(flash.fd(), 16 * kMiB, SEEK_SET), -1);
    EXPECT_EQ(lseek(flash.fd(), 16 * kMiB - 1, SEEK_END), 0xffffff);
    EXPECT_EQ(lseek(flash.fd(), 0x200, SEEK_CUR), 0x200);

    // The read does not move the position, so the write after it lands on 0x200, too.
    EXPECT_EQ(flash.read(1), hex("ff"));
    EXPECT_EQ(flash.write(Bytes(0x100, 0x11)), 0x100);
    chip.port().failNext();
    EXPECT_EQ(flash.write(hex("22")), -1);
    // The failed write has left the position at 0x300, so this byte goes there. It moves the
    // position to 0x301, which is not the start of a page, and the next write is refused for that.
    EXPECT_EQ(flash.write(hex("33")), 1);
    EXPECT_EQ(flash.write(hex("44")), -1);
    EXPECT_TRUE(board.logged("spiflash write error: offset = 0x301 ,len= 0x1"));
    EXPECT_EQ(erase(flash, 0x12345, 0x10001), 0);
    // The two 06 in a row are the failed transfer and the first of the write that follows it. The
    // erase of 0x10001 bytes at 0x12345 becomes the sectors at 0x10000 and 0x20000.
    EXPECT_EQ(commands(), frames("03 00 02 00 00 | 06 | 02 00 02 00 11 | 06 | 06 | 02 00 03 00 33 | "
                                 "06 | d8 01 00 00 | 06 | d8 02 00 00"));
}

TEST_F(Flash, RefusesWhatItCannotReachWithoutTouchingTheChip)
{
    Bytes data(0x200);
    // MX25 reports 32 MiB but is worked with three address bytes, so its reach ends at 16 MiB.
    for (const auto &[name, end] : {std::pair{"S25", 16 * kMiB}, {"MX25", 16 * kMiB}, {"W25", 32 * kMiB}}) {
        loadAs(name);
        const Device flash("qv_flash");
        // With 0x200 bytes the first range runs over the end, the second lies past it, and the
        // third wraps: 0xffffff00 + 0x200 is 0x100 in 32 bits.
        for (const u32 offset : {end - 0x100, end + 0x100, 0xffffff00}) {
            EXPECT_EQ(readAt(flash, offset, data), -1) << name << offset;
            EXPECT_EQ(writeAt(flash, offset, data), -1) << name << offset;
            EXPECT_EQ(erase(flash, offset, 0x200), -1) << name << offset;
        }
        // An offset cut to 32 bits would become 0 here and the write would go through.
        EXPECT_EQ(writeAt(flash, 1ULL << 32, data), -1);
        // 0x10000 + 0xffff0001 wraps to 1, so a check of the plain sum would let this erase pass.
        EXPECT_EQ(erase(flash, 0x10000, 0xffff0001), -1);
        EXPECT_EQ(erase(flash, 0, 0), 0);
        EXPECT_EQ(chip.port().count(), 0u) << name;
        // The last 0x200 bytes can still be read, which shows that the limit is not drawn too
        // tight.
        EXPECT_EQ(readAt(flash, end - 0x200, data), 0x200);
        chip.port().clear();
    }
}

TEST_F(Flash, BadBuffersAndCommandsChangeNothing)
{
    load();
    const Device flash("qv_flash");
    auto *pages = static_cast<u8 *>(mmap(nullptr, 8192, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    // Makes the second page unreachable, so that of 4097 bytes only the last one faults.
    mprotect(pages + 4096, 4096, PROT_NONE);
    EXPECT_EQ(flash.write(pages, 4097), -EFAULT);
    for (const u32 command : {kErase, kInfo, kProtect, 0xC0046505, 0xC004650C, 0xC004650E, 0u})
        EXPECT_EQ(flash.ioctl(command, kWildPointer), -1) << command;
    for (const u32 number : {3, 4, 6, 7, 9, 10, 11})
        EXPECT_EQ(flash.ioctl(0xC0046500 + number), 0) << number;
    EXPECT_EQ(flash.send(kProtect, 1), -1) << "only one chip has it";
    EXPECT_EQ(flash.read(nullptr, 1), -1);
    EXPECT_EQ(chip.port().count(), 0u);

    // Unlike the write, a read finds the bad buffer only when it copies out, after the chip has
    // been read.
    EXPECT_EQ(flash.read(pages, 4097), -EFAULT);
    EXPECT_TRUE(board.logged("copy to user efalut"));
    munmap(pages, 8192);
}

TEST_F(Flash, LeavesFourByteModeWhateverFails)
{
    loadAs("W25");
    const Device flash("qv_flash");
    // One byte more than a page, so that the write and the read each need a second command at
    // 0x1234600.
    Bytes data(0x101, 0x5a);
    const std::pair<std::function<int()>, const char *> operations[] = {
        {[&] { return writeAt(flash, 0x1234500, data); },
         "b7 | 06 | 12 01 23 45 00 | 04 | 06 | 12 01 23 46 00 | 04 | e9"},
        {[&] { return readAt(flash, 0x1234500, data); }, "b7 | 13 01 23 45 00 | 13 01 23 46 00 | e9"},
        {[&] { return erase(flash, 0x1234500, 1); }, "b7 | 06 | dc 01 23 00 00 | 04 | e9"},
    };
    for (const auto &[run, expected] : operations) {
        chip.port().clear();
        EXPECT_GE(run(), 0);
        EXPECT_EQ(commands(), frames(expected));
        // The first three transfers are the switch to four address bytes and the two after it.
        // Whichever fails, both the mode and the write enable must be undone, or the next command
        // would be misread by the chip.
        for (const size_t nth : {1, 2, 3}) {
            chip.port().failNth(nth);
            EXPECT_EQ(run(), -1) << expected << nth;
            EXPECT_FALSE(chip.fourByteMode || chip.writeEnabled) << expected << nth;
        }
    }
}

TEST_F(Flash, GivesUpOnAChipThatStaysBusy)
{
    load();
    const Device flash("qv_flash");
    chip.busyUntil = Time::max();
    EXPECT_EQ(writeAt(flash, 0x100, Bytes(0x200)), -1);
    // One enable and one program command, then 2001 polls until the driver gives up; the second
    // page is not begun.
    EXPECT_EQ(chip.port().count(), 2 + 2001u);
    EXPECT_TRUE(board.logged("Write failed offset: 0x100 , length: 0x200  now: 0x100"));
    chip.port().clear();
    EXPECT_EQ(erase(flash, 0x10001, 0x20000), -1);
    // An erase is given longer, 5001 polls, and it too stops at its first sector, which the log
    // shows rounded down to 0x10000.
    EXPECT_EQ(chip.port().count(), 2 + 5001u);
    EXPECT_TRUE(board.logged("erase failed offset: 0x10001 , length: 0x20000  now: 0x10000"));
}

TEST_F(Flash, ChecksTheWriteProtectionThatItSets)
{
    loadAs("W25");
    const Device flash("qv_flash");
    EXPECT_EQ(flash.send(kProtect, 2), -1);
    EXPECT_EQ(flash.send(kProtect, 0), 0);
    // The value 2 has caused no traffic. For 0 the driver writes 42, then reads the register back
    // to compare.
    EXPECT_EQ(commands(), frames("06 | 31 42 | 04 | 06 | 35 00 00 00 | 04"));
    EXPECT_EQ(flash.send(kProtect, 1), 0);
    EXPECT_EQ(chip.status2, 0x02);

    // The chip now ignores the write and keeps 0x02 from the call before, so the reading differs
    // from the 0x42 that was sent.
    chip.status2Locked = true;
    EXPECT_EQ(flash.send(kProtect, 0), -1);
    EXPECT_TRUE(board.logged("write WSR failed[0x42][0x2]"));
}

TEST_F(Flash, HandsTheLinesOverOnItsOwnBusAndOnThePlatforms)
{
    ZEL_PlatformCfg platform{};
    // The platform describes the same bus as the flash record, so the second round can find the
    // lines after cfg.bus has been emptied.
    platform.spi[1].params = cfg.bus;
    platform.spi[2].params.busId = platform.i2c[0].params.busId = 0xffff;
    board.configure(zel::ModuleId::Platform, platform);
    load();

    for (const bool ownBus : {true, false}) {
        if (!ownBus) {
            board.unload();
            cfg.ownsBus = 0;
            cfg.bus = {};
            load();
        }
        const Device flash("qv_flash");
        EXPECT_EQ(flash.ioctl(kBegin), 0);
        for (const u32 pin : {kClock, kDataOut, kSelect, kControl, kProgram})
            EXPECT_TRUE(Pin(pin).isOutput()) << pin;
        EXPECT_FALSE(Pin(kDataIn).isOutput() || Pin(kControl).level() || Pin(kProgram).level());
        // The control pin must switch before the lines are driven; at the end the order is
        // reversed, with the lines released before the control pin goes back.
        EXPECT_LT(Pin(kControl).history().back().time, Pin(kDataOut).history().back().time);

        EXPECT_EQ(flash.ioctl(kEnd), 0);
        for (const u32 pin : {kClock, kDataIn, kDataOut, kSelect})
            EXPECT_FALSE(Pin(pin).isOutput()) << pin;
        EXPECT_TRUE(Pin(kControl).level() && Pin(kProgram).level());
        EXPECT_LT(Pin(kClock).history().back().time, Pin(kControl).history().back().time);
    }
}

TEST_F(Flash, ListedProductsAlsoGiveUpAnInterruptOrDriveAPin)
{
    const Bytes onRisingEdge = words({4, StandIn("edge").callback(), 0});
    for (const std::string product : {"RigBoard", "Sample-FlashRelease", "Sample-FlashIrq"}) {
        board.hwid.product = product;
        load();
        board.call("VEM_gpioSetDirection", 11, 0);
        // Sets the pin high beforehand, so that a low level after "end" must come from the driver.
        board.call("VEM_gpioSetLevel", 11, 1);
        writeProc("zel_spiflash", "end\n");
        EXPECT_EQ(Pin(11).level(), product != "Sample-FlashRelease");

        // The test takes the clock line's interrupt itself. Unregistering it later succeeds only
        // while it is still registered, so a failure shows that "begin" gave it up.
        ASSERT_EQ(board.call("VEM_gpioRegInt", kClock, in(onRisingEdge)), 0);
        writeProc("zel_spiflash", "begin\n");
        EXPECT_EQ(board.call("VEM_gpioUnregInt", kClock) == 0, product != "Sample-FlashIrq");
        board.unload();
    }
}

TEST_F(Flash, TheDeviceExistsWithoutADriverButDoesNothing)
{
    ZEL_FlashCfg otherType = cfg, noBus = cfg;
    otherType.type = 1;
    noBus.ownsBus = 0;
    noBus.device.busId = 9;
    for (const auto &[record, text] : {std::pair{otherType, "unknow flash type"}, {noBus, "spi pincfg get fail"}}) {
        cfg = record;
        load();
        EXPECT_TRUE(board.logged(text));
        EXPECT_FALSE(procExists("zel_spiflash"));
        Device flash("qv_flash");
        Bytes data(4);
        EXPECT_THAT(
            (std::array{readAt(flash, 0, data), flash.write(data), erase(flash, 0, 1), flash.send(kProtect, 0)}),
            testing::Each(-1));
        // This request still reports success, but the program pin has no level on record.
        EXPECT_EQ(flash.ioctl(kBegin), 0);
        EXPECT_EQ(Pin(kProgram).levels(), "");
        // The object lives until the end of the round, so it is closed by hand before the driver
        // goes.
        flash.close();
        board.unload();
    }
}

TEST_F(Flash, AnOpenFailsWhenItsBusCannotStart)
{
    // The bus starts with the open and not with the load, so the device is there and only opening
    // it fails.
    cfg.bus.busId = 9;
    load();
    EXPECT_EQ(Device::tryOpen("qv_flash"), -1);
    EXPECT_TRUE(board.logged("spi9 bus init failed!"));
    EXPECT_TRUE(board.logged("Flash_open err"));

    writeProc("zel_spiflash", "end\n");
    EXPECT_EQ(Pin(kProgram).levels(), "");
    writeProc("zel_spiflash", "rstpgm\n");
    // The reset of the program pin does not need the bus and still gives a low pulse of 200 ms.
    EXPECT_TRUE(near(Pin(kProgram).pulses(false).at(0), 200ms));
}

TEST_F(Flash, ProcCommandsReachTheChip)
{
    load();
    // Of these, only "id" and "regw" with two values reach the chip. The count in the message
    // includes the command word, so "erase 0x10000" has 2 where 3 are needed.
    for (const char *line : {"id\n", "regw 0x31 66", "erase 0x10000\n", "erase 0 x\n", "regw 1\n", "what 1 2\n", "\n"})
        EXPECT_GT(writeProc("zel_spiflash", line), 0);
    sleep(10ms);
    // Numbers follow their prefix: 065 is octal for 0x35, as 66 above was decimal for 0x42.
    writeProc("zel_spiflash", "regr 065\n");
    writeProc("zel_spiflash", "erase 0x20000 1\n");
    EXPECT_EQ(writeProc("zel_spiflash", "id" + std::string(254, ' ')), -1);
    EXPECT_EQ(commands(), frames("9f 00 00 00 00 | 06 | 31 42 | 35 00 00 00 | 06 | d8 02 00 00"));
    for (const char *text : {"ID: 0x1 0x20 0x18 0x4d", "0x42  0x42 0x42", "cmd erase or para count 2 invalid",
                             "cmd what or para count 3 invalid", "iAddr = 0x20000 iSize=0x1"})
        EXPECT_TRUE(board.logged(text));
    EXPECT_EQ(readProc("zel_spiflash"), "");
}

// A failed transfer ends each dump early, to keep the test short.
TEST_F(Flash, DumpsToFilesWithoutHoles)
{
    load();
    const Bytes mark = noise(4096);
    chip.store(0x300001, mark);
    chip.store(0x400001, mark);
    // The dump reads 256 bytes at a time, so 4096 transfers make the first block of 1 MiB. Sixteen
    // more bring the 4096 marked bytes at 0x400001, and the next one fails. The file must hold
    // both pieces back to back.
    chip.port().failNth(4096 + 17);
    writeProc("zel_spiflash", "read 0x300001 0x280000\n");
    EXPECT_TRUE(board.logged("block_num = 2\n"));
    EXPECT_TRUE(readFile("/var/tmp/flash_rawdata") == mark + Bytes(kMiB - 4096, 0xff) + mark);

    // The second dump goes to the working directory, so the test chooses it first.
    ASSERT_EQ(chdir("/tmp"), 0);
    chip.store(0, mark);
    // 700 transfers succeed, which is 700 * 256 = 0x2bc00 bytes, the offset in the error message;
    // all of them must be in the file.
    chip.port().failNth(701);
    writeProc("zel_spiflash", "file\n");
    EXPECT_TRUE(readFile("/tmp/fpga_file.bin") == mark + Bytes(700 * 256 - 4096, 0xff));
    EXPECT_TRUE(board.logged("flash read 167936 bytes,, 1"));
    EXPECT_TRUE(board.logged("read flash offset=0x2bc00, len=0x100 error"));
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    NotStarted{"FlashWithoutADriver",
               [](Board &board) {
                   board.configure(zel::ModuleId::Flash, ZEL_FlashCfg{.type = 1, .device = {1, 0, 8, 1000000, 0}});
               },
               {"qv_flash"},
               {ZEL_FLASH_UPDATE_BEGIN, ZEL_FLASH_UPDATE_END, ZEL_FLASH_GET_INFO}},
};

INSTANTIATE_TEST_SUITE_P(Board, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
}  // namespace rig
