// The one include of a test or a chip model. docs/testing.md is the tour; each header below is the reference.
#pragma once

#include <gtest/gtest.h>

#include "tests/rig/board.h"     // loading, configuration, attaching models
#include "tests/rig/bus.h"       // traffic and faults of a bus device
#include "tests/rig/bytes.h"     // Bytes, hex("01 02"), le32()...
#include "tests/rig/clock.h"     // now(), sleep(), waitUntil(), Lock
#include "tests/rig/files.h"     // Device, proc files, plain files
#include "tests/rig/kernel.h"    // arguments of kernel calls, stand-ins
#include "tests/rig/model.h"     // base classes of chip models
#include "tests/rig/priority.h"  // real-time threads of the test, a second user
#include "tests/rig/soc.h"       // pins, PWM, ADC, watchdog

namespace rig {

// Gives each test a fresh board. Afterwards it unloads the driver, and fails the test on a kernel warning or on
// anything left behind. That happens in the destructor, so a derived fixture may have Device members, and its own
// SetUp() and TearDown() need not call these.
//
//     using Rtc = rig::BoardTest;
//     TEST_F(Rtc, TellsTheTime) { ... board.load(); ... }
class BoardTest : public testing::Test {
public:
    ~BoardTest() override;

protected:
    Board board;
};

}  // namespace rig
