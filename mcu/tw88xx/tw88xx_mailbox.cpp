// The command mailbox of a TW8836.
#include "mcu/tw88xx/tw88xx_mailbox.h"

#include <algorithm>

#include "lib/byte_order.h"
#include "lib/deadline.h"

namespace zel {
namespace {

using Page = Tw88xxRegisters::Page;

constexpr u8 kCommandReg = 0x0F;
constexpr u8 kReplyCodeReg = Tw88xxRegisters::kBuffer;
constexpr u8 kReplyDataReg = kReplyCodeReg + 1;

constexpr u8 kNoReply = 0;
constexpr u8 kAlarmEvent = 7;

constexpr u32 kAttempts = 3;
constexpr u32 kPollMs = 10;
constexpr u32 kCommandIdleTimeoutMs = 2000;
constexpr u32 kCommandReplyTimeoutMs = 2000;
constexpr u32 kVersionIdleTimeoutMs = 1000;
constexpr u32 kVersionReplyTimeoutMs = 100;

constexpr u8 acknowledgementOf(Tw88xxCommand command) { return static_cast<u8>(command) | 0x80; }

}  // namespace

void Tw88xxMailbox::MCUI2C_TW8825SendCmd(Tw88xxCommand command) const
{
    if (registers_.writeOn(Page::General, kCommandReg, static_cast<u8>(command)) != 0)
        ZEL_ERROR("Send cmd to TW8825 failed!");
}

void Tw88xxMailbox::MCUI2C_TW8836SendCmd(Tw88xxCommand command) const
{
    const Lock lock(mutex_);
    MCUI2C_TW8825SendCmd(command);
}

// Waits without the mutex, which fetching the reply needs.
int Tw88xxMailbox::exchange(Tw88xxCommand command, u32 idleTimeoutMs, u32 replyTimeoutMs, Site site)
{
    // A mailbox that stays busy is used all the same.
    static_cast<void>(pollUntil(idleTimeoutMs, kPollMs, [this] { return !busy_.exchange(true); }));

    bool acknowledged = false;
    for (u32 attempt = 0; attempt < kAttempts && !acknowledged; ++attempt) {
        busy_ = true;
        replyCode_ = kNoReply;
        MCUI2C_TW8836SendCmd(command);
        acknowledged = pollUntil(replyTimeoutMs, kPollMs, [&] { return replyCode_ == acknowledgementOf(command); });
        if (!acknowledged)
            ZEL_ERROR_AT(site, "");
    }
    busy_ = false;
    return acknowledged ? 0 : -1;
}

int Tw88xxMailbox::TW8836_sendCommCmd(Tw88xxCommand command)
{
    return exchange(command, kCommandIdleTimeoutMs, kCommandReplyTimeoutMs);
}

int Tw88xxMailbox::MCUI2C_getMcuVersion(MutableBytes buffer)
{
    if (buffer.size() < sizeof(Version))
        return -1;
    if (!versionCached_) {
        if (exchange(Tw88xxCommand::Version, kVersionIdleTimeoutMs, kVersionReplyTimeoutMs) != 0)
            return -1;
        versionCached_ = true;
    }
    storeLe(buffer.first(sizeof(Version)), version_);
    return 0;
}

std::optional<u8> Tw88xxMailbox::fetchReply()
{
    u8 code = kNoReply;
    if (registers_.selectUnchecked(Page::Cpu) != 0 || registers_.MCUI2C_TW8825RegRead(kReplyCodeReg, code) != 0)
        return std::nullopt;
    ZEL_INFO("CMD:%02X", code);

    std::optional<u8> alarms;
    if (code == kAlarmEvent) {
        if (registers_.MCUI2C_TW8825RegRead(kReplyDataReg, alarms.emplace()) != 0)
            return std::nullopt;
        ZEL_INFO("DATA:%2X", *alarms);
    } else if (code == acknowledgementOf(Tw88xxCommand::Version)) {
        Version data{};
        if (registers_.readAll(kReplyDataReg, data) != 0)
            return std::nullopt;
        version_ = loadLe32(data);
        ZEL_INFO("DATA:%2X %2X %2X %2X", data[0], data[1], data[2], data[3]);
    }
    replyCode_ = code;
    return alarms;
}

}  // namespace zel
