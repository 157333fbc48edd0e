// For tests of the configuration store: writing peripherals.bin by hand, and reading the store back.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

struct Section {
    u32 count;
    Bytes entries;
    u32 trailer;
};

// Ends after the last section given; those in between are empty.
inline Bytes peripheralsFile(const std::map<u32, Section> &sections)
{
    Bytes file;
    u32 next = 0;
    for (const auto &[id, section] : sections) {
        file += Bytes(8 * (id - next)) + le32(section.count) + section.entries + le32(section.trailer);
        next = id + 1;
    }
    return file;
}

class CfgTest : public BoardTest {
protected:
    void loadWith(const std::optional<Bytes> &file)
    {
        board.setPeripheralsFile(file);
        board.load();
    }

    // Fills the store anew without a reload, which is quicker, and starts no module on the test's made-up records.
    int refill(const Bytes &file)
    {
        writeFile("/var/custom/zelConfig/peripherals.bin", file);
        board.clearLog();
        board.callInternal("ZEL_cfgDeinit");
        return board.callInternal("ZEL_cfgInit");
    }

    Address addressOf(u32 id)
    {
        Address address = 1;
        const int result = board.call("ZEL_cfgGet", id, out(address));
        EXPECT_EQ(result, address ? 0 : -1) << "record " << id;
        return address;
    }

    // Empty when it is absent.
    Bytes record(u32 id)
    {
        u32 size = 1;
        EXPECT_EQ(board.call("ZEL_cfgGetSize", id, out(size)), 0);
        const Address address = addressOf(id);
        EXPECT_EQ(address == 0, size == 0) << "record " << id;
        return address ? peek(address, size) : Bytes();
    }
};

}  // namespace rig
