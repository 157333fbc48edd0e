// The microcontroller class: choosing a link, /dev/zelMcu and the MCU_ functions. Most links here are stand-ins.
#include "tests/mcu/mcu_fixture.h"

namespace rig {
namespace {

using testing::ElementsAre;

// Positions in a link's table of operations.
enum Slot {
    RawRead = 2,
    RawWrite = 3,
    ReadTemp = 4,
    HeaterOpen = 9,
    HeaterClose = 10,
    SetMcuTime = 13,
    WriteLcd = 14,
    UpgradeStart = 15,
    UpgradeEnd = 16,
    GetEvent = 18,
    GetBatteryInfo = 19,
    GetKey = 20,
    ShutdownHost = 22,
    ProcWrite = 23,
    UartCfg = 27,
    UartSend = 28,
    UartGet = 29,
    CanSend = 30,
    CanGet = 31,
    ReadCard = 32,
    UpdateModule = 33,
    ReadModule = 34,
    LedOperate = 36,
    ResetIp = 39,
    ResetMcu = 40,
    ReadMcuValue = 41,
    GetVersion = 42,
    GetAnalog = 43,
    GetPowerState = 44,
    SwitchPower = 45,
    AckAdapter = 46,
    InitSpiConfig = 47,
    ReadShutdownFlag = 48,
    GetCaps = 49,
    WriteRfid = 50,
    GetLinkState = 51,
    SetWiegandConfig = 53,
    ReadWiegandCard = 54,
    PutCardNo = 55,
    SetCardStatus = 56,
    ReadPassword = 57,
    CloseThread = 60,
    UpgradeWireless = 61,
    ClearFifo = 63,
    SlotCount
};

class McuClass : public McuTest {
protected:
    // An interface that no link takes.
    static Bytes unclaimed(u32 type) { return descriptor(type, 99); }

    int link(u32 position, u32 type, const StandIn &standIn, std::initializer_list<Slot> slots)
    {
        std::array<Address, SlotCount> table{};
        for (const Slot slot : slots)
            table.at(slot) = standIn.callback();
        return board.callInternal("ZEL_mcuRegister", position, type, in(table));
    }

    const StandIn first{"first"};
    const StandIn second{"second"};
};

TEST_F(McuClass, GivesEachCommandItsOwnResultForAFailedAndForAMissingOperation)
{
    constexpr int kOwn = -5;
    const struct {
        u32 number;
        Slot slot;
        int failed;
        const char *line;
        int missing = 0;
    } cases[] = {
        {0, WriteLcd, kOwn, "WriteLcd failed !"},
        {1, SetMcuTime, kOwn, "SetMcuTime failed !"},
        {2, HeaterOpen, kOwn, "HeaterOpen failed !"},
        {3, ReadTemp, 0, "ReadTemp failed !"},
        {3, GetBatteryInfo, kOwn, "GetBatteryInfo failed !"},
        {4, GetKey, 0, "GetMcukey failed !"},
        {5, RawRead, 0, "RawRead failed !"},
        {6, RawWrite, kOwn, "RawWrite failed , rwLen=-5!"},
        {7, UpgradeStart, 0, "UpgradeStart failed !"},
        {8, UpgradeEnd, kOwn, "UpgradeEnd failed !"},
        {9, ShutdownHost, kOwn, "Shutdown failed !"},
        {10, UartCfg, -1, "UartCfg failed !"},
        {11, UartSend, -1, "UartSend failed !"},
        {12, UartGet, 0, nullptr},
        {13, CanSend, -1, "CanSend failed !"},
        {14, CanGet, -1, "CanGet failed !"},
        {15, ResetIp, -1, "ResetIP failed !"},
        {16, GetCaps, -1, "GetMcuCaps failed !"},
        {17, ResetMcu, -1, "ResetMcu failed !"},
        {18, GetVersion, -1, "get mcu version failed !"},
        {19, ReadMcuValue, -1, "ReadMcuValue failed !"},
        {20, GetAnalog, -1, "GetAnalog failed !"},
        {21, GetPowerState, -1, "GetPowerState failed !"},
        {22, SwitchPower, -1, "CtrlPowerSwitch failed !"},
        {23, AckAdapter, kOwn, "AckRevAdapter failed !"},
        {24, InitSpiConfig, -1, "InitSpiConfig failed !"},
        {25, ReadShutdownFlag, 0, "Read shutDownAck failed !"},
        {26, WriteRfid, kOwn, "WriteRfid failed !"},
        {27, GetLinkState, -1, "GetLinkState failed !"},
        {28, PutCardNo, 0, "put card_no failed !"},
        {29, ReadPassword, kOwn, nullptr, -1},
        {30, SetWiegandConfig, kOwn, "SetWiegand config failed !"},
        {31, ReadWiegandCard, kOwn, "MCU_readWiegandCard failed !", -1},
        {32, SetCardStatus, kOwn, "SetCardStatus failed !"},
        {33, CloseThread, kOwn, "closeRecvThread failed !"},
        {34, ReadModule, -1, "ReadModuleInfo failed !"},
        {35, UpdateModule, -1, "UpdateModuleInfo failed !"},
        {36, UpgradeWireless, -1, "wireless upgrade failed !"},
        {37, ClearFifo, kOwn, "ZEL_MCU_COMEXT_CLEAR_FIFO failed !"},
    };
    describe({unclaimed(3)});
    board.load();
    const Device mcu("zelMcu");
    first.returns(kOwn);

    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        Bytes data(8);
        const Bytes argument = Bytes(160).put(0, bytesOf(Request{.type = 3, .len = 8, .buf = data.data()}));
        link(0, 3, first, {});
        EXPECT_EQ(mcu.send(command(c.number), argument), c.missing);

        link(0, 3, first, {c.slot});
        first.clear();
        board.clearLog();
        EXPECT_EQ(mcu.send(command(c.number), argument), c.failed);
        EXPECT_EQ(first.count(), 1U);
        EXPECT_EQ(board.logCount(c.line ? c.line : "[zel]"), c.line ? 1U : 0U);
        EXPECT_EQ(data, c.slot == PutCardNo ? hex("fb ff ff ff 00 00 00 00") : Bytes(8));
    }

