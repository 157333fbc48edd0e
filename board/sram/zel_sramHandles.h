// The SRAM files that applications have created, by handle.
#pragma once

#include "board/sram/zel_sramFile.h"
#include "lib/list.h"
#include "lib/sync.h"

namespace zel {

// Each call takes the mutex for a moment, so that slow flash under one handle does not hold up the others.
class SramHandles : Immovable {
    // Free when it has neither handle nor users.
    struct Entry {
        SramFile file;
        u32 handle = kNoHandle;
        u32 users = 0;
    };

public:
    // Keeps an entry's file alive for one request, even if its handle is removed meanwhile. May be empty.
    class [[nodiscard]] Reference : Immovable {
    public:
        ~Reference()
        {
            if (!entry_)
                return;
            const Lock lock(mutex_);
            if (--entry_->users == 0 && entry_->handle == kNoHandle)
                entry_->file.release();
        }

        explicit operator bool() const { return entry_ != nullptr; }
        [[nodiscard]] SramFile &file() const { return entry_->file; }

    private:
        friend SramHandles;

        // With the mutex held.
        Reference(const Mutex &mutex, Entry *entry) : mutex_(mutex), entry_(entry)
        {
            if (entry_)
                ++entry_->users;
        }

        const Mutex &mutex_;
        Entry *entry_;
    };

    explicit SramHandles(const Mutex &mutex) : mutex_(mutex) {}

    // A free entry, in which to create a file. It is free again afterwards unless it has been published.
    Reference reserve()
    {
        const Lock lock(mutex_);
        return {mutex_, findEntry(entries_, [](const Entry &e) { return e.handle == kNoHandle && e.users == 0; })};
    }

    // Handles count upward, so that a stale one does not name somebody else's file.
    [[nodiscard]] u32 publish(const Reference &reserved)
    {
        const Lock lock(mutex_);
        do
            ++lastHandle_;
        while (lastHandle_ == kNoHandle || entryOf(lastHandle_));
        reserved.entry_->handle = lastHandle_;
        return lastHandle_;
    }

    Reference find(u32 handle)
    {
        const Lock lock(mutex_);
        return {mutex_, entryOf(handle)};
    }

    // The file is deleted when its last reference goes.
    void remove(const Reference &reference)
    {
        const Lock lock(mutex_);
        reference.entry_->handle = kNoHandle;
    }

private:
    static constexpr u32 kNoHandle = 0;

    Entry *entryOf(u32 handle)
    {
        if (handle == kNoHandle)
            return nullptr;
        return findEntry(entries_, [handle](const Entry &e) { return e.handle == handle; });
    }

    const Mutex &mutex_;
    std::array<Entry, ZEL_SRAM_MAX_HANDLES> entries_;
    u32 lastHandle_ = kNoHandle;
};

}  // namespace zel
