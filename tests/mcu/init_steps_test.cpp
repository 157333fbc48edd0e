// A class of the microcontrollers that cannot take one of its own start-up steps: without its device it does not
// start, without its proc file it starts and serves.
#include <sstream>

#include "tests/mcu/mcu_fixture.h"

namespace rig {
namespace {

class InitSteps : public McuTest {
public:
    // Other classes log some of the same lines.
    bool loggedBy(std::string_view function, std::string_view text)
    {
        std::istringstream lines(board.log());
        for (std::string line; std::getline(lines, line);) {
            if (line.find("(" + std::string(function) + "|") != std::string::npos && line.ends_with(text))
                return true;
        }
        return false;
    }

    void fitMcu() { describe({descriptor(7, 0)}); }
    void fitFinger() { board.configure(zel::ModuleId::Finger, Bytes(40).put(0, words({7, 1, 9, kNoPin}))); }
    void fitRfcard()
    {
        board.attach<SerialModel>("/dev/ttyS2");
        board.configure(zel::ModuleId::Rfcard,
                        Bytes(272).put(0, words({6, 3, kNoPin, 2, 9600, 1, 0, 8, kNoPin, kNoPin})));
    }
};

struct Steps {
    const char *name;
    void (InitSteps::*fit)();
    const char *init;
    const char *device;  // and the proc file's name
    const char *deviceFailure;
};

const Steps kClasses[] = {
    {"Mcu", &InitSteps::fitMcu, "ZEL_mcuInit", "zelMcu", "Create MCU dev failed !"},
    {"Finger", &InitSteps::fitFinger, "ZEL_fingerInit", "zelFinger", "Create FINGER dev failed !"},
    {"Rfcard", &InitSteps::fitRfcard, "ZEL_rfcardInit", "zelRfcard", "Create cdev failed !"},
};

class OwnSteps : public InitSteps, public testing::WithParamInterface<Steps> {};

INSTANTIATE_TEST_SUITE_P(Classes, OwnSteps, testing::ValuesIn(kClasses),
                         [](const auto &info) { return std::string(info.param.name); });

// Each allocation of the load fails in turn; those of other steps and classes may fail the class too.
TEST_P(OwnSteps, TheDeviceIsNeededAndTheProcFileIsNot)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    const Steps &steps = GetParam();
    (this->*steps.fit)();

    u32 withoutDevice = 0;
    u32 withoutProcFile = 0;
    for (u32 nth = 1; withoutDevice == 0 || withoutProcFile == 0; ++nth) {
        board.clearLog();
        board.failAllocation(nth);
        board.load();
        if (!board.allocationFailed())
            break;
        if (loggedBy(steps.init, steps.deviceFailure)) {
            ++withoutDevice;
            EXPECT_FALSE(Device::exists(steps.device) || procExists(steps.device)) << nth;
        }
        if (loggedBy(steps.init, "JOQ_kProcAddFile error")) {
            ++withoutProcFile;
            EXPECT_EQ(Device::tryOpen(steps.device), 0) << nth;
        }
        board.unload();
    }
    board.failAllocation(0);
    EXPECT_GT(withoutDevice, 0U);
    EXPECT_GT(withoutProcFile, 0U);
}

}  // namespace
}  // namespace rig
