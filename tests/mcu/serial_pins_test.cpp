// A serial port's signal whose pin function cannot be set, in each class that routes one.
#include <zel/com.h>

#include "tests/chips/card_readers.h"
#include "tests/mcu/access_fixture.h"

namespace rig {
namespace {

constexpr u32 kGetPorts = 0xC0044D08;
constexpr u32 kReadCard = 0xC0045200;

// Each fit method describes the hardware before the load, and its check method tells what must
// hold after it. They are public because the table at namespace scope takes their addresses.
class FailedRouting : public AccessTest {
public:
    // Port 1 has one line, on pin 132, and its transmit direction on pin 130.
    void fitComPort()
    {
        ZEL_ComPortCfg ports{.pinAttribute = 0x10007};
        ports.ports[0] = {.lines = {{kNoPin}, {132, 3}}, .rs485Gpio = 130, .portId = 1, .changeGpio = kNoPin};
        // The end mark closes the list after the one port.
        ports.ports[1].portId = ZEL_COM_PORT_END;
        board.configure(zel::ModuleId::ComPort, ports);
        board.provide("uart_driver");
    }
    void checkComPort()
    {
        EXPECT_FALSE(board.pin(130).isClaimed());
        EXPECT_EQ(StandIn("Uart485_register").count(), 0U);
        // The port that failed is left out of the list, so the end mark now stands in the first
        // entry.
        EXPECT_EQ(Device("zelMisc").query<ZEL_ComPortCfg>(kGetPorts).ports[0].portId, ZEL_COM_PORT_END);
        EXPECT_EQ(board.call("Uart485_transmit", 1), -1);
    }

    // Pin B is 5, pin A is 4, and the RS-485 transceiver is on pin 6.
    void fitGenericMcu()
    {
        serial = &board.attach<SerialMcu>("/dev/ttyS1");
        // Pin B is routed first although pin A comes first in the description. The failure on pin
        // 5 therefore leaves pin 4 untouched, which the check looks at.
        describe({onSerial(2).put(28, words({4, 5}) + le16(1) + le16(6) + le16(2) + le16(3))});
    }
    void checkGenericMcu()
    {
        EXPECT_FALSE(board.pin(4).mux());
        EXPECT_FALSE(board.pin(6).isClaimed());
        EXPECT_FALSE(serial->isOpen());
        // The port was not opened, so there is no microcontroller to ask for a temperature.
        EXPECT_EQ(temperature(), std::nullopt);
    }

    // Pin B is 103, pin A is 102, the transceiver is on pin 104.
    void fitAccessMcu()
    {
        // The pins lie at offset 28 as for the generic microcontroller, A before B, and here too
        // B, pin 103, is the first to be routed.
        access = &fitTty(onTty().put(28, words({102, 103}) + le16(1) + le16(104) + le16(5) + le16(6)));
    }
    void checkAccessMcu()
    {
        EXPECT_FALSE(board.pin(102).mux());
        EXPECT_FALSE(board.pin(104).isClaimed());
        EXPECT_EQ(board.pin(kPowerPin).levels(), "") << "the microcontroller is not reset";
        EXPECT_FALSE(access->isOpen());
    }

    // The first pin is 107 and the second 106.
    void fitCardReader(u32 reader)
    {
        line = &board.attach<SerialModel>("/dev/ttyS2");
        // The description has 106 before 107, but 107 is routed first and meets the failure.
        board.configure(zel::ModuleId::Rfcard,
                        Bytes(272).put(0, words({reader, 3, 105, 2, 9600, 1, 0, 8, 106, 107}) + le16(4) + le16(5)));
    }
    void fitHid() { fitCardReader(6); }
    void fitFm17550() { fitCardReader(5); }
    // The reader goes on without the second pin.
    void checkCardReader(const Bytes &frame)
    {
        // Here the failure stops only the routing: pin 106 is not set either, but the serial line
        // is open and a card still comes through.
        EXPECT_FALSE(board.pin(106).mux());
        line->send(frame);
        Bytes card(56, 0xEE);
        ASSERT_EQ(Device("zelRfcard").ioctl(kReadCard, card.data()), 0);
        // The card's length, 4, stands at offset 8 and its number follows. The 0xEE filling makes
        // sure that both were written by this read.
        EXPECT_EQ(card.slice(8, 8), le32(4) + hex("0d 11 13 ff"));
    }
    void checkHid() { checkCardReader(HidReader::frame(hex("0d 11 13 ff"))); }
    void checkFm17550() { checkCardReader(Fm17550Reader::frame(hex("0d 11 13 ff"))); }

    // Each pointer is null until its own fit method has run, so a check method may follow only the
    // fit method of the same class.
    SerialMcu *serial = nullptr;
    SerialAccessMcu *access = nullptr;
    SerialModel *line = nullptr;
};

// Pointers to members let one constant table serve all the tests, each of which runs them on its
// own fixture object.
struct Routing {
    const char *name;
    void (FailedRouting::*fit)();
    u32 pin;  // the first that is routed
    std::vector<const char *> lines;
    void (FailedRouting::*check)();
};

const Routing kRoutings[] = {
    {"ComPort",
     &FailedRouting::fitComPort,
     132,
     {"pinmuxSetVal 132  failed !!", "ZEL_comPinInit: 132  failed!"},
     &FailedRouting::checkComPort},
    {"GenericMcu",
     &FailedRouting::fitGenericMcu,
     5,
     {"VEM_pinmuxSetVal !", "MCUUART_pinInit failed !", "MCUUART_open is fail!"},
     &FailedRouting::checkGenericMcu},
    {"AccessMcu",
     &FailedRouting::fitAccessMcu,
     103,
     {"VEM_pinmuxSetVal !", "MCUUART_pinInit failed !", "MCUUART_open is fail!"},
     &FailedRouting::checkAccessMcu},
    {"Hid", &FailedRouting::fitHid, 107, {"VEM_pinmuxSetVal !"}, &FailedRouting::checkHid},
    {"Fm17550", &FailedRouting::fitFm17550, 107, {"VEM_pinmuxSetVal !"}, &FailedRouting::checkFm17550},
};

class SerialPins : public FailedRouting, public testing::WithParamInterface<Routing> {};

INSTANTIATE_TEST_SUITE_P(Classes, SerialPins, testing::ValuesIn(kRoutings),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(SerialPins, AFunctionThatCannotBeSetStopsWhatTheClassSays)
{
    (this->*GetParam().fit)();
    // The pins are routed during the load, so the failure has to be in place before it. It strikes
    // the first routing, which is that of the pin named in the table.
    board.soc.fail(Soc::Op::Pinmux, 1);
    board.load();
    for (const char *text : GetParam().lines)
        EXPECT_TRUE(board.logged(text));
    EXPECT_FALSE(board.pin(GetParam().pin).mux());
    (this->*GetParam().check)();
}

}  // namespace
}  // namespace rig
