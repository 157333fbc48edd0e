// The codec selection: which driver starts, and the board's two audio pins.
#include "tests/capture/audio_fixture.h"
#include "tests/sweep/not_started.h"

namespace rig {
namespace {

// Starts the audio driver on a modelled board and compares the device, the proc entries, the
// claimed pins and the codec's bus traffic with what the settings ask for. The constructor fills
// cfg with two pins; a test changes cfg, the board or the chip first and calls start() after that,
// several times where the settings vary.
class Audio : public AudioTest {
protected:
    Audio() : AudioTest(0x100, Nau8822l::kAddress)
    {
        // The tests look this pin up as 240, so 0x1000 is a flag beside the number and not part of
        // it.
        cfg.controlGpio = 0x1000 | 240;
        cfg.micInBiasVolGpio = 241;
    }

    Nau8822l &chip = board.attach<Nau8822l>(0, Nau8822l::kAddress);
};

TEST_F(Audio, StartsWhatMaskAndProductLineAllow)
{
    // Mask 0x300 starts aud where 0x200 alone starts AK7755, and 0x320 starts neither, although it
    // holds the bits of both.
    const struct {
        u32 line, mask;
        bool pins;
        std::string_view proc;
    } cases[] = {
        {Hwid::Elu, 0x300, true, "aud"}, {Hwid::Elu, 0x200, true, "AK7755"}, {Hwid::Elu, 0x320, true, ""},
        {Hwid::Elu, 0x001, true, ""},    {Hwid::Qe, 0x020, true, ""},        {Hwid::Qe, 0x120, false, ""},
        {Hwid::Qw, 0x100, false, ""},
    };
    // The count stays at its maximum for all rows, so the rows that expect a device also show that
    // it does not stop a start.
    cfg.codecs[0].channelCount = ~0U;
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.line << " " << c.mask);
        board.hwid[Hwid::Line] = c.line;
        cfg.codecMask = c.mask;
        // Rows that expect no driver use the address of the attached chip, so a missing chip
        // cannot be why nothing starts.
        cfg.codecs[0].i2cAddr = c.proc == "AK7755" ? Ak7755::kAddress : Nau8822l::kAddress;
        if (c.proc == "AK7755")
            board.attach<Ak7755>(0, Ak7755::kAddress);
        start();
        EXPECT_EQ(board.pin(240).isClaimed(), c.pins);
        EXPECT_EQ(board.pin(241).isClaimed(), c.pins);
        EXPECT_EQ(Device::exists("ACodec"), !c.proc.empty());
        EXPECT_EQ(procExists("aud"), c.proc == "aud");
        EXPECT_EQ(procExists("AK7755"), c.proc == "AK7755");
    }
}

TEST_F(Audio, SetsTheControlPinAndStartsWithTheBiasOff)
{
    cfg.codecMask = 0x20;
    // Level 0 raises pin 241, level 1 raises pin 240, and level 2 leaves both low.
    for (const u16 level : {0, 1, 2}) {
        cfg.controlLevel = cfg.micInBiasVolLevel = level;
        start();
        EXPECT_EQ(board.pin(240).level(), level == 1);
        EXPECT_EQ(board.pin(241).level(), level == 0);
    }
    // The loop ends with pin 241 low, so its high level below comes from this request.
    EXPECT_EQ(Device("zelMisc").send(0xC0044D27, u32{1}), 0);
    EXPECT_TRUE(board.pin(241).level());
}

// The fixture finds what the unload leaves behind.
TEST_F(Audio, AFailedStartKeepsItsPinsUntilTheUnloadAndStopsNoDriver)
{
    // The refused claim ends the start before anything is sent to the chip.
    board.pin(241).failClaim();
    start();
    EXPECT_TRUE(board.logged("Get gpio failed 241 !"));
    EXPECT_EQ(chip.port().count(), 0U);

    board.pin(241).failClaim(false);
    chip.port().failAll();
    start();
    EXPECT_TRUE(board.logged("Fail to init Codec!"));
    EXPECT_TRUE(board.pin(241).isClaimed());
    EXPECT_FALSE(procExists("aud"));

    // What is counted from here on belongs to the unload, and none may come, since no driver was
    // started.
    chip.port().clear();
    board.unload();
    EXPECT_EQ(chip.port().count(), 0U);
}

using sweep::NotStarted;
using sweep::Unstarted;

// Without its chip, or without a start, the class fails every request of the devices that stay.
const NotStarted kUnstarted[] = {
    NotStarted{"CodecWithoutItsChip",
               [](Board &board) {
                   // Nothing is attached at this address, although the mask and the record ask for
                   // the chip.
                   const SpfCodecCfg codec{.i2cAddr = 0x1a, .channelCount = 1, .channels = {{ZEL_SPF_INPUT_MIC}}};
                   board.configure(zel::ModuleId::Audio, ZEL_SpfCfg{.codecMask = ZEL_SPF_NAU8822L,
                                                                    .codecs = {codec},
                                                                    .controlGpio = 240,
                                                                    .micInBiasVolGpio = 241});
               },
               {}},
};

INSTANTIATE_TEST_SUITE_P(Capture, Unstarted, testing::ValuesIn(kUnstarted), Unstarted::name);

}  // namespace
}  // namespace rig
