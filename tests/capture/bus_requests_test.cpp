// The video link's and the FPGA's requests that copy data out or go past some of their failures, each with its
// transfers failed in turn. The request sweep fails the others.
#include <zel/fpga.h>
#include <zel/tavro.h>

#include "tests/chips/tavro.h"
#include "tests/demo/demo.h"
#include "tests/rig/failed_transfers.h"

using namespace rig;

namespace {

const Request kRequests[] = {
    // The composite sequence logs the failures of its first four writes only.
    {"TavroSetMode", "zelTavro", Bus::I2c, 0, Tavro::kAddress, record(TavroModeReq{.mode = ZEL_TAVRO_MODE_PAL}),
     command(ZEL_TAVRO_SET_MODE), ignores(" Tavro Fail to write register", {1, 2, 3, 4})},
    {"TavroGetState", "zelTavro", Bus::I2c, 0, Tavro::kAddress, none, command(ZEL_TAVRO_GET_STATE),
     ignores("get videoMode fail !", {},
             [](const Try &made) { EXPECT_EQ(made.got.at<TavroStateRec>().videoMode, 7); })},
    {"FpgaReadRegisters", "zelFpga", Bus::Spi, 3, 0,
     withBuffer(FpgaTransferReq{.length = 8, .direction = ZEL_FPGA_FROM_DEVICE}, &FpgaTransferReq::buffer),
     command(ZEL_FPGA_TRANSFER)},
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
