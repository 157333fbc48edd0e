// The operations of the access-control microcontroller on a serial line, and the link's start and end.
#include "core/hwid/zel_hwid.h"
#include "lib/module_state.h"
#include "mcu/qe/tty_link.h"
#include "mcu/qe/zel_mcuQe.h"

namespace zel {
namespace {

constexpr u8 kModuleListRequest = 2;
constexpr int kModuleMessageSize = 72;
constexpr u32 kModuleMarkOffset = 1;  // 0 there ends the list
constexpr u32 kModuleAttempts = 30;
constexpr u32 kModulePollMs = 20;

// Their firmware knows no colour frame.
constexpr std::string_view kPlainLedProducts[] = {"Grusov2A", "Grusov2A-KU", "Grusov4C",
                                                  "Grusov4D", "Grusov4E",    "Grusov2A-R-W7"};

// What is attached to the microcontroller. The class's mutex guards it.
struct ModuleList {
    std::array<McuModuleRecord, 10> slots;
    u32 count;
    u32 next;
};

constinit ModuleState<QeTtyLink> gLink;
constinit ModuleList gModules{};

// ---- The one serial port behind the microcontroller, whose settings are fixed ----

int MCUUARTQE_uartExCfg(u8, Bytes) { return 0; }

int MCUUARTQE_uartSend(QeTtyLink &link, u8, Bytes bytes) { return link.sendCmd(PackType::Com2Data, bytes); }

int MCUUARTQE_uartGet(QeTtyLink &link, u8 port, MutableBytes bytes)
{
    if (port != QeLink::kCom2)
        return ZEL_FAIL("comId:%d is not support!", port);
    return link.queues.takeBytes(PackType::Com2Data, bytes);
}

// ---- Inputs and outputs ----

int MCUUARTQE_readAlarm(QeTtyLink &link, MutableBytes bits)
{
    if (bits.size() != ZEL_MCU_ALARM_SIZE)
        return ZEL_FAIL("not support!");
    std::ranges::fill(bits, 0);
    return link.take(PackType::Alarm, bits) > 0 ? static_cast<int>(bits.size()) : -1;
}

int MCUUARTQE_readWiegandCard(QeTtyLink &link, MutableBytes message)
{
    return std::max(link.take(PackType::WiegandCard, message), 0);
}

int MCUUARTQE_ledOperate(QeTtyLink &link, Bytes request, u16 ledType)
{
    if (ledType == QeLink::kColourLed && !isAnyProduct(kPlainLedProducts))
        return link.setColour(request[0], request[1]);
    return link.sendCmd(PackType::Led, request);
}

// ---- Attached modules ----

int MCUUARTQE_updateModule(QeTtyLink &link, u32 &count)
{
    gModules.count = gModules.next = 0;
    if (const int result = link.sendByte(PackType::Module, kModuleListRequest); result != 0)
        return result;

    for (u32 attempts = 0; attempts < kModuleAttempts;) {
        McuModuleRecord record{};
        const bool whole = link.take(PackType::Module, record.bytes) == kModuleMessageSize;
        const bool kept = whole && gModules.count < gModules.slots.size();
        if (kept)
            gModules.slots[gModules.count] = record;  // the end record too: it is what an empty list reads as
        if (whole && record.bytes[kModuleMarkOffset] == 0) {
            count = gModules.count;
            return 0;
        }
        if (kept) {
            ++gModules.count;
        } else {
            ++attempts;
            JOQ_msleep(kModulePollMs);
        }
    }
    return -1;
}

int MCUUARTQE_readModule(McuModuleRecord &module)
{
    module = gModules.slots[gModules.next];
    if (++gModules.next >= gModules.count)
        gModules.next = 0;
    return 0;
}

// ---- The link ----

int MCUUARTQE_procRead(ProcOutput)
{
    ZEL_WARN("uart mcu proc read not support!");
    return 0;
}

int MCUUARTQE_open(const McuInterfaceCfg &cfg)
{
    if (gLink)
        return 0;
    auto link = gLink.start();
    return link->MCUUARTQE_open(cfg) == 0 ? link.commit() : -1;
}

int MCUUARTQE_close()
{
    gLink.reset();
    return 0;
}

constexpr McuOps kOps{
    .open = MCUUARTQE_open,
    .close = MCUUARTQE_close,
    .rawRead = onOpenLink<gLink, &QeTtyLink::MCUUARTQE_rawRead>,
    .rawWrite = onOpenLink<gLink, &QeTtyLink::MCUUARTQE_rawWrite>,
    .upgradeStart = onOpenLink<gLink, &QeTtyLink::MCUUARTQE_upgradeStart>,
    .upgradeEnd = onOpenLink<gLink, &QeTtyLink::MCUUARTQE_upgradeEnd>,
    .getKey = onOpenLink<gLink, &QeLink::getKey>,
    .procWrite = onOpenLink<gLink, MCUUARTQE_procWrite>,
    .procRead = whileOpen<gLink, MCUUARTQE_procRead>,
    .readAlarm = onOpenLink<gLink, MCUUARTQE_readAlarm>,
    .writeAlarm = onOpenLink<gLink, &QeLink::writeAlarm>,
    .uartCfg = whileOpen<gLink, MCUUARTQE_uartExCfg>,
    .uartSend = onOpenLink<gLink, MCUUARTQE_uartSend>,
    .uartGet = onOpenLink<gLink, MCUUARTQE_uartGet>,
    .readCard = onOpenLink<gLink, &QeLink::readCard>,
    .updateModule = onOpenLink<gLink, MCUUARTQE_updateModule>,
    .readModule = whileOpen<gLink, MCUUARTQE_readModule>,
    .ledOperate = onOpenLink<gLink, MCUUARTQE_ledOperate>,
    .lcdUpdate = onOpenLink<gLink, &QeTtyLink::MCUUARTQE_lcdUpdate>,
    .getMcuVertion = onOpenLink<gLink, &QeLink::getMcuVertion>,
    .setWiegandConfig = onOpenLink<gLink, &QeLink::setWiegandConfig>,
    .readWiegandCard = onOpenLink<gLink, MCUUARTQE_readWiegandCard>,
    .putCardNo = onOpenLink<gLink, &QeLink::putCardNo>,
    .setCardStatus = onOpenLink<gLink, &QeLink::setCardStatus>,
    .readPassword = onOpenLink<gLink, &QeLink::readPassword>,
    .getFingerMsg = onOpenLink<gLink, &QeLink::getFingerMsg>,
    .setIccardEncrpt = onOpenLink<gLink, &QeLink::setIccardEncrpt>,
};

}  // namespace

int ZEL_mcuUartInitQE()
{
    const std::optional<McuDescriptors> descriptors = mcuDescriptors();
    return descriptors ? mcuStartFirstLink(*descriptors, ZEL_MCU_INTERFACE_UART, kOps, "MCUUART_open is fail!") : -1;
}

int ZEL_mcuUartExitQE() { return MCUUARTQE_close(); }

}  // namespace zel
