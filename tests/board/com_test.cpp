// The pins around the serial ports.
#include <zel/com.h>
#include <zel/power.h>

#include <thread>

#include "tests/board/bridge_fixture.h"

namespace {

using namespace rig;

constexpr u32 kSetDirection = 0xC0044D04;
constexpr u32 kGetPorts = 0xC0044D08;
constexpr u32 kSetMode = 0xC0044D20;
constexpr u32 kGetStatus = 0xC0044D29;

class Com : public BridgeBoard {
protected:
    ZEL_ComPort &add(u32 portId, u32 rs485Gpio = kNone, u32 changeGpio = kNone)
    {
        // Port number 10 marks the end of the list. It is set one entry ahead, and the next add()
        // overwrites it, so the list is always closed however many ports a test adds.
        ports.ports[count + 1].portId = 10;
        return ports.ports[count++] = {
                   .lines = {{kNone}, {kNone}}, .rs485Gpio = rs485Gpio, .portId = portId, .changeGpio = changeGpio};
    }

    Device load()
    {
        board.configure(zel::ModuleId::ComPort, ports);
        board.load();
        return Device("zelMisc");
    }

    ZEL_ComPortCfg ports{.pinAttribute = 0x10007};
    size_t count = 0;
};

TEST_F(Com, SetsUpItsPinsAndLendsTheUartDriverItsHooks)
{
    add(1, 130, 131).lines[1] = {132, 3};
    add(2, kNone, 133).changeInverted = 1;
    add(3, 134).type = 9;
    add(4, 135).type = 3;
    board.provide("uart_driver");
    Device misc = load();
    EXPECT_EQ(board.pin(132).mux(), (PinMux{3, 7}));
    // Ports 3 and 4 differ from the others by their type, and their direction pins are left alone.
    EXPECT_FALSE(board.pin(134).isClaimed() || board.pin(135).isClaimed());
    EXPECT_EQ(bytesOf(misc.query<ZEL_ComPortCfg>(kGetPorts)), bytesOf(ports));

    EXPECT_EQ(board.call("Uart485_transmit", 1), 0);
    // Port 2 has no direction pin, so the hook and the device both refuse it, and the levels below
    // are those of port 1.
    EXPECT_EQ(board.call("Uart485_transmit", 2), -1);
    EXPECT_EQ(misc.send(kSetDirection, words({1, 1})), 0);
    EXPECT_EQ(misc.send(kSetDirection, words({2, 1})), -1);
    EXPECT_EQ(board.pin(130).levels(), "0101");

    // Any mode but 0 counts as 1, which is why 7 reads back as 1. Port 2 is inverted, so its pin
    // is high in mode 0.
    for (const u32 mode : {0, 1, 0, 7}) {
        EXPECT_EQ(misc.send(kSetMode, words({1, mode})), 0);
        EXPECT_EQ(misc.send(kSetMode, words({2, mode})), 0);
        EXPECT_EQ(misc.query<u32>(kGetStatus, 1), mode != 0);
        EXPECT_EQ(board.pin(133).level(), mode == 0);
    }
    // 10 is the end marker and must not be found as a port.
    EXPECT_EQ(misc.send(kSetMode, words({10, 0})), -1);

    misc.close();
    board.unload();
    // The last registration passes 0: the UART driver must not keep a hook into a module that is
    // gone.
    EXPECT_EQ(StandIn("Uart485_register").calls().back().args[0], 0U);
}

TEST_F(Com, StripsPort0WhereItIsTakenAndHonoursAFixedLine)
{
    board.hwid[Hwid::Chip] = 50;
    add(0, 130);
    add(1, kNone, 131).changeIsFixed = 1;
    add(2, kNone, 132);
    Device misc = load();
    ZEL_ComPortCfg stored{};
    EXPECT_EQ(board.call("ZEL_getComPortCfg", out(stored)), 0);
    EXPECT_EQ(stored.ports[0].rs485Gpio, kNone);
    EXPECT_FALSE(board.pin(130).isClaimed() || board.pin(131).isOutput());
    // The device refuses to switch port 2 here, while the exported call with the same words goes
    // through.
    EXPECT_EQ(misc.send(kSetMode, words({2, 0})), -1);
    EXPECT_EQ(board.call("ZEL_comSetChange", in(words({2, 0}))), 0);

    misc.close();
    // With this boot parameter port 0 keeps its direction pin, on the same chip.
    board.boot["qv_keyboard"] = "1";
    board.reload();
    EXPECT_TRUE(board.pin(130).isClaimed());
}

// A direction pin, or a switch line, that cannot be claimed.
TEST_F(Com, AFailedStartLeavesNoPort)
{
    add(1, 130);
    add(2, 131);
    add(3, kNone, 132);
    board.provide("uart_driver");
    // The log gives the pin in hex: 131 is 0x83 and 132 is 0x84.
    for (const auto &[pin, line] : {std::pair{131, "Get 485gpio 83 failed !"}, {132, "Get 485gpio 84 failed !"}}) {
        board.pin(pin).failClaim();
        // The end marker in the first entry means that the list is empty.
        EXPECT_EQ(load().query<ZEL_ComPortCfg>(kGetPorts).ports[0].portId, 10U) << line;
        EXPECT_TRUE(board.logged(line));
        // Pin 130 can be claimed in both rounds, so it must be given back when a later pin fails.
        EXPECT_FALSE(board.pin(130).isClaimed() || board.pin(131).isClaimed());
        EXPECT_EQ(StandIn("Uart485_register").calls().back().args[0], 0U);
        board.pin(pin).failClaim(false);
        board.unload();
    }
}

// The ports' lines may sit on the bridge's expander, so the bridge starts first, and it needs no ports to start.
TEST_F(Com, TheBridgeStartsAheadOfThePortsAndAlsoWithoutThem)
{
    fitOnI2c();
    board.load();
    EXPECT_TRUE(board.logged("JOQ_kProcAddFile:I2C2UART OK!"));
    EXPECT_FALSE(board.logged("ZEL_comInit"));
    board.unload();

    // The first load logged the bridge's line too; only the second load may count for the order.
    board.clearLog();
    add(1);
    load();
    const std::string log = board.log();
    const size_t bridge = log.find("JOQ_kProcAddFile:I2C2UART OK!");
    EXPECT_NE(bridge, std::string::npos);
    EXPECT_LT(bridge, log.find("ZEL_comInit OK!"));
}

TEST_F(Com, SharesTheExpanderWithThePowerSwitches)
{
    auto &chip = fitOnI2c();
    add(1, kNone, 7).changeOnExpander = 1;
    add(2, kNone, 8).changeOnExpander = 1;
    board.configure(zel::ModuleId::PowerOn, ZEL_SpecialPowerOnCfg{1, 0, 1, 0, {.pin = {0, 1}}});
    const Device misc = load();
    const Device power("zelPoweron");

    chip.pins = 0x10;
    // Both users change one register of the expander, and slow transfers make them overlap. From
    // 0x10, pin 7 adds 0x80 and power pin 0 adds 0x01, giving 0x91; a lost update would leave 0x11
    // or 0x90.
    chip.port().slow(5ms);
    std::thread other([&] { EXPECT_EQ(power.send(0xC0045001, PowerOnRequest{1}), 0); });
    EXPECT_EQ(misc.send(kSetMode, words({1, 1})), 0);
    other.join();
    EXPECT_EQ(chip.pins, 0x91);
    EXPECT_EQ(misc.query<u32>(kGetStatus, 1), 1U);

    chip.port().clear();
    // Port 2 sits on pin 8, past the expander's pins 0 to 7, and is refused without a transfer.
    // The one counted below is the failed transfer of port 1, after which nothing more is sent.
    EXPECT_EQ(misc.send(kSetMode, words({2, 1})), -1);
    chip.port().failNext();
    EXPECT_EQ(misc.send(kSetMode, words({1, 0})), -1);
    EXPECT_EQ(chip.port().count(), 1U);
}

}  // namespace
