// The generic microcontroller, apart from the wire that leads to it.
#pragma once

#include "mcu/class/mcu_link.h"
#include "mcu/generic/mcu_frame.h"

namespace zel {

// A link derives from this and supplies the two ways to put something on its wire. Failures are logged in the caller's
// name, which is the link's.
class GenericMcu : Immovable {
public:
    enum class Replies { Quiet, Shown };

    // What the replies have told. Each reply is filed by its own command, whatever was asked.
    struct Readings {
        s32 temperature;
        std::array<u8, 4> version;
        u8 alarms;
        std::array<u8, 2> battery;
        u8 keyState;
        u8 shutdownFlag;
        u8 linkState;
        u32 adcValue;
    };

    // One request, and its reply if it has one. Refused during an upload.
    int send(McuCommand command, u32 channel = 0, Bytes data = {}, Replies replies = Replies::Quiet, Site site = {});
    [[nodiscard]] Readings readings() const;

    // ---- Operations that both links offer ----

    int readTemp(TempValue &value, Site site = {});
    int readAlarm(MutableBytes bits, Site site = {});
    // Zeros when the microcontroller does not answer.
    int readVersion(MutableBytes version, u32 length, Site site = {});
    void logResetStatus(Site site = {});
    // "<cmd> <chanl> [Data...]"
    int runDebugCommand(CommandLine line, Site site = {});

    int startUpload(u32 channel, Site site = {});
    // A failed block ends the upload.
    int upload(Bytes image, Site site = {});

    // The body of the thread that feeds the microcontroller's watchdog. It ends when that has stopped answering.
    void keepAlive(const char *pauseNote, Site site = {});

    // While it is set the boot loader owns the wire.
    std::atomic<bool> upgrading{false};

    Mutex hRwMutex;  // held for a whole exchange, and for a block with its answer
    Mutex hLock;     // guards the readings; comes after hRwMutex

protected:
    ~GenericMcu() = default;

    // Both run under hRwMutex, and give 0 or a negative result.
    virtual int exchange(const McuCmdFrame &request, Replies replies) = 0;
    virtual int sendBlock(Bytes block) = 0;

    static bool isAnswered(McuCommand command);

    // Files the replies that mean the same on both links; the values are at least two bytes.
    void fileCommonReply(u8 reply, Bytes values);

    Readings readings_{};

private:
    u8 blockNumber_ = XmodemBlock::kFirstNumber;
};

}  // namespace zel
