// A two-phase stepper motor behind an H-bridge for each winding, with light barriers on its way.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

class StepperMotor : public Model {
public:
    // It also says which way the windings are connected, so that going up either sequence counts upwards.
    enum class Steps { Half, Full };

    struct Step {
        Time time;
        std::string levels;  // of the four inputs, as "1001"
    };

    // The inputs are four pins from firstPin. With a power pin, the bridge drives only while that is high.
    StepperMotor(Steps kind, u32 firstPin, std::optional<u32> powerPin);

    // The pin reads 0 from the edge on when darkAbove, else up to it.
    void addBarrier(u32 pin, int edge, bool darkAbove);
    // By hand; it also forgets the steps.
    void moveTo(int place);

    [[nodiscard]] bool hasCurrent() const;
    [[nodiscard]] std::string sequence(size_t count) const;  // the first steps, as "1000 1001"
    // Whether there were so many steps, and none was off this period by more than 5 %.
    [[nodiscard]] testing::AssertionResult steppedEvery(Duration period, size_t count) const;

    void onPin(const PinChange &change) override;

    int position = 0;  // in steps
    bool jammed = false;
    std::vector<Step> steps;
    size_t writes = 0;  // to the inputs; pins that change together count once

private:
    struct Barrier {
        u32 pin;
        int edge;
        bool darkAbove;
    };

    void follow(Time time);
    void shine() const;

    Steps kind;
    u32 firstPin;
    std::optional<u32> powerPin;
    bool powered;
    std::string levels = "0000";
    int angle;  // of the rotor, in eighths of an electrical turn
    std::optional<Time> swingStart;
    std::vector<Barrier> barriers;
};

}  // namespace rig
