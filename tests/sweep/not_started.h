// Classes that did not start, or whose chip is absent: every device that stays fails each request of its header and
// copies nothing. The one test is in not_started.cpp; each folder's tests instantiate it with their own classes, as
//
//     INSTANTIATE_TEST_SUITE_P(Board, Unstarted, testing::Values(NotStarted{...}, ...), Unstarted::name);
//
// so that a class that answers success while it did not start fails the tests of its own folder.
#pragma once

#include <set>
#include <string>

#include "tests/rig/rig.h"

namespace sweep {

// A board whose one class did not start, or started without its chip: the devices that stay, and what they answer.
struct NotStarted {
    const char *name;
    void (*setUp)(rig::Board &board);
    std::set<std::string> devices{};  // those that stay
    std::set<rig::u32> succeed{};     // the commands of their headers that the class answers all the same
    int keyRequest = 0;               // the misc device's answer to a card key, which is 0 without a card reader
};

class Unstarted : public rig::BoardTest, public testing::WithParamInterface<NotStarted> {
public:
    static std::string name(const testing::TestParamInfo<NotStarted> &info) { return info.param.name; }
};

}  // namespace sweep
