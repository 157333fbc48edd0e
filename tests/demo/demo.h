// The default board of `make run`. Each class puts itself on it with one file in this folder:
//
//     const demo::Fitting clock([](rig::Board &board) {
//         board.attach<Rx8010>(1, 0x32);
//         board.configure(zel::ModuleId::Rtc, ZEL_RtcCfg{...});
//     });
//
// Fittings are set up in no particular order, and share the pins and bus addresses. The suite and the bench have the
// board too, for the tests that take the whole of it.
#pragma once

#include <vector>

#include "tests/rig/rig.h"

namespace demo {

class Fitting {
public:
    using SetUp = void (*)(rig::Board &board);

    explicit Fitting(SetUp setUp) noexcept { all().push_back(setUp); }

    static std::vector<SetUp> &all()
    {
        static std::vector<SetUp> fittings;
        return fittings;
    }
};

// Puts every class on the board.
inline void fit(rig::Board &board)
{
    for (const Fitting::SetUp setUp : Fitting::all()) {
        setUp(board);
    }
}

}  // namespace demo
