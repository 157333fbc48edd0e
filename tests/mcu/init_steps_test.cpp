// The microcontrollers' classes and links when one of their own start-up steps cannot be taken: a class does not
// start without its device and does without its proc file; a link does not open without its threads or work item.
#include <functional>
#include <sstream>

#include "tests/chips/rfid_module.h"
#include "tests/chips/tw8836.h"
#include "tests/mcu/access_fixture.h"
#include "tests/rig/start_steps.h"

namespace rig {
namespace {

class InitSteps : public AccessTest {
public:
    // Loads with each allocation failing in turn, until a load fails none or `enough` says so after a load.
    void loadFailingEach(const std::function<bool()> &enough)
    {
        failEachAllocation(
            board,
            [&] {
                board.clearLog();
                board.load();
                return 0;
            },
            [&](const FailedRun &run) {
                SCOPED_TRACE("allocation " + std::to_string(run.nth));
                const bool done = enough();
                board.unload();
                return !done;
            });
    }

    void fitMcu() { describe({descriptor(7, 0)}); }
    void fitFinger() { board.configure(zel::ModuleId::Finger, Bytes(40).put(0, words({7, 1, 9, kNoPin}))); }
    void fitRfcard()
    {
        board.attach<SerialModel>("/dev/ttyS2");
        board.configure(zel::ModuleId::Rfcard,
                        Bytes(272).put(0, words({6, 3, kNoPin, 2, 9600, 1, 0, 8, kNoPin, kNoPin})));
    }

    void fitI2cMcu()
    {
        board.attach<I2cMcu>(kBus, I2cMcu::kAddress);
        describe({onI2c(1)});
    }
    void fitSerialMcu()
    {
        board.attach<SerialMcu>("/dev/ttyS1");
        describe({onSerial(2)});
    }
    void fitRfid()
    {
        board.attach<RfidModule>(1, 0, kReadyPin);
        describe({onSpi(7)});
    }
    void fitAccessTty() { fitTty(); }
    void fitAccessSpi() { fitSpi(); }
    void fitDisplay()
    {
        board.attach<Tw8836>(kBus, Tw8836::kAddress, 112);
        describe({onI2c(3, Tw8836::kAddress, 2).put(20, le32(0x1000 | 112))});
    }
    void expectNoTemperature() { EXPECT_EQ(temperature(), std::nullopt); }
    void expectNoVersion() { EXPECT_EQ(Device("zelMcu").refuse(command(18), Bytes(32, 0xEE)), Bytes(32, 0xEE)); }
    void expectNoAccess() { EXPECT_EQ(board.call("MCU_openDoor", 0, 1), -1); }
    void expectNoReader() { EXPECT_FALSE(Device::exists("zelRfcard")); }
    void expectNoDisplay() { EXPECT_EQ(board.call("TW8836_setled", 0, 1), -1); }
};

struct Steps {
    const char *name;
    void (InitSteps::*fit)();
    Start start;
};

// A class does not start without its device, and does without its proc file.
const auto opens = [](const char *device) {
    return [device](bool started) {
        if (started) {
            EXPECT_EQ(Device::tryOpen(device), 0) << device;
        }
    };
};

const Steps kClasses[] = {
    {"Mcu",
     &InitSteps::fitMcu,
     {"ZEL_mcuInit",
      "ZEL_mcuStop ZEL_mcuDeinit",
      "zelMcu",
      "/proc/joq_root/zel/zelMcu",
      {"Create mutex failed !", "JOQ_memCalloc is Fail!", "Create MCU dev failed !"},
      {"Create MCU proc failed !"},
      opens("zelMcu")}},
    {"Finger",
     &InitSteps::fitFinger,
     {"ZEL_fingerInit",
      "ZEL_fingerDeinit",
      "zelFinger",
      "/proc/joq_root/zel/zelFinger",
      {"Create finger mutex failed !", "Create FINGER dev failed !"},
      {"Create FINGER proc failed!"},
      opens("zelFinger")}},
    {"Rfcard",
     &InitSteps::fitRfcard,
     {"ZEL_rfcardInit",
      "ZEL_rfcardExit",
      "zelRfcard",
      "/proc/joq_root/zel/zelRfcard",
      {"Create mutex failed !", "Create cdev failed !", "rfcard init fail."},
      {"JOQ_kProcAddFile error"},
      opens("zelRfcard")}},
};

class OwnSteps : public InitSteps, public testing::WithParamInterface<Steps> {};

INSTANTIATE_TEST_SUITE_P(Classes, OwnSteps, testing::ValuesIn(kClasses),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_P(OwnSteps, TheDeviceIsNeededAndTheProcFileIsNot)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    (this->*GetParam().fit)();
    board.load();
    sweepStart(board, GetParam().start);
}

struct Threads {
    const char *name;
    void (InitSteps::*fit)();
    const char *threadFailure;
    const char *openFailure;
    void (InitSteps::*expectClosed)();
};

const Threads kLinks[] = {
    {"I2cMcu", &InitSteps::fitI2cMcu, "Fail to create  mcu i2c run thread!", "MCUI2C_open is fail!",
     &InitSteps::expectNoTemperature},
    {"SerialMcu", &InitSteps::fitSerialMcu, "Fail to create  mcu uart run thread!", "MCUUART_open is fail!",
     &InitSteps::expectNoTemperature},
    {"AccessTty", &InitSteps::fitAccessTty, "Fail to create  mcu uart run thread!", "MCUUART_open is fail!",
     &InitSteps::expectNoAccess},
    {"AccessSpiData", &InitSteps::fitAccessSpi, "Fail to create mcu kThr!", "MCUSPI_open is fail!",
     &InitSteps::expectNoAccess},
    {"AccessSpiParser", &InitSteps::fitAccessSpi, "Fail to create muc spi thread!", "MCUSPI_open is fail!",
     &InitSteps::expectNoAccess},
    {"Rfid", &InitSteps::fitRfid, "Fail to create mcu spi thread!", "RFIDSPI_open fail!", &InitSteps::expectNoVersion},
    {"HidReader", &InitSteps::fitRfcard, "Fail to create  rfcard uart run thread!", "rfcard init fail.",
     &InitSteps::expectNoReader},
    {"Display", &InitSteps::fitDisplay, "TW8825 open fail ", "MCUI2C_open is fail!", &InitSteps::expectNoDisplay},
};

class OwnThreads : public InitSteps, public testing::WithParamInterface<Threads> {};

INSTANTIATE_TEST_SUITE_P(Links, OwnThreads, testing::ValuesIn(kLinks),
                         [](const auto &info) { return std::string(info.param.name); });

// The allocations fail in turn until one is a thread's or the work item's.
TEST_P(OwnThreads, ALinkWithoutItsThreadDoesNotOpen)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    const Threads &link = GetParam();
    (this->*link.fit)();

    bool met = false;
    loadFailingEach([&] {
        met = board.logged(link.threadFailure);
        if (met) {
            EXPECT_TRUE(board.logged(link.openFailure));
            (this->*link.expectClosed)();
        }
        return met;
    });
    EXPECT_TRUE(met);
}

}  // namespace
}  // namespace rig
