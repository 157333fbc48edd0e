// What the access-control microcontroller does in the same way on SPI and on a serial line.
#pragma once

#include "mcu/class/mcu_link.h"
#include "mcu/qe/message_queues.h"

namespace zel {

class QeLink : Immovable {
public:
    using Version = std::array<u8, 4>;

    static constexpr u32 kTibRead = 0x50300016;  // fault codes
    static constexpr u32 kTibWrite = 0x50300017;
    static constexpr u8 kCom2 = 2;
    static constexpr u16 kColourLed = 0x204;

    // 0, or negative.
    virtual int sendCmd(PackType type, Bytes payload) = 0;
    int sendByte(PackType type, u8 byte) { return sendCmd(type, bytesOf(byte)); }
    int requestVersion() { return sendCmd(PackType::Version, Version{}); }

    // The length of the oldest record, which is now in the buffer. The links differ in what they give without one.
    virtual int take(PackType type, MutableBytes buffer) = 0;
    // Takes until a record has at least that length or the time is over, and gives the last result.
    int awaitReply(PackType type, MutableBytes buffer, u32 minLength, u32 timeoutMs);
    int awaitVersion(Version &version, u32 timeoutMs, Site site = {});

    // ---- Operations of McuOps ----

    int writeAlarm(Bytes bits) { return sendCmd(PackType::Alarm, bits); }
    int getFingerMsg(MutableBytes message) { return take(PackType::Finger, message); }
    int getKey(McuKeyInfo &key);
    int readCard(MutableBytes number, u32 &kind);
    int readPassword(MutableBytes buffer, u32 &length);
    int setWiegandConfig(Bytes config);
    int putCardNo(Bytes request);
    int setCardStatus(u32 status);
    int setIccardEncrpt(u32 flag);
    int getMcuVertion(MutableBytes version);  // asks only once
    int setColour(u8 led, u8 state);

    MessageQueues queues;

protected:
    ~QeLink() = default;

    virtual int getSoftwareVer(Version &version) = 0;
    static int refuseLength(u32 length);
    void answerEncryptionRequest(Bytes request);
    void endUpgrade();

    std::atomic<bool> upgrading_{false};

private:
    using Colour = std::array<u8, 4>;  // the LED's number, and three intensities

    int sendEncryptionFlag();

    std::atomic<u8> encryptionFlag_{0};
    // The class's mutex guards these two.
    Version version_{};  // zeros until it is read
    Colour lastColour_{0xFF};
};

// ---- The proc command that tries the link by reading the version many times ----

void logVersion(const QeLink::Version &version);

class VersionTest {
public:
    // The count runs from that position to the line end. False when it has too many digits.
    [[nodiscard]] bool start(std::string_view text, u32 firstDigit);
    // False when all the rounds are done, or the writer has got a signal.
    [[nodiscard]] bool goesOn() const;
    void count(bool succeeded) { ++(succeeded ? successes_ : failures_); }
    void report() const;

private:
    WaitObject pause_;
    u32 rounds_ = 0;
    u32 successes_ = 0;
    u32 failures_ = 0;
};

}  // namespace zel
