// The fingerprint module's record and power. Its messages are in access_test.cpp.
#include "tests/mcu/mcu_fixture.h"

namespace {

using namespace rig;

class Finger : public McuTest {
protected:
    static constexpr u32 kCommand = 0xCE475200;
    static constexpr u32 kPowerPin = 108;

    void load(u32 interface, u32 powerPin)
    {
        board.configure(zel::ModuleId::Finger, Bytes(40, 0xEE).put(0, words({7, interface, 9, powerPin})));
        board.load();
    }
};

TEST_F(Finger, ThePowerCycleTakesTheProductsTime)
{
    for (const auto &[product, off] : {std::pair{"Vastum3T-TRK", 50ms}, {"Vastum3T", 1000ms}}) {
        board.hwid.product = product;
        load(1, kPowerPin);
        EXPECT_TRUE(board.pin(kPowerPin).level());
        board.pin(kPowerPin).clearHistory();

        const Time begin = now();
        EXPECT_EQ(Device("zelFinger").ioctl(kCommand + 3), 0);
        EXPECT_TRUE(near(now() - begin, off + 1s));
        EXPECT_TRUE(near(board.pin(kPowerPin).pulses(false).at(0), off));
        board.unload();
    }
}

TEST_F(Finger, WithoutAMicrocontrollerItOnlyHandsOutItsRecord)
{
    load(1, kNoPin);
    const Device finger("zelFinger");
    EXPECT_EQ(finger.query(kCommand, Bytes(40, 0xAA)), words({7, 1, 9}) + Bytes(28));
    EXPECT_EQ(finger.ioctl(kCommand, kWildPointer), -1);
    for (const u32 number : {1, 2, 3, 4})
        EXPECT_EQ(finger.send(kCommand + number, Request{}), -1) << number;
}

TEST_F(Finger, AMicrocontrollerThatIsNamedMustExist)
{
    describe({descriptor(7, 0)});
    load(2, kNoPin);
    EXPECT_TRUE(board.logged("finger interface is mcu, but get mcu cfg failed!"));
    EXPECT_FALSE(Device::exists("zelFinger"));
}

}  // namespace
