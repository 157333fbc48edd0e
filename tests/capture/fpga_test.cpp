// The FPGA's loaders, its supervision, and register and bulk access.
#include <zel/reset.h>

#include "tests/capture/fpga_fixture.h"

namespace rig {
namespace {

using Port = FpgaConfigPort;

// Sends bitstreams, bulk data and register requests to modelled FPGAs and compares what arrives,
// how it is cut into transfers and which pins move. start() takes a record, loads the board and
// opens the device. A bitstream then needs kStart, its pieces through kLoad and finally kEnd, the
// order that stream() keeps. The first word of the record selects the loader, 0 for passive
// serial, 1 for none and 2 for slave serial, and the part from offset 1156 selects the bus for the
// registers.
constexpr u32 kRead = fpgaCommand(13);
constexpr u32 kWrite = fpgaCommand(14);
constexpr u32 kStart = fpgaCommand(15);
constexpr u32 kEnd = fpgaCommand(16);
constexpr u32 kLoad = fpgaCommand(17);
constexpr u32 kTransfer = fpgaCommand(40);
constexpr u32 kResetPin = 209;
constexpr u32 kIrqPin = 210;
constexpr u32 kRebootPin = 211;

// With writeMode 1 the bits are clocked out over the pins and SPI stays idle; with 0 the bytes go
// over the SPI device of the registers.
Bytes passiveSerial(u16 writeMode)
{
    const auto pins = std::to_array<u16>({204, 205, 206, 207, 208, kResetPin, kNoPin, writeMode});
    return fpgaRecord().put(0, le32(0) + bytesOf(pins));
}

// With ownSpi 1 the bitstream uses the device described here, chip select 1 on SPI 3; with 0 it
// shares chip select 0 with the registers.
Bytes slaveSerial(u32 ownSpi)
{
    const auto pins = std::to_array<u16>({kNoPin, 204, 208, 205});
    return fpgaRecord().put(0, le32(2) + bytesOf(pins) + words({ownSpi, 0, 3, 1, 8, 10000000, 0}));
}

class Fpga : public BoardTest {
protected:
    void start(const Bytes &record)
    {
        board.configure(zel::ModuleId::Fpga, record);
        board.load();
        fpga.emplace("zelFpga");
    }

    // Returns the number of bytes that the driver took. The request carries the address of the
    // piece, not its contents.
    int write(const Bytes &piece) { return fpga->send(kLoad, words({0, addressOf(piece), piece.size(), 0, 0, 0, 0})); }

    // Direction 1 writes to the chip and 0 reads from it. The 100 fits the time that a read
    // without an interrupt has to wait at least.
    int transfer(u32 address, u32 length, u32 direction)
    {
        return fpga->send(kTransfer, Bytes(80).put(0, words({address, length, 100, direction})));
    }

    void stream(const Port &chip, std::initializer_list<size_t> pieces, u32 seed)
    {
        Bytes whole;
        EXPECT_EQ(fpga->ioctl(kStart), 0);
        for (const size_t length : pieces) {
            // A new seed for each piece, so that swapped or repeated pieces would spoil the
            // comparison.
            const Bytes piece = noise(length, seed++);
            EXPECT_EQ(write(piece), static_cast<int>(length));
            whole += piece;
        }
        EXPECT_EQ(fpga->ioctl(kEnd), 0);
        EXPECT_TRUE(chip.bitstream == whole);
    }

    std::vector<size_t> lengths(u32 chipSelect)
    {
        std::vector<size_t> all;
        for (const Transfer &cycle : board.spi(3, chipSelect).transfers())
            all.push_back(cycle.written.size());
        return all;
    }

