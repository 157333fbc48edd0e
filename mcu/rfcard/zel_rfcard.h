// The card-reader class and its readers, as the module walk and the readers see them.
#pragma once

#include <zel/rfcard.h>

#include "lib/proc_file.h"

namespace zel {

// Each gives 0 for success. The class's mutex is held around the first three.
struct RfcardReaderOps {
    int (*check)(RfcardCardInfo &card);  // may wait for a card; also called before init and after deinit
    int (*open)();                       // at the first open of the device; these two may be null
    int (*close)();
    int (*init)(const ZEL_RfcardCfg &cfg);  // these two as well
    void (*deinit)();
    int (*procRead)(ProcOutput out);
    int (*setIccardEncrpt)(u8 flag);  // may be null
};

[[nodiscard]] int ZEL_rfcardRegister(u32 readerId, const RfcardReaderOps &ops);  // the table is not copied

int ZEL_rfcardInit();  // after the readers' Inits
int ZEL_rfcardExit();

int ZEL_rfMcuInit();
int ZEL_rfMcuExit();
int ZEL_FM17550Init();
int ZEL_FM17550Exit();
int ZEL_initHID();
int ZEL_exitHID();

}  // namespace zel
