// A command of the misc device, and the steps that its handler is made of.
#pragma once

#include "core/misc/link_drivers.h"
#include "core/misc/zel_misc.h"
#include "lib/user_ptr.h"

namespace zel {

// Every line that a command logs names the device's ioctl.
constexpr const char *kMiscIoctl = "MISC_ioctl";

// A text and its level. A bare text is an error; without a text, nothing is logged.
class MiscLine {
public:
    constexpr MiscLine() = default;
    constexpr MiscLine(const char *error) : text_(error) {}  // NOLINT(google-explicit-constructor): rows list texts

    static constexpr MiscLine warning(const char *text) { return {text, Level::Warning}; }
    static constexpr MiscLine info(const char *text) { return {text, Level::Info}; }

    void log() const;

private:
    enum class Level : u8 { Error, Warning, Info };
    constexpr MiscLine(const char *text, Level level) : text_(text), level_(level) {}

    const char *text_ = nullptr;
    Level level_ = Level::Error;
};

class MiscCall;

struct MiscCommand {
    // Without a rule, an absent feature and a failed handler both give -1.
    enum Rule : u8 {
        Optional = 1 << 0,       // an absent feature gives 0
        PassesResult = 1 << 1,   // a failed handler gives its own result
        IgnoresResult = 1 << 2,  // a failed handler counts as a successful one
    };

    struct Lines {
        MiscLine copy;     // a copy from or to the caller failed
        MiscLine failure;  // the handler failed
        MiscLine absence;  // the slot is empty, or the record or the outside driver is missing
    };

    u32 number;
    int (*run)(const MiscCall &call);
    Lines lines;
    u8 rules;
};

const MiscCommand *findMiscCommand(u32 number);

// One ioctl in progress. The functions that return int give the ioctl's result, and log as the command's row says.
class MiscCall {
public:
    MiscCall(const MiscCommand &command, UserPtr argument, LinkDrivers &links)
        : command_(command), argument_(argument), links_(links)
    {}

    [[nodiscard]] UserPtr argument() const { return argument_; }
    [[nodiscard]] LinkDrivers &links() const { return links_; }

    [[nodiscard]] bool read(Record auto &request) const { return copied(argument_.read(request)); }
    [[nodiscard]] int replyBytes(Bytes answer) const { return copied(argument_.writeBytes(answer)) ? 0 : -1; }

    template <Record T>
    [[nodiscard]] int reply(const T &answer) const
    {
        static_assert(std::has_unique_object_representations_v<T>, "padding would show the caller the kernel's stack");
        return replyBytes(bytesOf(answer));
    }

    void logAbsence() const { command_.lines.absence.log(); }
    [[nodiscard]] int absent() const;
    [[nodiscard]] int outcome(int handlersResult) const { return handlersResult == 0 ? 0 : failed(handlersResult); }

    // Calls a handler that may be null.
    [[nodiscard]] int tell(auto *handler, auto &&...arguments) const
    {
        return handler ? outcome(handler(arguments...)) : absent();
    }

    // The same for a handler that fills in the answer or a part of it. An absent feature sends no answer.
    [[nodiscard]] int ask(const Record auto &answer, auto *handler, auto &&...arguments) const
    {
        if (!handler)
            return absent();
        const int result = outcome(handler(arguments...));
        return result == 0 ? reply(answer) : result;
    }

private:
    [[nodiscard]] bool copied(bool succeeded) const
    {
        if (!succeeded)
            command_.lines.copy.log();
        return succeeded;
    }
    [[nodiscard]] int failed(int handlersResult) const;

    const MiscCommand &command_;
    UserPtr argument_;
    LinkDrivers &links_;
};

}  // namespace zel
