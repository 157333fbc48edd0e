// The video link's, the codec's and the FPGA's requests, each with its transfers failed in turn.
#include <zel/audio.h>
#include <zel/fpga.h>
#include <zel/tavro.h>

#include "tests/chips/nau8822l.h"
#include "tests/chips/tavro.h"
#include "tests/demo/demo.h"
#include "tests/rig/failed_transfers.h"

using namespace rig;

namespace {

const CodecIoctlParam kVolume{.volume = {.chanlMask = 1, .volume = 50}};

const Request kRequests[] = {
    // The composite sequence logs the failures of its first four writes only.
    {"TavroSetMode", "zelTavro", Bus::I2c, 0, Tavro::kAddress, record(TavroModeReq{.mode = ZEL_TAVRO_MODE_PAL}),
     command(ZEL_TAVRO_SET_MODE), ignores(" Tavro Fail to write register", {1, 2, 3, 4})},
    {"TavroGetState", "zelTavro", Bus::I2c, 0, Tavro::kAddress, none, command(ZEL_TAVRO_GET_STATE),
     ignores("get videoMode fail !", {},
             [](const Try &made) { EXPECT_EQ(made.got.at<TavroStateRec>().videoMode, 7); })},
    {"TavroEnableAudio", "zelTavro", Bus::I2c, 0, Tavro::kAddress, record(TavroAudioReq{.value = 1}),
     command(ZEL_TAVRO_ENABLE_AUDIO), ignores(" Tavro Fail to write register")},
    {"TavroWrite", "zelTavro", Bus::I2c, 0, Tavro::kAddress,
     withBuffer(TavroChanReq{.count = 4, .timeout = 100}, &TavroChanReq::buffer), command(ZEL_TAVRO_WRITE)},
    {"CodecSetInVolume", "ACodec", Bus::I2c, 0, Nau8822l::kAddress, record(kVolume), command(ZEL_CODEC_SET_IN_VOLUME)},
    {"CodecSetOutVolume", "ACodec", Bus::I2c, 0, Nau8822l::kAddress, record(kVolume),
     command(ZEL_CODEC_SET_OUT_VOLUME)},
    {"FpgaReadRegisters", "zelFpga", Bus::Spi, 3, 0,
     withBuffer(FpgaTransferReq{.length = 8, .direction = ZEL_FPGA_FROM_DEVICE}, &FpgaTransferReq::buffer),
     command(ZEL_FPGA_TRANSFER)},
    {"FpgaWriteRegisters", "zelFpga", Bus::Spi, 3, 0,
     withBuffer(FpgaTransferReq{.length = 8, .direction = ZEL_FPGA_TO_DEVICE}, &FpgaTransferReq::buffer),
     command(ZEL_FPGA_TRANSFER)},
    // The proc commands log what failed, and the write succeeds.
    procCommand("TavroProcRead", "zelTavro", Bus::I2c, 0, Tavro::kAddress, "zelTavro", "r 10 3", "Fail to read 0x"),
    procCommand("TavroProcWrite", "zelTavro", Bus::I2c, 0, Tavro::kAddress, "zelTavro", "s 10 2 1 2",
                " Tavro Fail to write register"),
    procCommand("FpgaProcRead", "zelFpga", Bus::Spi, 3, 0, "fpgarw", "r 50038", " VEM_spiTransfer Fail"),
    procCommand("FpgaProcWrite", "zelFpga", Bus::Spi, 3, 0, "fpgarw", "w 50038 5", "VEM_spiTransfer fail"),
    procCommand("CodecProcRead", "ACodec", Bus::I2c, 0, Nau8822l::kAddress, "aud", "0 5", "register read fail"),
    procCommand("CodecProcWrite", "ACodec", Bus::I2c, 0, Nau8822l::kAddress, "aud", "1 5 10", "register write fail"),
};

class CaptureRequests : public FailedTransfers {};

TEST_P(CaptureRequests, FailEachTransferInTurnAndCopyNothing)
{
    demo::fit(board);
    board.load();
    failEach();
}

INSTANTIATE_TEST_SUITE_P(FailedTransfers, CaptureRequests, testing::ValuesIn(FailedTransfers::of(kRequests)),
                         FailedTransfers::name);

}  // namespace
