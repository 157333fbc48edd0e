// The classes whose stops give their pins back in an order of their own: a receiver's or a modem's reset pin before
// its power pin, an alarm's inputs before its outputs. A failed release is logged with its pin, and fails the stop.
#include <zel/gps.h>
#include <zel/modem.h>

#include <functional>

#include "tests/rig/rig.h"

namespace rig {
namespace {

constexpr u16 kNone = 0xffff;

// The alarm record: its input pins, then its output pins, each with its level; no mirror pins.
Bytes alarmRecord(std::initializer_list<u16> inputs, std::initializer_list<u16> outputs)
{
    Bytes bytes = Bytes(836).put(0, Bytes(128, 0xFF)).put(516, Bytes(64, 0xFF));
    for (size_t list = 0; const auto &pins : {inputs, outputs}) {
        for (size_t i = list++ * 32; const u16 pin : pins) {
            bytes.put(2 * i, le16(pin)).put(128 + 2 * i, le16(1));
            ++i;
        }
    }
    return bytes;
}

struct Order {
    const char *name;
    zel::ModuleId id;
    std::function<void(Board &)> configure;
    const char *exit;
    std::vector<u32> pins;  // in the order of their release
    u32 firstRelease;       // which of the stop's releases gives the first of them back, or 0 to fail none
    const char *line;       // that the stop logs when that release fails
};

const Order kOrders[] = {
    {"gps",
     zel::ModuleId::Gps,
     [](Board &board) {
         board.configure(zel::ModuleId::Gps,
                         ZEL_GpsCfg{{{195, 1, 196, 0}, {0x1000 | 197, 1, 198, 1}, {kNone, 0, kNone, 0}}});
     },
     "ZEL_GpsExit",
     {196, 195, 198, 197},
     1,
     "Put pin 196 failed !"},
    // The stop deletes the start-up thread first.
    {"modem",
     zel::ModuleId::Modem,
     [](Board &board) {
         board.configure(zel::ModuleId::Modem, ZEL_3gCfg{{{130, 1, 131, 1}, {132, 0, 133, 0}, {kNone, 0, kNone}}});
     },
     "ZEL_3gExit",
     {131, 130, 133, 132},
     2,
     "Put pin 131 failed !"},
    {"alarm",
     zel::ModuleId::Alarm,
     [](Board &board) {
         board.configure(zel::ModuleId::Alarm, alarmRecord({20, 21}, {22, 23}));
     },
     "ZEL_alarmExit",
     {20, 21, 22, 23},
     0,
     ""},
};

using ReleaseOrder = BoardTest;

TEST_F(ReleaseOrder, GivesThePinsBackInTheClasssOrder)
{
    for (const Order &order : kOrders) {
        SCOPED_TRACE(order.name);
        order.configure(board);
        board.load();
        sleep(10s);  // for the modems' start-up
        for (const u32 pin : order.pins)
            ASSERT_TRUE(board.pin(pin).isClaimed()) << pin;
        EXPECT_EQ(board.callInternal(order.exit), 0);
        for (size_t i = 0; i < order.pins.size(); ++i) {
            EXPECT_FALSE(board.pin(order.pins[i]).isClaimed()) << order.pins[i];
            if (i > 0) {
                EXPECT_LT(board.pin(order.pins[i - 1]).released(), board.pin(order.pins[i]).released())
                    << order.pins[i - 1] << " before " << order.pins[i];
            }
        }
        board.unload();
        board.configureSection(order.id, 0, 0, {});
    }
}

TEST_F(ReleaseOrder, ReportsAPinThatCouldNotBeGivenBack)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    for (const Order &order : kOrders) {
        if (order.firstRelease == 0)
            continue;
        SCOPED_TRACE(order.name);
        order.configure(board);
        board.load();
        sleep(10s);
        board.failRelease(order.firstRelease);
        EXPECT_EQ(board.callInternal(order.exit), -1);
        EXPECT_TRUE(board.releaseFailed());
        EXPECT_EQ(board.logCount(order.line), 1u);
        for (const u32 pin : order.pins)
            EXPECT_FALSE(board.pin(pin).isClaimed()) << pin;
        board.clearLog();
        board.unload();
        EXPECT_FALSE(board.logged("Exit Failed")) << "the unload stops nothing twice";
        board.configureSection(order.id, 0, 0, {});
    }
}

}  // namespace
}  // namespace rig