    EXPECT_EQ(mcu.ioctl(command(38)), 0);
    EXPECT_TRUE(board.logged("The cmd 3221507366 is invalid \n"));
}

TEST_F(McuClass, RefusesLengthsBeyondItsBufferAndWildPointers)
{
    describe({unclaimed(0)});
    board.load();
    link(0, 0, first,
         {RawRead, RawWrite, UartCfg, UartSend, UartGet, CanSend, CanGet, InitSpiConfig, WriteRfid, PutCardNo,
          ReadPassword, SetWiegandConfig});
    const Device mcu("zelMcu");

    for (const u32 number : {5, 6, 10, 11, 12, 13, 14, 24, 26, 28, 29, 30}) {
        SCOPED_TRACE(number);
        first.clear();
        first.returns(0);
        EXPECT_EQ(sendData(mcu, number, 0, Bytes(4097)), -1);
        EXPECT_EQ(mcu.ioctl(command(number), kWildPointer), -1);
        EXPECT_EQ(first.count(), 0U);
        EXPECT_EQ(sendData(mcu, number, 0, Bytes(4096)), 0);
        first.returns(4);
        EXPECT_EQ(mcu.send(command(number), Request{.len = 4, .buf = kWildPointer}), -1);
    }

    // A link that claims more than it was asked for does not get the caller's memory overwritten.
    first.returns(100);
    Bytes data(8, 0xEE);
    EXPECT_EQ(mcu.query(command(12), Request{.len = 4, .buf = data.data()}).len, 4U);
    EXPECT_EQ(data, hex("00 00 00 00 ee ee ee ee"));
}

TEST_F(McuClass, ReadsRadarBlocksOnTheRzLine)
{
    board.hwid[Hwid::Line] = Hwid::Rz;
    describe({unclaimed(0)});
    board.load();
    link(0, 0, first, {RawRead});
    first.returns(6160);
    const Device mcu("zelMcu");
    const Bytes block(6161);

    EXPECT_EQ(mcu.query(command(5), Request{.addr = 10, .len = 6160, .buf = block.data()}).len, 6160U);
    EXPECT_EQ(mcu.send(command(5), Request{.addr = 10, .len = 6161, .buf = block.data()}), -1);
    EXPECT_EQ(mcu.send(command(5), Request{.addr = 9, .len = 16, .buf = block.data()}), -1);
    EXPECT_EQ(first.count(), 1U);
}

TEST_F(McuClass, RoutesByTheDescriptorsMasksAndChoosesByTypeAndIndex)
{
    describe({unclaimed(9), routing(routing(unclaimed(4), 9, 0), 33, 0), routing(unclaimed(5), 34),
              routing(routing(unclaimed(9), 2), 50), descriptor(7, 0), routing(unclaimed(9), 9)});
    board.load();
    const auto slots = {RawWrite, HeaterClose, ShutdownHost, GetKey, ReadCard, LedOperate};
    link(0, 9, first, slots);
    link(1, 4, second, slots);
    link(3, 9, second, slots);
    link(5, 8, second, slots);
    EXPECT_EQ(link(16, 9, second, slots), -1);
    first.returns(1);
    second.returns(2);
    const Device mcu("zelMcu");
    Bytes record(152);

    EXPECT_EQ(mcu.send(command(2), 0U), 2);
    EXPECT_EQ(board.call("MCU_getKey", out(record)), 2);
    EXPECT_EQ(mcu.ioctl(command(9)), 1) << "a mask that is not enabled, or lies past the end mark, does not count";
    EXPECT_EQ(board.call("MCU_readCard", out(record)), 1);
    EXPECT_EQ(record.as<u32>(8), 1U);
    EXPECT_EQ(board.call("MCU_ledSet", in(record), 1), -1) << "routed to a position without a link";

    for (const auto &[index, result] : {std::pair{0U, 1}, {1U, 2}, {2U, 0}, {~0U, 0}}) {
        EXPECT_EQ(mcu.send(command(6), Request{.type = 9, .index = index}), result);
        EXPECT_EQ(board.call("MCU_FingerWrite", 9, index, in(record), 4), result == 0 ? -1 : result);
    }

    const Bytes caps = mcu.query(command(16), Bytes(64, 0xEE));
    EXPECT_EQ(caps, Bytes(64).put(0, hex("00 10 00 00 09 04 05 09 07")));
}

// The walk for the capabilities goes past a link of another type than its descriptor's, and past one without the
// operation, to the first link that has it.
TEST_F(McuClass, TakesTheCapabilitiesFromTheFirstMatchingLinkThatHasThem)
{
    describe({unclaimed(9), unclaimed(9), unclaimed(4)});
    board.load();
    link(0, 5, first, {GetCaps});
    link(1, 9, first, {RawWrite});
    link(2, 4, second, {GetCaps});
    EXPECT_EQ(Device("zelMcu").query(command(16), Bytes(64, 0xEE)), Bytes(64).put(0, hex("00 10 00 00 09 09 04 07")));
    EXPECT_EQ(first.count(), 0U);
    EXPECT_EQ(second.count(), 1U);
}

TEST_F(McuClass, SendsProcWritesToTheLinkLastChosen)
{
    describe({unclaimed(1), unclaimed(2)});
    board.load();
    link(0, 1, first, {ProcWrite});
    link(1, 2, second, {ProcWrite});
    first.returns(-10);
    second.returns(-20);

    std::vector<int> results;
    for (const char *text : {"x", "-t1 x", "x", "-t2", "-t 1", "x -t0x1"})
        results.push_back(writeProc("zelMcu", text));
    EXPECT_THAT(results, ElementsAre(-10, -20, -20, -20, -10, -20));
}

TEST_F(McuClass, ReadsEventsAndReportsAFailedWrite)
{
    describe({unclaimed(1)});
    board.load();
    const Device mcu("zelMcu");
    Bytes bytes(129);
    EXPECT_EQ(mcu.read(bytes.data(), 64), -1);
    EXPECT_EQ(mcu.write(bytes.data(), 64), -1);
    EXPECT_TRUE(mcu.poll(0ms) & POLLERR);

    link(0, 1, first, {GetEvent, RawWrite});
    EXPECT_EQ(mcu.read(bytes.data(), 64), 64);
    EXPECT_EQ(mcu.write(bytes.data(), 128), 128);
    EXPECT_EQ(mcu.read(bytes.data(), 129), -1);
    EXPECT_EQ(mcu.write(bytes.data(), 129), -1);
    EXPECT_EQ(mcu.write(kWildPointer, 4), -1);
    first.returns(-5);
    EXPECT_EQ(mcu.write(bytes.data(), 4), -1);
}

TEST_F(McuClass, StartsNoLinkFromARecordWithBadSwitchPorts)
{
    auto &chip = board.attach<I2cMcu>(kBus, I2cMcu::kAddress);
    const Bytes fifthPortBad = onI2c(1).put(180 + 4 * 156, words({0, 6}));
    for (const auto &[ports, line] : {std::pair{6U, "switchPortsNum too large"},
                                      {5U, "switchPorts portId or portNum too large"},
                                      {4U, "MCU i2c init ok!"}}) {
        describe({Bytes(fifthPortBad).put(176, le32(ports))});
        board.load();
        EXPECT_TRUE(board.logged(line));
        EXPECT_EQ(chip.requests.empty(), ports != 4);
        board.unload();
    }
}

TEST_F(McuClass, TurnsCallersAwayWithoutARecordAndOnceItStops)
{
    board.load();
    EXPECT_FALSE(Device::exists("zelMcu"));
    EXPECT_EQ(temperature(), std::nullopt);
    EXPECT_EQ(board.call("MCU_powerCtrl", 1, 1), -1);
    EXPECT_EQ(board.call("ZEL_MCUSetBL", 1, 1), -1);
    EXPECT_EQ(board.callInternal("MCU_syncMcu"), 0);
    EXPECT_EQ(board.callInternal("MCU_icCardSetEncrpt", 1), 0);

    board.attach<I2cMcu>(kBus, I2cMcu::kAddress);
    describe({onI2c(1)});
    board.reload();
    EXPECT_EQ(temperature(), 25);
    for (const char *function : {"MCU_readTemp", "MCU_getAlarm", "MCU_setAlarm", "MCU_setAlarmPirThr", "MCU_getKey",
                                 "MCU_readCard", "MCU_ledSet", "MCU_getAdcVavlue"})
        EXPECT_EQ(board.call(function, nullptr, 0), -1) << function;

    board.callInternal("ZEL_mcuStop");
    EXPECT_EQ(temperature(), std::nullopt);
    EXPECT_FALSE(procExists("zelMcu"));
}

}  // namespace
}  // namespace rig
