// What the tests of the codec selection and of the two codecs share.
#pragma once

#include <gmock/gmock.h>
#include <zel/audio.h>

#include "tests/chips/ak7755.h"
#include "tests/chips/nau8822l.h"
#include "tests/rig/rig.h"

namespace rig {

class AudioTest : public BoardTest {
protected:
    static constexpr u32 kInVolume = 0xC0045300;
    static constexpr u32 kOutVolume = 0xC0045301;
    static constexpr u32 kInput = 0xC0045302;
    static constexpr u32 kLocation = 0xC0045303;
    static constexpr u32 kFormat = 0xC0045304;
    static constexpr u32 kWorkMode = 0xC0045305;
    static constexpr u32 kEnable = 0xC0045306;

    using Request = std::array<u32, 8>;

    AudioTest(u32 codecMask, u32 address)
        : cfg{.codecMask = codecMask,
              .codecs = {{.i2cAddr = address, .channelCount = 1, .channels = {{ZEL_SPF_INPUT_MIC}}}},
              .controlGpio = 0xffff,
              .micInBiasVolGpio = 0xffff}
    {}

    // Loads the driver anew, with the record as it now stands.
    void start()
    {
        if (std::exchange(loaded, true))
            board.unload();
        board.i2c(0, cfg.codecs[0].i2cAddr).clear();
        board.clearLog();
        board.configure(zel::ModuleId::Audio, cfg);
        board.load();
    }

    static int send(u32 command, Request request = {}) { return Device("ACodec").send(command, request); }

    ZEL_SpfCfg cfg;
    bool loaded = false;
};

}  // namespace rig
