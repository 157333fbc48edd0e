// The alarm-extension microcontrollers on I2C.
#include "tests/chips/alarm_extension.h"

#include "tests/mcu/mcu_fixture.h"

namespace rig {
namespace {

class McuAlarmExtension : public McuTest {
protected:
    static constexpr u32 kType = 5;

    McuAlarmExtension()
    {
        describe({onI2c(kType, 0x30, 3), onI2c(kType, 0x31, 3)});
        board.load();
    }

    static int raw(u32 number, u32 address, const Bytes &data)
    {
        return Device("zelMcu").send(command(number), Request{kType, address, data.size(), data.data()});
    }

    static Bytes version() { return Device("zelMcu").query(command(18), Bytes(32).put(0, le32(kType))).slice(0, 4); }

    AlarmExtensionMcu &first = board.attach<AlarmExtensionMcu>(kBus, 0x30);
    AlarmExtensionMcu &second = board.attach<AlarmExtensionMcu>(kBus, 0x31);
};

TEST_F(McuAlarmExtension, PicksTheMicrocontrollerByAddress)
{
    second.versionText = "ok";
    Bytes reply(2);
    EXPECT_EQ(raw(6, 0x31, hex("01 02 03")), 3);
    EXPECT_EQ(raw(5, 0x31, reply), 0);
    EXPECT_EQ(reply.text(), "ok");
    EXPECT_EQ(second.port().writes(), frames("01 02 03"));

    EXPECT_EQ(raw(6, 0x32, hex("01")), -1);
    EXPECT_TRUE(board.logged("addr 32 is not exist!"));
    first.port().failNext();
    EXPECT_EQ(raw(6, 0x30, hex("01")), -1);
}

TEST_F(McuAlarmExtension, RemembersTheVersionUntilAnUpgradeEnds)
{
    EXPECT_TRUE(board.logged("mcuSoftwareVer: V01 00 02 07 "));
    first.versionText = "2.000.0000013.8";
    EXPECT_EQ(version(), hex("01 00 02 07"));
    EXPECT_EQ(first.port().writes(), frames("30 ff 5a 0c 04 00 99"));

    raw(7, 0x30, {});
    EXPECT_TRUE(board.callInternal<u8>("MCUI2C_MultAlarmGetUpgradeFlag"));
    raw(8, 0x30, {});
    EXPECT_EQ(version(), hex("02 01 03 08"));
    EXPECT_EQ(second.port().count(), 0U);
}

TEST_F(McuAlarmExtension, AFailedReadGivesNothing)
{
    second.versionText = "ok";
    Bytes reply(2, 0xEE);
    second.port().failNext();
    EXPECT_EQ(raw(5, 0x31, reply), 0) << "an upgrade tool asks again";
    EXPECT_EQ(reply, Bytes(2, 0xEE));
    EXPECT_TRUE(board.logged("MCUI2C_MulAlarmRawRead fail "));

    raw(7, 0x30, {});
    raw(8, 0x30, {});
    first.versionText = "2.000.0000013.8";
    first.port().failNth(2);  // the reply to the request
    const Bytes asked = Bytes(32, 0xEE).put(0, words({kType, 0}));
    EXPECT_EQ(Device("zelMcu").refuse(command(18), asked), asked);
    EXPECT_TRUE(board.logged("MCUI2C_MultAlarmRawRead FAIL!"));
    EXPECT_EQ(version(), hex("02 01 03 08"));
}

}  // namespace
}  // namespace rig
