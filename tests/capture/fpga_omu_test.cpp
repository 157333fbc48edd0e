// The OMU line's FPGA: discovery, and what each command does to its registers.
#include "tests/capture/fpga_fixture.h"

namespace rig {
namespace {

using Registers = std::map<u32, u32>;

// Loads the board as the OMU line with a register model on SPI 3 and checks which registers the
// FPGA commands write and read. send() pads a request to 80 bytes and issues command n; the model
// answers from regs and records writes in written. The addresses build on a base that the driver
// discovers from the chip on first use and then keeps, so what regs holds at that moment decides
// all later commands. Tests that disturb discovery do so after load() and before their first
// request.
class FpgaOmu : public BoardTest {
protected:
    FpgaOmu()
    {
        board.hwid[Hwid::Line] = Hwid::Omu;
        board.configure(zel::ModuleId::Fpga, fpgaRecord());
    }

    static int send(u32 n, const Bytes &request)
    {
        return Device("zelFpga").send(fpgaCommand(n), Bytes(80).put(0, request));
    }

    OmuFpga &chip = board.attach<OmuFpga>(3, 0);
};

TEST_F(FpgaOmu, SettersWriteTheirRegisters)
{
    // Wider than most of the registers, so that the cut shows: 0x4567 is left of it in 16 bits and
    // 3 in two bits, while command 41 writes it whole.
    const Bytes all = le32(0x1234567);
    // A selection word and a value; the commands that take this pair write two registers each.
    const Bytes lamps = words({0x18001, 0x1234567});
    // The order of the rows matters, because regs keeps its contents between them. Command 5 turns
    // 0xaa0000aa into 0xaa0000ab, and command 6 then puts 0x4567 into the middle of that result.
    // Likewise command 11 sets bit 31 beside the bits that the row before it left.
    const struct {
        u32 n;
        Bytes request;
        Registers written;
    } cases[] = {
        {4, all, {{0x70038, 0x4567}}},
        {5, all, {{0x70028, 0xaa0000ab}}},
        {6, all, {{0x70028, 0xaa4567ab}}},
        {7, all, {{0x70030, 0x4567}}},
        {8, all, {{0x70034, 0x4567}}},
        {9, all, {{0x70044, 3}}},
        {10, words({0, 2, 10, 0x1014, 30, 40, 7}), {{0x8000c, 0xa0014}, {0x80010, 0x1e0028}, {0x8002c, 0x72222}}},
        {10, words({0, 5, 1, 2, 3, 4, 0x10007}), {{0x80024, 0x10002}, {0x80028, 0x30004}, {0x80034, 7}}},
        {11, words({0, 3, 0, 1}), {{0x8005c, 0x9}}},
        {11, words({0, 31, 0, 1}), {{0x8005c, 0x80000009}}},
        {11, words({0, 99, 0, 0}), {{0x8005c, 0}}},
        {21, all, {}},
        {27, all, {{0x7003c, 0x4567}}},
        {28, all, {{0x7004c, 3}}},
        {29, all, {{0x7004c, 1}}},
        {41, all, {{0x70040, 0x1234567}}},
        {51, all, {{0x70908, 0x4567}}},
        {52, all, {{0x7090c, 0x4567}}},
        {53, all, {{0x70900, 3}}},
        {54, all, {{0x70904, 1}}},
        {55, lamps, {{0x70044, 3}, {0x701f8, 3}}},
        {56, lamps, {{0x70034, 0x4567}, {0x701f4, 0x4567}}},
        {57, lamps, {{0x70030, 0x4567}, {0x701f0, 0x4567}}},
        {58, words({0x8002, 3}), {{0x7004c, 0x40000005}}},
        {61, lamps, {{0x7003c, 0x4567}, {0x705f4, 0x4567}}},
        {62, lamps, {{0x70038, 0x4567}, {0x705f0, 0x4567}}},
    };
    // Values to be kept in part: the first row of command 10 replaces the upper half of 0x11112222
    // with 7 and leaves 0x2222.
    chip.regs.insert({{0x70028, 0xaa0000aa}, {0x8002c, 0x11112222}});
    board.load();
    for (const auto &row : cases) {
        EXPECT_EQ(send(row.n, row.request), 0) << row.n;
        // Emptying the record after each row keeps the writes of one row out of the next
        // comparison.
        EXPECT_EQ(std::exchange(chip.written, {}), row.written) << row.n;
    }
    EXPECT_EQ(board.logCount("Unknowned FPGA Mod ID 99, base addr 0x90000."), 1U);
}

TEST_F(FpgaOmu, GettersReadTheirRegisters)
{
    chip.regs.insert({{0x707bc, 31}, {0x70028, 0x42}, {0x70064, 0x8048}, {0x707e4, 46}, {0x707ec, 47}});
    chip.regs.insert({{0x70794, 59}, {0x7077c, 60}, {0x70108, 0x11ab22}, {0x600008, 0x1234}});
    chip.regs.insert({{0x600010, 0x04030201}, {0x600014, 0x08070605}});
    board.load();
    const Device fpga("zelFpga");

    // Each query goes in with 9, so command 23, which returns 9, leaves the buffer as it was,
    // while 50 really answers 0.
    const Registers answers{{31, 31},     {42, 0x42}, {43, 1},  {44, 1},  {46, 46}, {47, 47},
                            {48, 0x8048}, {50, 0},    {59, 59}, {60, 60}, {23, 9}};
    for (const auto &[n, answer] : answers)
        EXPECT_EQ(fpga.query<u32>(fpgaCommand(n), 9), answer) << n;
    // The low byte of 0x1234 is returned, and the rest of the reply is zeroed.
    EXPECT_EQ(fpga.query(fpgaCommand(64), Bytes(16, 9)), Bytes(16).put(0, hex("34")));
    // The six ab bytes match the middle byte of 0x11ab22. The next six are the two words read low
    // byte first, without the last two bytes, 07 and 08.
    EXPECT_EQ(fpga.query(fpgaCommand(63), Bytes(16, 9)), hex("abababababab 010203040506 00000000"));
    EXPECT_EQ(chip.written.size(), 6U);
    EXPECT_EQ(chip.written[0x260058], 0x1000000U);
}

TEST_F(FpgaOmu, BadRequestsAndFailedReadsWriteNothing)
{
    board.load();
    const std::pair<u32, Bytes> refused[] = {
        {10, words({1, 1})},
        {10, words({0, 0})},
        {10, words({0, 6})},
        {11, words({1})},
        {11, words({0, 32, 0, 1})},
        {57, words({0, 1})},
        {58, words({0, 1})},
        {13, {}},
        {14, {}},
        {40, {}},
    };
    for (const auto &[n, request] : refused)
        EXPECT_EQ(send(n, request), -1) << n;

    // Command 31 succeeds here, so its failure in the loop is due to the failed transfer.
    EXPECT_EQ(send(31, {}), 0);
    for (const u32 n : {4, 5, 6, 31, 58}) {
        chip.port().failNext();
        EXPECT_EQ(send(n, words({1, 1})), -1) << n;
    }
    EXPECT_TRUE(board.logged("FPGA_SetPhase failed !"));
    // Covers the whole test, the refused requests as well as the failed transfers.
    EXPECT_EQ(chip.written, Registers{});
}

TEST_F(FpgaOmu, DiscoveryIsRepeatedUntilItSucceeds)
{
    board.load();
    u32 base = 0xEEEEEEEE;
    // Set after the load and still decisive, so loading alone does not run the discovery. The
    // failed call leaves base untouched.
    chip.regs[0x14] = 0xffffffff;
    EXPECT_EQ(board.call("ZEL_getFpgaCfg", out(base)), -1);
    EXPECT_EQ(base, 0xEEEEEEEE);
    chip.regs[0x14] = 3;
    // The fifth transfer fails while the discovery is under way, so the command fails with it and
    // the next call starts over.
    chip.port().failNth(5);
    EXPECT_EQ(send(4, le32(1)), -1);

    EXPECT_EQ(board.call("ZEL_getFpgaCfg", out(base)), 0);
    EXPECT_EQ(base, 0x70000U);
    chip.port().clear();
    EXPECT_EQ(send(4, le32(1)), 0);
    // One frame, so the discovery is not run again: a5 c0, then the address 0x70038 and the value
    // 1.
    EXPECT_EQ(chip.port().trace(), "a5 c0 00 07 00 38 00 00 00 01");
}

TEST_F(FpgaOmu, AnEmptyBlockTableIsKeptForGood)
{
    board.load();
    chip.regs[0x14] = 0;
    u32 base = 9;
    EXPECT_EQ(board.call("ZEL_getFpgaCfg", out(base)), 0);
    EXPECT_EQ(base, 0U);

    // This comes too late. A count of 0 was a successful discovery, so the block table is not read
    // again.
    chip.regs[0x14] = 3;
    chip.port().clear();
    EXPECT_EQ(send(4, le32(1)), 0);
    EXPECT_EQ(chip.port().trace(), "a5 c0 00 00 00 38 00 00 00 01") << "at offset 0 of a base that stays 0";
}

TEST_F(FpgaOmu, DrivesAlarmsAndArmsFlashes)
{
    // A second FPGA on the same bus, at chip select 1, which the Snap record below names with its
    // words 3 and 1.
    const auto &capture = board.attach<OmuFpga>(3, 1);
    board.configure(zel::ModuleId::MixAlarm,
                    Bytes(224).put(0, hex("0100 ffff")).put(16, hex("01 00")).put(32, le32(8)));
    board.configure(zel::ModuleId::Lamp, Bytes(384).put(24, le32(kNoPin)));
    board.configure(zel::ModuleId::Snap, Bytes(836).put(724, words({kNoPin, 0, kNoPin, 3, 1, 8, 1000000})));
    board.load();

    EXPECT_EQ(Device("zelMisc").send(0xC0044D17, words({1, 0, 0, 0})), 0);
    // One lamp request reaches both chips: 0x70038 on the first and 0x70060 on the second.
    EXPECT_EQ(Device("zellamp").send(0xC0044C01, Bytes(128).put(0, le32(0x1ffff))), 0);
    EXPECT_EQ(chip.written, (Registers{{0x70914, 1}, {0x70038, 0x800200}}));
    EXPECT_EQ(capture.written, (Registers{{0x70060, 0x1fff00}}));

    // A failure on the second chip alone is enough to fail the lamp request.
    capture.port().failNext();
    EXPECT_EQ(Device("zellamp").send(0xC0044C01, Bytes(128)), -1);
}

}  // namespace
}  // namespace rig
