// The alarm contacts on GPIO pins.
#pragma once

#include "board/alarm/alarm_pins.h"
#include "lib/sync.h"
#include "lib/thread.h"

namespace zel {

// A thread samples and debounces them, except on traffic cameras, which read the pins when asked.
class AlarmInputs : Immovable {
public:
    explicit AlarmInputs(const ZEL_AlarmCfg &cfg) : cfg_(cfg) {}

    // A reserved last input is reported like the others, but need not hold still to be.
    [[nodiscard]] int startSampling(bool lastIsReserved, Site site = {});
    bool stopSampling();

    [[nodiscard]] u32 read();

    AlarmPins pins;

private:
    [[nodiscard]] bool inAlarm(u32 input) const;
    [[nodiscard]] u32 maskOf(u32 input) const;
    [[nodiscard]] u32 sample(u32 count) const;
    [[nodiscard]] bool holds(u32 sampled, u32 confirmations) const;
    [[nodiscard]] u32 readPins() const;
    [[nodiscard]] u32 takeSamples();
    void ALARM_RunThr();

    const ZEL_AlarmCfg &cfg_;
    u32 polledCount_ = 0;
    std::atomic<u32> lastTaken_{0};
    Queue<u32> samples_;
    Thread thread_;
};

// A debugging aid: logs falling edges of the first input and rising edges of the second.
class AlarmEdgeLog : Immovable {
public:
    [[nodiscard]] int start(const AlarmPins &inputs, Site site = {});
    void stop();

private:
    void ALARM_inIrq_Fall() { onEdge(lastFall_, "Nelvar AlarmIn IRQ FALL"); }
    void ALARM_inIrq_Rise() { onEdge(lastRise_, "Nelvar AlarmIn IRQ RISE"); }
    void onEdge(u64 &last, const char *text);

    u64 lastFall_ = 0;
    u64 lastRise_ = 0;
    std::atomic<bool> seenFirst_{false};
    PinInterrupt fall_;
    PinInterrupt rise_;
};

}  // namespace zel
