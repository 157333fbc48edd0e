// The card-reader class: /dev/zelRfcard and its proc file.
#include "mcu/rfcard/zel_rfcard.h"

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "core/proc_root.h"
#include "lib/char_device.h"
#include "lib/chip_registry.h"
#include "lib/hex_text.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/open_count.h"

namespace zel {
namespace {

constexpr u32 kReadersOfMode0[] = {0, 3};

struct RfcardModule {
    const RfcardReaderOps &reader;
    u32 readerId;
    Mutex mutex;  // before the microcontroller class's
    OpenCount opens;
    CharDevice device;
    AnnouncedProcFile proc;
};

constinit ChipRegistry<RfcardReaderOps, ZEL_RFCARD_READER_COUNT> gReaders;
constinit ModuleState<RfcardModule> gRfcardModule;

int readCard(RfcardCardInfo &card)
{
    const Lock lock(gRfcardModule->mutex);
    card = {.mode = contains(kReadersOfMode0, gRfcardModule->readerId) ? 0U : 1U};
    return gRfcardModule->reader.check(card);
}

int RFCARD_open(DeviceFile)
{
    const Lock lock(gRfcardModule->mutex);
    const auto open = gRfcardModule->reader.open;
    if (gRfcardModule->opens.open([=] { return open ? open() : 0; }) != 0)
        return ZEL_FAIL("Fail to open rfcard device");
    return 0;
}

int RFCARD_release(DeviceFile)
{
    const Lock lock(gRfcardModule->mutex);
    const auto close = gRfcardModule->reader.close;
    if (gRfcardModule->opens.release() && close && close() != 0)
        ZEL_ERROR("Fail to close rfcard device");
    return 0;
}

int RFCARD_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    if (command != ZEL_RFCARD_READ) {
        ZEL_ERROR("The cmd %u is invalid ", command);
        return 0;
    }
    RfcardCardInfo card;
    if (const int result = readCard(card); result != 0)
        return result;
    return argument.write(card) ? 0 : ZEL_FAIL("JOQ_memCopyToUser Fail!");
}

int RFCARD_procRead(ProcOutput out) { return gRfcardModule->reader.procRead(out); }

int RFCARD_procWrite(CommandLine line)
{
    if (const char command = line.letter(); command != 'P' && command != 'p') {
        ZEL_ERROR("The cmd %u is invalid ", command);
        return 0;
    }
    RfcardCardInfo card;
    if (readCard(card) != 0)
        return ZEL_FAIL("Rfcard Read Card failed !");
    ZEL_INFO("card No:%s", HexText<sizeof(card.number)>(atMost(card.number, card.length), "%x ").text());
    return 0;
}

int RFCARD_setIccardEncrptInfo(const IccardKeyInfo &message)
{
    const auto rfcard = gRfcardModule.use();
    if (!rfcard)
        return -1;
    if (message.messageType != ZEL_ICCARD_MESSAGE_ENCRYPTION || !rfcard->reader.setIccardEncrpt)
        return 0;
    return rfcard->reader.setIccardEncrpt(message.encrypted);
}

constexpr DeviceOps gRfcardCdevOps{.open = RFCARD_open, .release = RFCARD_release, .ioctl = RFCARD_ioctl};
constexpr ProcOps gRfcardProcOps{.read = RFCARD_procRead, .write = RFCARD_procWrite};

}  // namespace

int ZEL_rfcardRegister(u32 readerId, const RfcardReaderOps &ops)
{
    return gReaders.add(readerId, &ops) ? 0 : ZEL_FAIL("rfcardId %u too large !", readerId);
}

int ZEL_rfcardInit()
{
    const auto *cfg = cfgRecord<ZEL_RfcardCfg>(ModuleId::Rfcard);
    if (!cfg) {
        ZEL_WARN("Get rfcard cfg failed !");
        return 0;
    }
    const RfcardReaderOps *reader = gReaders.find(cfg->readerId);
    if (!reader)
        return ZEL_FAIL("Can't get the rfcard type %u !", cfg->readerId);

    auto rfcard = gRfcardModule.start(*reader, cfg->readerId);
    if (!rfcard->mutex.create())
        return ZEL_FAIL("Create mutex failed !");
    if (!rfcard->device.create("zelRfcard", gRfcardCdevOps))
        return ZEL_FAIL("Create cdev failed !");
    rfcard->proc.add(ZEL_drvGetProcHandle(), "zelRfcard", gRfcardProcOps);
    // Stored ahead of the reader's start, so that a key request to a reader that did not start fails.
    if (cfg->takesKeyInfo != 0)
        ZEL_miscGetCbParams().OpSetIccardKeyInfo = RFCARD_setIccardEncrptInfo;
    if (reader->init && reader->init(*cfg) != 0)
        return ZEL_FAIL("rfcard init fail.");
    return rfcard.commit();
}

int ZEL_rfcardExit()
{
    const auto deinit = gRfcardModule ? gRfcardModule->reader.deinit : nullptr;
    gRfcardModule.reset();
    if (deinit)
        deinit();
    return 0;
}

}  // namespace zel
