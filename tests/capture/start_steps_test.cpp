// Each step of a capture class's start that can run out of memory or handles.
#include <zel/audio.h>
#include <zel/sil9022.h>
#include <zel/tavro.h>

#include "tests/chips/nau8822l.h"
#include "tests/chips/sii9022.h"
#include "tests/chips/tavro.h"
#include "tests/rig/start_steps.h"

namespace rig {
namespace {

// Brings up a board on which the listed capture classes can start, then hands each class's init
// and exit functions to sweep, together with the log messages that belong to its failing steps.
// The configurations, the simulated chips and the marker file all come before the one load. The
// rows of the table depend on that set-up, since some messages contain a configured pin or bus
// number.
TEST_F(StepsOfAStart, CaptureClassesFailOnlyForWhatTheirUsersNeed)
{
    // The sweep works by making allocations fail, so a board that cannot inject such failures has
    // nothing to test here.
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    board.configure(zel::ModuleId::Coil, Bytes(124).put(0, words({212, 213, 0xFFFF})).put(64, words({20, 77})));
    // SdkIo has no row in the table below; it is configured only for the load.
    board.configure(zel::ModuleId::SdkIo, Bytes(256).put(0, words({214, 0xFFFF})).put(64, words({215, 0xFFFF})));
    board.configure(zel::ModuleId::Lamp, Bytes(384).put(24, words({224, 225, 0xFFFF})));
    board.configure(
        zel::ModuleId::Snap,
        Bytes(836).put(0, words({2, 220})).put(28, le32(1)).put(40, words({221, 2})).put(724, words({222, 0, 223})));
    // Two records of three little-endian 16-bit values: pin, active level and milliseconds. The
    // first reads 0xe4 = 228, level 0, 0x64 = 100 ms; the second reads 229, level 1, 10 ms.
    board.configure(zel::ModuleId::Svac, Bytes(24).put(0, hex("e400 0000 6400  e500 0100 0a00")));
    Sii9022::fit(board, 0, 252, 253);
    // Bus 0 and pins 252 and 253 must be the ones the chip was fitted with on the line before.
    board.configure(zel::ModuleId::Sil9022, ZEL_Sil9022Cfg{0, 252, 0x1000 | 253});
    board.attach<Tavro>(0, Tavro::kAddress, 242);
    // The interrupt pin has to be 242, both because the chip is attached to it and because the
    // message "Fail to VEM_gpioRegInt 242 !" in the table names it.
    board.configure(zel::ModuleId::Tavro, ZEL_TavroCfg{.i2cAddr = Tavro::kAddress,
                                                       .intPin = 0x1000 | 242,
                                                       .resetPin = 243,
                                                       .voutSwitchGpio = 244,
                                                       .lightSenGpio = 245,
                                                       .outSelPinA = 246,
                                                       .adaptGpio = 247,
                                                       .outSelPinB = 248,
                                                       .chipType = 1,
                                                       .chipResetPin = 249,
                                                       .extraPin = 0xFFFF});
    // The codec sits on bus 1, apart from the chips on bus 0, and the i2cBus and i2cAddr below
    // must match it.
    board.attach<Nau8822l>(1, Nau8822l::kAddress);
    board.configure(zel::ModuleId::Audio, ZEL_SpfCfg{.codecMask = 0x100,
                                                     .codecs = {{.i2cBus = 1,
                                                                 .i2cAddr = Nau8822l::kAddress,
                                                                 .channelCount = 1,
                                                                 .channels = {{ZEL_SPF_INPUT_MIC}}}},
                                                     .controlGpio = 0xffff,
                                                     .micInBiasVolGpio = 0xffff});
    // Without this file the snapshot driver does not claim its input, pin 220, and would start in
    // another way.
    writeFile("/tmp/costRdctFrock", "");
    board.load();

    // A row gives the init and exit functions, the device, the proc path and two lists of log
    // messages; nullptr means that the row names no device or no proc path. The first list is for
    // steps without which the start fails, the second for steps it can do without. A message has
    // to match the driver's text, odd spaces included, as in " reg int failed!!".
    const Start starts[] = {
        {"ZEL_coilInit",
         "ZEL_coilExit",
         "zelCoil",
         nullptr,
         {"Fail to request coilGpio.", "Fail to create mutex!", "Fail to JOQ_kWaitCreate!", "Fail to JOQ_queCreate!",
          "Fail to create cdev"},
         {}},
        {"ZEL_snapIoInit",
         "ZEL_snapIoExit",
         "zelsnap",
         "/proc/joq_root/zelsnap",
         {"Fail to request fpgaGpio irq.", "Fail to create proc.", "Fail to create mutex!", "Fail to create cdev"},
         {}},
        {"ZEL_lampInit",
         "ZEL_lampExit",
         "zellamp",
         nullptr,
         {"Fail to create mutex!", "Fail to JOQ_queCreate!", "Fail to create cdev"},
         {}},
        {"ZEL_sil9022Init",
         "ZEL_sil9022Deinit",
         "zelSil9022a",
         "/proc/joq_root/zel/zelSil9022a",
         {"mutex create failed!", "i2c dev0 create failed!", "i2c edid create failed!", "JOQ_kWaitCreate failed!",
          " reg int failed!!", "cdev create failed!", "procfile add failed!", "JOQ_tskCreate failed!"},
         {}},
        {"ZEL_tavroInit",
         "ZEL_tavroDeinit",
         "zelTavro",
         nullptr,
         {"Create Tavro mutex failed !", "Fail to VEM_gpioRegInt 242 !", "Create Tavro dev failed !"},
         {"Fail to init I2C0 Device64", "JOQ_kProcAddFile error"}},
        {"ZEL_spfInit",
         "ZEL_spfExit",
         "ACodec",
         "/proc/joq_root/zel/aud",
         {"Fail to create mutex!", "NAU8822L_codecInit fail"},
         {"Failed to create proc entry aud"}},
        {"ZEL_SVACInit", "ZEL_SVACExit", nullptr, "/proc/joq_root/zel/zelVC718P", {}, {"JOQ_kProcAddFile error"}},
    };
    for (const Start &start : starts)
        sweep(start);
}

}  // namespace
}  // namespace rig
