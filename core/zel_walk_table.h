// What a row of the module walk's table can say.
#pragma once

#include <zel/module_id.h>

#include <initializer_list>

#include "core/hwid/zel_hwid.h"
#include "lib/types.h"

namespace zel {

// An Init or an Exit to call, or a text to log.
struct WalkStep {
    // NOLINTBEGIN(google-explicit-constructor): a row lists bare names and texts
    constexpr WalkStep(int (*function)()) : function(function) {}
    constexpr WalkStep(const char *text) : text(text) {}
    // NOLINTEND(google-explicit-constructor)

    int (*function)() = nullptr;
    const char *text = nullptr;
};

// A step that depends on the product line: onLine<ZEL_PRDT_LINE_QE, initForQe, initForTheRest>.
template <ZEL_PRDT_LINE Line, int (*OnThatLine)(), int (*OnOthers)()>
int onLine()
{
    return productLine() == Line ? OnThatLine() : OnOthers();
}

// How a row departs from the rule, which is that it runs at its own identifier when its record is present.
struct WalkOptions {
    bool withoutRecord = false;
    std::optional<ModuleId> startsBefore;  // it starts just before that identifier's row, and stops at its own
    const char *markerFile = nullptr;      // it starts only when this file exists too
    bool unknownAtExit = false;            // the unload reports its record like one that has no row
};

// The exit steps run whenever the init steps did, whatever those returned.
struct WalkRow {
    ModuleId id;
    std::initializer_list<WalkStep> init;
    std::initializer_list<WalkStep> exit;
    WalkOptions options;
};

std::span<const WalkRow> walkTable();

}  // namespace zel
