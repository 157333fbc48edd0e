// For tests of the misc device: its callback table and the configuration store, filled by hand.
#pragma once

#include <sys/mman.h>

#include "core/misc/zel_misc.h"
#include "tests/rig/rig.h"

#define SLOT(name) offsetof(zel::ZelMiscCbTable, name)

namespace rig {

constexpr u32 miscCommand(u32 number) { return 0xC0044D00 + number; }

class MiscTest : public BoardTest {
protected:
    using Records = std::map<u32, Bytes>;

    struct Reply {
        int result;
        Bytes bytes;
    };

    MiscTest() { mprotect(pages + kPage, kPage, PROT_NONE); }
    ~MiscTest() override { munmap(pages, 2 * kPage); }

    void load()
    {
        board.load();
        misc.emplace("zelMisc");
    }

    // With no record and no slot, whichever modules start on every board.
    void loadBare()
    {
        board.provide("misc_slots");
        board.setPeripheralsFile(Bytes(8));
        load();
        emptySlots();
    }

    void emptySlots() { poke(table(), Bytes(sizeof(zel::ZelMiscCbTable))); }
    void fillSlot(size_t slot, Address handler) { poke(table() + slot, le32(handler)); }
    void fillSlot(size_t slot, const std::string &handler = "slot_handler")
    {
        fillSlot(slot, board.address("misc_slots:" + handler));
    }

    // Makes these the store's only records, of any size, and starts no module on them.
    void plant(const Records &records)
    {
        Bytes all(128 * 8);
        for (const auto &[id, bytes] : records)
            all.put(id * 8, words({kernelCopy(bytes), bytes.size()}));
        ASSERT_EQ(board.callInternal("ZEL_cfgRegister", in(all)), 0);
    }

    // The same with the modules started, for records that only a compiled table can hold.
    void restartWith(const Records &records)
    {
        board.callInternal("ZEL_subModuleDeinit");
        plant(records);
        board.callInternal("ZEL_subModuleInit");
    }

    // The record ends where the caller's memory does, so a copy that is too long fails.
    Reply exchange(const Device &device, u32 command, const Bytes &record)
    {
        u8 *start = std::copy_backward(record.begin(), record.end(), pages + kPage);
        const int result = device.ioctl(command, start);
        return {result, ByteView(start, record.size())};
    }
    Reply send(u32 number, const Bytes &record) { return exchange(*misc, miscCommand(number), record); }

    // Empty when the command fails. A byte that the driver leaves alone comes back as ee.
    Bytes ask(const Device &device, u32 command, size_t size)
    {
        const Reply reply = exchange(device, command, untouched(size));
        return reply.result == 0 ? reply.bytes : Bytes();
    }
    Bytes ask(u32 number, size_t size) { return ask(*misc, miscCommand(number), size); }
    int sendWild(u32 number) { return misc->ioctl(miscCommand(number), kWildPointer); }
    static Bytes untouched(size_t size) { return Bytes(size, 0xEE); }

    // These need provide("device_tree").
    void hideInTree(const std::string &path, const char *property = nullptr)
    {
        ASSERT_EQ(property ? board.call("tree_hide", path, property) : board.call("tree_hide", path, nullptr), 0);
    }
    void setInTree(const std::string &path, const std::string &property, const Bytes &value)
    {
        ASSERT_EQ(board.call("tree_set", path, property, in(value), value.size()), 0);
    }

    std::optional<Device> misc;

private:
    static constexpr size_t kPage = 4096;

    Address table() { return board.callInternal<Address>("ZEL_miscGetCbParams"); }

    u8 *pages = static_cast<u8 *>(mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
};

}  // namespace rig
