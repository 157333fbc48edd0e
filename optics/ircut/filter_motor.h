// What the DRV8835 and BD6735 drivers share: a filter on a stepper motor, with up to two light barriers on its way.
#pragma once

#include <zel/ircut.h>

#include <atomic>

#include "optics/motor/stepper.h"

namespace zel {

enum class FilterMode { None, Day, Night, Zero, Cw, Ccw, Fog };

constexpr u32 kBridgePinAttribute = 2;

struct Detector {
    Pin pin;
    PinInterrupt interrupt;
};

// Those of its functions that return a number give 0 or a negative error.
class FilterMotor {
public:
    static constexpr u32 kDetectorCount = 2;

    FilterMotor(const ZEL_IrcutCfg &cfg, Stepper::Sequence sequence, u32 timeoutMs)
        : cfg(cfg), stepper(sequence), timeoutMs_(timeoutMs)
    {}

    // Claims the pin if the record has it, and logs a failure.
    [[nodiscard]] static bool claim(Pin &pin, u16 gpio, u32 direction, Site site = {});
    [[nodiscard]] bool claimBridge(Site site = {});
    // Claims the detectors and creates the timer. The handler gets the edge that home() looks for.
    [[nodiscard]] bool start(Callback onDetector, Site site = {});
    int close();

    [[nodiscard]] StepDirection homingDirection() const;
    [[nodiscard]] u32 periodUs() const;
    [[nodiscard]] std::optional<u32> detectorLevel(u32 index, Site site = {}) const;
    void logDetector(u32 index) const;

    [[nodiscard]] int run(StepperMove move);
    // Runs until the handler changes the plan. A detector that stays silent is no failure: the search just ends.
    [[nodiscard]] int home(u32 detector, u32 trigger, StepDirection direction, Site site = {});
    // A few steps, in mode Cw or Ccw. It logs its failure and gives -1.
    [[nodiscard]] int jog(s32 steps);

    // For the handler: goes on from the edge, and logs what it was.
    void continueFromEdge(const char *event, u32 steps, StepDirection direction);
    void stopAtEdge() { stepper.plan({}); }

    const ZEL_IrcutCfg &cfg;
    std::atomic<FilterMode> mode = FilterMode::None;  // the handler reads it
    Pin enable;
    Pin control;
    Pin irCtl;
    Stepper stepper;
    std::array<Detector, kDetectorCount> detectors;

private:
    u32 timeoutMs_;
};

// Both drivers word these alike. Each gives -1.
int failWithoutZeroDetector(Site site = {});
int failZeroTimeout(int error);

}  // namespace zel
