// What the card readers on a serial line share: their pins, their thread, and the cards that wait for a check.
#pragma once

#include "lib/sync.h"
#include "lib/thread.h"
#include "lib/tty.h"
#include "mcu/rfcard/zel_rfcard.h"

namespace zel {

class SerialReader : Immovable {
public:
    struct Model {
        const char *threadName;
        bool (*resetsUnclaimed)();  // after a failed claim of the reset pin: logs it, and says whether to pulse anyway
        int (*openTty)(Tty &tty, const ZEL_RfcardCfg &cfg);
        void (*receiveFrame)(SerialReader &reader);  // the thread calls it again and again
    };

    explicit SerialReader(const Model &model) : model_(model) {}

    [[nodiscard]] int init(const ZEL_RfcardCfg &cfg, Site site = {});

    // Waits up to a second. Nothing is read from the line before the first check.
    [[nodiscard]] int check(RfcardCardInfo &card);

    // ---- For receiveFrame ----

    // False when the line falls silent for a second time, or fails, before the bytes are full.
    [[nodiscard]] bool read(MutableBytes bytes, Site site) const;
    // The number must fit the record.
    void deliver(u32 kind, Bytes number, Site site = {});

private:
    void pulseReset(Gpio reset);
    int createQueues(Site site);
    void run();

    const Model &model_;
    Pin reset_;
    TtyPins pins_;
    Tty tty_;
    std::array<RfcardCardInfo, 4> pool_{};
    Queue<RfcardCardInfo *> hRfcardFreeQue_;
    Queue<RfcardCardInfo *> hRfcardDataQue_;
    std::atomic<bool> scanning_{false};
    Thread thread_;
};

}  // namespace zel
