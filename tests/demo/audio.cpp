// The default board's audio: a NAU8822L on I2C bus 0, with a control pin and a microphone bias.
#include <zel/audio.h>

#include "tests/chips/nau8822l.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kAudio([](rig::Board &board) {
    board.attach<rig::Nau8822l>(0, rig::Nau8822l::kAddress);
    const SpfCodecCfg codec{.i2cAddr = rig::Nau8822l::kAddress, .channelCount = 1, .channels = {{ZEL_SPF_INPUT_MIC}}};
    board.configure(zel::ModuleId::Audio, ZEL_SpfCfg{.codecMask = ZEL_SPF_NAU8822L,
                                                     .playbackPower = 1,
                                                     .codecs = {codec},
                                                     .controlGpio = 240,
                                                     .controlLevel = 1,
                                                     .micInBiasVolGpio = 241,
                                                     .micInBiasVolLevel = 1});
});

}  // namespace
