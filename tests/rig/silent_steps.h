// The one list of steps whose failure the driver passes over without a word, as it should: the failed-start sweep
// and the classes' start tables both go by it. Any other failure must leave a trace, a start that fails with an error
// or the driver's own line for the step that it did without.
#pragma once

#include <algorithm>
#include <string_view>

namespace rig {

struct SilentStep {
    std::string_view function;  // the function of zel.ko that made the failed call, or the start that made it
    std::string_view kind;      // the kind of handle whose creation failed (Board::resources()); empty for any failure
    std::string_view why;
};

// clang-format off
inline constexpr SilentStep kSilentSteps[] = {
    {"ZEL_PartionInit", "mutex", "a mutex that cannot be made has no line; the start gives -1 and publishes nothing"},
    {"ZEL_commMapInit", "device", "the map's device is the whole class; its failure gives -1 and no line"},
    {"loadCfgFile", "", "a sensor or video file that cannot be loaded leaves its record absent, as when the board has "
                        "no such file, and the configuration goes on without it; a peripherals file that cannot be "
                        "loaded leaves the board on its compiled tables"},
    {"SwitchBus::SMI_read", "", "a failed switch access gives -1, and its caller goes on with the next register"},
    {"SwitchBus::SMI_write", "", "the same"},
    {"waitWhileBusy", "", "the same, for the switch's wait until it is no longer busy"},
    {"ZEL_SFPCheck", "", "the module's rate byte is read again, and kept at 0x30 when never read; of the "
                         "transmitter's restart only the last write gives the check its result"},
};
// clang-format on

// Whether a failure where `function` made the call may pass without a word. A row with a kind covers only the failed
// creation of that kind of handle; one without covers any failure there, so a caller that cannot tell the kind (the
// whole-board sweep) passes an empty one, which only such rows match.
inline bool isSilentByDesign(std::string_view function, std::string_view kind = {})
{
    return std::ranges::any_of(kSilentSteps, [&](const SilentStep &step) {
        return step.function == function && (step.kind.empty() || step.kind == kind);
    });
}

}  // namespace rig