    std::optional<Device> fpga;
};

TEST_F(Fpga, PassiveSerialClocksEveryBitOutAndStopsAtAnError)
{
    // The model is given the length of the whole bitstream, 1 + 33 + 0 + 7 = 41; the other loader
    // tests size theirs in the same way.
    const auto &chip = board.attach<Port>(3, 0, 41);
    start(passiveSerial(1));
    stream(chip, {1, 33, 0, 7}, 1);
    EXPECT_EQ(board.pin(kResetPin).levels(), "010101");
    // No SPI transfer took place, so the bits went out over the pins.
    EXPECT_EQ(chip.port().count(), 0U);

    EXPECT_EQ(fpga->ioctl(kStart), 0);
    board.pin(Port::kStatus).drive(false);
    EXPECT_EQ(write(hex("a5 5a")), -1);
    EXPECT_TRUE(board.logged("Nstatus is HIGH!! ( 0)!"));
    const Time before = now();
    // After the broken load the end still waits about 200 ms before it gives up.
    EXPECT_EQ(fpga->ioctl(kEnd), -1);
    EXPECT_TRUE(near(now() - before, 200ms));
}

TEST_F(Fpga, BothLoadersSendOverTheRegisterAccessesDevice)
{
    const auto &chip = board.attach<Port>(3, 0, 5010);
    for (const Bytes &record : {passiveSerial(0), slaveSerial(0)}) {
        start(record);
        chip.port().clear();
        // The first word is 0 or 2, so the two loaders get different data and a leftover bitstream
        // would not match.
        stream(chip, {3, 5000, 7}, record[0] + 1);
        // Pieces are cut at 4096 bytes, so 5000 becomes 4096 + 904, and short pieces are not
        // joined.
        EXPECT_EQ(lengths(0), (std::vector<size_t>{3, 4096, 904, 7}));

        // The address cannot be read, and the count stays at four, so nothing was sent.
        EXPECT_EQ(fpga->send(kLoad, words({0, 0x10, 4, 0, 0, 0, 0})), -1);
        EXPECT_EQ(chip.port().count(), 4U);
        chip.port().failNext();
        EXPECT_EQ(write(hex("01")), -1);
        fpga.reset();
        board.unload();
    }
}

TEST_F(Fpga, SlaveSerialLoadsAgainAndAgainOverItsOwnDevice)
{
    const auto &chip = board.attach<Port>(3, 1, 10001);
    // With this marker the supervision does not reboot the board for a lost configuration.
    writeFile("/mnt/mtd/fpgaDebug", "");
    start(slaveSerial(1));
    EXPECT_EQ(write(hex("01")), -1) << "before a start";

    stream(chip, {10000, 1}, 1);
    // 10000 bytes go as 4096 + 4096 + 1808, then the single byte. The last 4 bytes come after the
    // data and are not part of the bitstream.
    EXPECT_EQ(lengths(1), (std::vector<size_t>{4096, 4096, 1808, 1, 4}));
    EXPECT_FALSE(board.pin(Port::kProgram).isOutput());

    EXPECT_EQ(fpga->ioctl(kStart), 0);
    chip.port().failNth(2);
    // The second chunk fails, so the bytes of the first are reported; a failure in the first chunk
    // gives -1 instead.
    EXPECT_EQ(write(noise(5000)), 4096);
    stream(chip, {1, 10000}, 5);
}

TEST_F(Fpga, ALostConfigurationRebootsUnlessTheMarkerExists)
{
    const auto &chip = board.attach<Port>(3, 0, 4);
    board.configure(zel::ModuleId::ResetSystem, ZEL_RstSysCfg{ZEL_REBOOT_PIN, kRebootPin, 0});
    start(slaveSerial(0));
    // The wait runs before a bitstream is loaded and again after it, and neither a chip not yet
    // loaded nor a working one may raise the alarm.
    sleep(7s);
    stream(chip, {4}, 1);
    sleep(7s);
    EXPECT_FALSE(board.logged("FPGA is not work!"));

    writeFile("/mnt/mtd/fpgaDebug", "");
    board.pin(Port::kDone).drive(false);
    EXPECT_TRUE(board.waitForLog("FPGA debug mode, do not reboot!", 7s));
    EXPECT_EQ(board.pin(kRebootPin).levels(), "1");

    // Removed while the driver runs, and that is enough for the reboot, so the marker is looked up
    // again at later checks.
    removeFile("/mnt/mtd/fpgaDebug");
    EXPECT_TRUE(waitUntil([&] { return board.pin(kRebootPin).levels().starts_with("10"); }, 8s));
}

TEST_F(Fpga, RegistersOverI2c)
{
    auto &chip = board.attach<I2cRegisterModel>(1, 0x2a);
    chip.regs.put(0x46, hex("de ad be ef"));
    // The 0 selects I2C, followed by bus 1 and the address 0x2a.
    start(fpgaRecord().put(1156, le32(0) + le16(1) + le16(0x2a)));

    EXPECT_EQ(fpga->query(kRead, words({0xf45678, 0, 1, 2, 3, 4})), words({0xf45678, 0xdeadbeef, 1, 2, 3, 4}));
    EXPECT_EQ(fpga->send(kWrite, words({0xf45678, 0x01020304, 0, 0, 0, 0})), 0);
    EXPECT_EQ(writeProc("fpgarw", "w 10 ff"), 7);
    // The upper half of the first address byte is replaced by 4, so 0xf45678 goes out as 44 56 78
    // and 0x10 as 40 00 10.
    EXPECT_EQ(chip.port().trace(), "w 44 56 78 | r de ad be ef | w 44 56 78 01 02 03 04 | w 40 00 10 00 00 00 ff");

    // The address is written, but the read after it fails.
    chip.port().failNth(2);
    Bytes read = words({0xf45678}) + Bytes(20, 0xEE);
    EXPECT_EQ(fpga->ioctl(kRead, read.data()), -1);
    EXPECT_EQ(read, words({0xf45678}) + Bytes(20, 0xEE)) << "nothing of the failed read";
    for (const u32 n : {12, 15, 16, 17, 18, 40, 59, 65})
        EXPECT_EQ(fpga->send(fpgaCommand(n), Bytes(80)), -1) << n;
    EXPECT_EQ(fpga->query(fpgaCommand(31), le32(7)), le32(7)) << "an empty slot";
    EXPECT_EQ(fpga->ioctl(fpgaCommand(4), kWildPointer), -1);
    u32 base = 0xEEEEEEEE;
    // There is no block table to be had here, so the call fails and leaves base alone.
    EXPECT_EQ(board.call("ZEL_getFpgaCfg", out(base)), -1);
    EXPECT_EQ(base, 0xEEEEEEEE);
}

TEST_F(Fpga, RegistersOverSpi)
{
    auto &chip = board.attach<FpgaRegisters>(3, 0);
    board.hwid[Hwid::Line] = Hwid::Qw;
    start(fpgaRecord());

    EXPECT_EQ(fpga->send(kWrite, words({0x50038, 0x01020304, 0, 0, 0, 0})), 0);
    EXPECT_EQ(fpga->query(kRead, words({0x50038, 9, 0, 0, 0, 0})).as<u32>(4), 0x01020304U);
    // All three lines are taken, but the last two end in a logged error. The first is a read of
    // 0x12, so the numbers are hexadecimal.
    for (const char *line : {"r 12", "w 12", "x 1 2"})
        EXPECT_GT(writeProc("fpgarw", line), 0);
    // A frame that writes begins with c0 and one that reads with 40; the two faulty lines sent
    // nothing.
    EXPECT_EQ(chip.port().writes(), frames("c0 00050038 01020304 | 40 00050038 00000000 | 40 00000012 00000000"));
    EXPECT_EQ(board.logCount("Fpgarw_procWrite error!"), 2U);
}

TEST_F(Fpga, BulkWritesGoInChunksAndInMode0)
{
    const auto &chip = board.attach<Port>(3, 0, 5000);
    start(fpgaRecord());
    const Bytes data = noise(5000);

    EXPECT_EQ(transfer(addressOf(data), 5000, 1), 5000);
    EXPECT_TRUE(chip.bitstream == data);
    // The record asks for mode 3 for the registers, and the bulk write still goes in mode 0.
    EXPECT_EQ(chip.settings.mode & 3, 0U);
    EXPECT_EQ(transfer(addressOf(data), 0, 1), 0);
    EXPECT_EQ(transfer(addressOf(data), 4, 2), -1);
    EXPECT_EQ(transfer(0x10, 4, 1), -1);
    // 512 + 512 + 3976 = 5000, so the empty and the refused transfers added nothing.
    EXPECT_EQ(lengths(0), (std::vector<size_t>{512, 512, 3976}));
}

TEST_F(Fpga, BulkReadsWaitForTheInterruptWhichIsOnWhileAnybodyHasTheDeviceOpen)
{
    const Pin irq(kIrqPin);
    // The line has to be high first, because the falling edge is what releases a read.
    irq.drive(true);
    start(fpgaRecord(kIrqPin));
    // Another user comes while fpga is still open, and the interrupt must go on working for the
    // reads below.
    EXPECT_EQ(Device::tryOpen("zelFpga"), 0);
    Bytes data(3);

    const Time before = now();
    EXPECT_EQ(transfer(addressOf(data), 3, 0), -1);
    EXPECT_GE(now() - before, 100ms);
    irq.drive(false);
    EXPECT_EQ(transfer(addressOf(data), 3, 0), 3);
    EXPECT_EQ(data, hex("ff ff ff"));
    EXPECT_EQ(board.spi(3, 0).trace(), "ff ff ff");

    const Bytes large(5000);
    irq.drive(true);
    irq.drive(false);
    EXPECT_EQ(transfer(addressOf(large), 5000, 0), -1) << "one interrupt, so one chunk";
    // Byte 511 ends the first chunk of 512 and was read; byte 512 belongs to the second and is
    // still 0.
    EXPECT_EQ(large.slice(511, 2), hex("ff 00"));

    fpga.reset();
    EXPECT_FALSE(irq.interruptEnabled());
}

}  // namespace
}  // namespace rig
