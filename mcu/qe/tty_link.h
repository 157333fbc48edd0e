// The access-control microcontroller on a serial line. One thread reads its frames and files them.
#pragma once

#include "lib/thread.h"
#include "lib/tty.h"
#include "mcu/qe/qe_link.h"

namespace zel {

class QeTtyLink final : public QeLink {
public:
    static constexpr u32 kMaxPayload = 132;
    static constexpr u32 kMaxFrame = kMaxPayload + McuDataPack::kOverhead;

    [[nodiscard]] int MCUUARTQE_open(const McuInterfaceCfg &cfg);

    int sendCmd(PackType type, Bytes payload) override;     // fails during an upgrade
    int take(PackType type, MutableBytes buffer) override;  // -1 without a record, and for one that is too long
    // Whether a record of that length came within 100 ms. Others are dropped.
    [[nodiscard]] bool awaitPromptReply(PackType type, MutableBytes buffer, u32 length);

    int MCUUARTQE_write(Bytes bytes);  // at most kMaxFrame; 0, or negative
    int MCUUARTQE_rawRead(u32 addr, MutableBytes bytes);
    int MCUUARTQE_rawWrite(u32 addr, Bytes bytes);
    int MCUUARTQE_lcdUpdate(Bytes bytes);
    int MCUUARTQE_upgradeStart(u32 size);
    int MCUUARTQE_upgradeEnd();

    std::atomic<bool> sendDebug{false};
    std::atomic<bool> receiveDebug{false};

private:
    enum class Reader { Thread, Application };

    int getSoftwareVer(Version &version) override;
    int MCUUARTQE_pinInit(const McuInterfaceCfg &cfg);
    int MCUUARTQE_uartCfg(const ZelSerialLine &line);

    std::optional<int> readOnce(MutableBytes bytes, Reader reader);
    int writeOnce(Bytes bytes);
    int MCUUARTQE_read(MutableBytes bytes, Reader reader);

    void MCUUARTQE_recvThr();
    void receiveField();
    void dumpReceived(Bytes bytes);
    void dispatch(const McuDataPack &pack);

    Mutex hRWLock_;  // around each single read and write
    TtyPins pins_;
    Pin direction_;
    Pin reset_;
    Tty tty_;
    PackParser parser_{kMaxPayload};
    PasswordFilter passwordFilter_;
    Thread thread_;
};

int MCUUARTQE_procWrite(QeTtyLink &link, CommandLine line);

}  // namespace zel
