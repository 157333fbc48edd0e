// The test of not_started.h: every device that stays when a class did not start fails each request of its header.
#include "tests/sweep/not_started.h"

#include <zel/misc.h>

#include <cstring>

#include "tests/sweep/callers.h"

namespace sweep {
namespace {

using rig::Bytes;
using rig::Device;
using rig::u32;
using rig::u8;

constexpr size_t kBufferSize = 4096;
constexpr u8 kFill = 0xEE;  // what no reply has

}  // namespace

// A program built with only some folders' tests may instantiate it with none.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Unstarted);

TEST_P(Unstarted, EveryDeviceThatStaysFailsEachRequestAndCopiesNothing)
{
    board.load();
    const std::set<std::string> bare = Callers::devicesNow();
    board.unload();
    GetParam().setUp(board);
    board.load();

    const Callers callers(bare);
    std::set<std::string> stayed;
    for (const Target &target : callers.devices) {
        stayed.insert(target.path.substr(std::strlen("/dev/")));
        if (Device::tryOpen(target.path) != 0) {
            continue;  // which fails every request as well
        }
        const Device device(target.path);
        for (const u32 command : target.commands) {
            // Zeros make a request that a running class would take, such as one for port 0 or for no bytes.
            for (const u8 fill : {kFill, u8{0}}) {
                Bytes buffer(kBufferSize, fill);
                const int result = device.ioctl(command, buffer.data());
                if (!GetParam().succeed.contains(command)) {
                    EXPECT_LT(result, 0) << target.path << std::hex << " 0x" << command << " filled with 0x" << +fill;
                    EXPECT_EQ(buffer, Bytes(kBufferSize, fill)) << target.path << std::hex << " 0x" << command;
                }
            }
        }
    }
    EXPECT_EQ(stayed, GetParam().devices);

    Bytes key(sizeof(IccardKeyInfo), kFill);
    key[0] = ZEL_ICCARD_MESSAGE_ENCRYPTION;
    EXPECT_EQ(Device("zelMisc").ioctl(ZEL_MISC_SET_ICCARD_KEY, key.data()), GetParam().keyRequest);
}

}  // namespace sweep
