// The card reader behind the board's microcontroller.
#include "mcu/class/zel_mcu.h"
#include "mcu/rfcard/zel_rfcard.h"

namespace zel {
namespace {

int RF_mcuCheck(RfcardCardInfo &card) { return MCU_readCard(&card) > 0 ? 0 : -1; }

int RF_mcuProcRead(ProcOutput out)
{
    out.print("this module is rf mcu!\n");
    return 0;
}

int RF_mcuSetIccardEncrpt(u8 flag) { return MCU_icCardSetEncrpt(flag); }

constexpr RfcardReaderOps kOps{
    .check = RF_mcuCheck,
    .procRead = RF_mcuProcRead,
    .setIccardEncrpt = RF_mcuSetIccardEncrpt,
};

}  // namespace

int ZEL_rfMcuInit() { return ZEL_rfcardRegister(ZEL_RFCARD_MCU, kOps) == 0 ? 0 : ZEL_FAIL("Fail to register rfMcu"); }

int ZEL_rfMcuExit() { return 0; }

}  // namespace zel
