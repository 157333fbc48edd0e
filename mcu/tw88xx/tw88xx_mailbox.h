// One-byte commands to the firmware of a TW8836, and its replies.
#pragma once

#include "lib/log.h"
#include "lib/sync.h"
#include "mcu/tw88xx/tw88xx_registers.h"

namespace zel {

enum class Tw88xxCommand : u8 { Version = 1, Open = 2, Lcd = 6, LedOn = 9, LedOff = 0x10, Upgrade = 0x13 };

// The mutex guards the registers. Unless a call's line says otherwise, its caller does not hold it.
class Tw88xxMailbox : Immovable {
public:
    using Version = std::array<u8, 4>;

    Tw88xxMailbox(const Tw88xxRegisters &registers, const Mutex &mutex) : registers_(registers), mutex_(mutex) {}

    // These two await no reply, and only log a failure. The first is for who has the registers already.
    void MCUI2C_TW8825SendCmd(Tw88xxCommand command) const;
    void MCUI2C_TW8836SendCmd(Tw88xxCommand command) const;

    // 0 once the firmware has acknowledged it.
    int TW8836_sendCommCmd(Tw88xxCommand command);
    // Asks the firmware only the first time, and again after forgetVersion().
    int MCUI2C_getMcuVersion(MutableBytes buffer);
    void forgetVersion() { versionCached_ = false; }

    // After an interrupt, under the mutex. Gives the alarm inputs if those are what the firmware reports.
    [[nodiscard]] std::optional<u8> fetchReply();

private:
    int exchange(Tw88xxCommand command, u32 idleTimeoutMs, u32 replyTimeoutMs, Site site = {});

    const Tw88xxRegisters &registers_;
    const Mutex &mutex_;
    std::atomic<bool> busy_{false};
    std::atomic<u8> replyCode_{0};  // stored after the data that comes with it
    std::atomic<u32> version_{0};
    std::atomic<bool> versionCached_{false};
};

}  // namespace zel
