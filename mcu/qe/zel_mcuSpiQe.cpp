// The operations of the access-control microcontroller on SPI, and the link's start and end.
#include "core/hwid/zel_hwid.h"
#include "lib/module_state.h"
#include "mcu/qe/spi_link.h"
#include "mcu/qe/zel_mcuQe.h"
#include "mcu/spi/zel_mcuSpiRz.h"

namespace zel {
namespace {

constexpr u8 kSyncRequest = 1;
constexpr u8 kShutdownNotice = 12;

constinit ModuleState<QeSpiLink> gLink;

// ---- What this microcontroller does not have ----

int unsupported(Site site = {})
{
    ZEL_BARE_WARN("can not support %s", site.function);
    return -1;
}

int MCUSPIQE_readTemp(TempValue &) { return unsupported(); }
int MCUSPIQE_wdtStart(u32) { return unsupported(); }
int MCUSPIQE_wdtStop() { return unsupported(); }
int MCUSPIQE_wdtFeed() { return unsupported(); }
int MCUSPIQE_wdtGetRemainTime(u32) { return unsupported(); }
int MCUSPIQE_heaterOpen(u32) { return unsupported(); }
int MCUSPIQE_heaterClose(u32) { return unsupported(); }
int MCUSPIQE_setMcuTime(const McuTimeRecord &) { return unsupported(); }
int MCUSPIQE_writeLcd(const McuLcdRecord &) { return unsupported(); }
int MCUSPIQE_getEvent(MutableBytes) { return unsupported(); }  // what poll() announces is a port's data

// ---- Commands ----

int MCUSPIQE_syncMcu(QeSpiLink &link)
{
    ZEL_INFO("MCUSPIQE_syncMcu");
    return link.sendByte(PackType::Sync, kSyncRequest);
}

int MCUSPIQE_shutdownHost(QeSpiLink &link) { return link.sendByte(PackType::HostShutdown, kShutdownNotice); }

int MCUSPIQE_lockOperate(QeSpiLink &link, Bytes request) { return link.sendCmd(PackType::DoorLock, request); }

int MCUSPIQE_extPower(QeSpiLink &link, Bytes request) { return link.sendCmd(PackType::ExtPower, request); }

int MCUSPIQE_ledOperate(QeSpiLink &link, Bytes request, u16 ledType)
{
    return ledType == QeLink::kColourLed ? link.setColour(request[0], request[1])
                                         : link.sendCmd(PackType::Led, request);
}

int MCUSPIQE_getSoftwareVer(QeSpiLink &link, MutableBytes version)
{
    QeLink::Version answer{};
    if (version.size() < answer.size() || link.getSoftwareVer(answer) != 0)
        return -1;
    std::ranges::copy(answer, version.begin());
    return 0;
}

// ---- Events ----

// The microcontroller reports only changes, so silence at the first read means that all inputs are quiet.
int MCUSPIQE_readAlarm(QeSpiLink &link, MutableBytes bits)
{
    const int count = link.take(PackType::Alarm, bits);
    if (count < 0 || !std::exchange(link.firstAlarmRead, false) || count > 0)
        return count;
    std::ranges::fill(bits, 0);
    return bits.size();
}

int MCUSPIQE_readWiegandCard(QeSpiLink &link, MutableBytes message)
{
    return link.take(PackType::WiegandCard, message);
}

int MCUSPIQE_resetIP(QeSpiLink &link, u8 &requested)
{
    u8 message = 0;
    requested = link.take(PackType::IpReset, mutableBytesOf(message)) == 1 ? 1 : 0;
    return 0;
}

// ---- The serial ports and the CAN bus ----

int unknownPort(u8 port, Site site = {}) { return ZEL_FAIL_AT(site, "the comId:%d is not support!", port); }

int MCUSPIQE_uartCfg(QeSpiLink &link, u8 port, Bytes settings)
{
    if (port == QeSpiPorts::kSmartHome)
        return 0;
    if (port != QeLink::kCom2 && !QeSpiPorts::isExtension(port))
        return unknownPort(port);
    const int result = link.sendCmd(PackType::PortConfig, settings);
    link.ports.clear(port);
    return result;
}

int MCUSPIQE_uartSend(QeSpiLink &link, u8 port, Bytes bytes)
{
    if (port == QeLink::kCom2)
        return link.sendCmd(PackType::Com2Data, bytes);
    if (port == QeSpiPorts::kSmartHome)
        return link.sendCmd(PackType::SmartHome, bytes);
    if (!QeSpiPorts::isExtension(port))
        return unknownPort(port);

    std::array<u8, McuDataPack::kMaxPayload> payload{port};
    if (bytes.size() >= payload.size())
        return ZEL_FAIL("the comId:%d send data too long:%d!", port, bytes.size());
    std::ranges::copy(bytes, &payload[1]);
    return link.sendCmd(PackType::SerialExtend, Bytes(payload).first(1 + bytes.size()));
}

int MCUSPIQE_uartGet(QeSpiLink &link, u8 port, MutableBytes bytes)
{
    if (port == QeLink::kCom2)
        return link.queues.takeBytes(PackType::Com2Data, bytes);
    if (port == QeSpiPorts::kSmartHome)
        return link.ports.readSmartHome(bytes);
    return QeSpiPorts::isExtension(port) ? link.ports.readExtension(port, bytes) : unknownPort(port);
}

int MCUSPIQE_pollEvent(QeSpiLink &link, DeviceFile file, u32 &ready)
{
    ready = link.ports.poll(file) ? 1 : 0;
    return 0;
}

int MCUSPIQE_clearComExtFifo(QeSpiLink &link, u8 port)
{
    link.ports.clear(port);
    return 0;
}

int MCUSPIQE_canSend(QeSpiLink &link, Bytes bytes) { return link.sendCmd(PackType::CanData, bytes); }

int MCUSPIQE_canGet(QeSpiLink &link, MutableBytes bytes) { return link.queues.takeBytes(PackType::CanData, bytes); }

// ---- The link ----

int MCUSPIQE_procRead(ProcOutput out)
{
    out.print("R");
    return 0;
}

int MCUSPIQE_open(const McuInterfaceCfg &cfg)
{
    auto link = gLink.start();
    return link->MCUSPIQE_open(cfg) == 0 ? link.commit() : -1;
}

int MCUSPIQE_close()
{
    if (!gLink)
        return 0;
    gLink.close();
    const bool released = gLink->stop();
    gLink.reset();
    return released ? 0 : -1;
}

constexpr McuOps kOps{
    .open = MCUSPIQE_open,
    .close = MCUSPIQE_close,
    .rawRead = onOpenLink<gLink, &QeSpiLink::MCUSPIQE_rawRead>,
    .rawWrite = onOpenLink<gLink, &QeSpiLink::MCUSPIQE_rawWrite>,
    .readTemp = MCUSPIQE_readTemp,
    .wdtStart = MCUSPIQE_wdtStart,
    .wdtStop = MCUSPIQE_wdtStop,
    .wdtFeed = MCUSPIQE_wdtFeed,
    .wdtGetRemainTime = MCUSPIQE_wdtGetRemainTime,
    .heaterOpen = MCUSPIQE_heaterOpen,
    .heaterClose = MCUSPIQE_heaterClose,
    .syncMcu = onOpenLink<gLink, MCUSPIQE_syncMcu>,
    .setMcuTime = MCUSPIQE_setMcuTime,
    .writeLcd = MCUSPIQE_writeLcd,
    .upgradeStart = onOpenLink<gLink, &QeSpiLink::MCUSPIQE_upgradeStart>,
    .upgradeEnd = onOpenLink<gLink, &QeSpiLink::MCUSPIQE_upgradeEnd>,
    .pollEvent = onOpenLink<gLink, MCUSPIQE_pollEvent>,
    .getEvent = MCUSPIQE_getEvent,
    .getBatteryInfo = onOpenLink<gLink, MCUSPIQE_getBatteryInfo>,
    .getKey = onOpenLink<gLink, &QeLink::getKey>,
    .getSoftwareVer = onOpenLink<gLink, MCUSPIQE_getSoftwareVer>,
    .shutdownHost = onOpenLink<gLink, MCUSPIQE_shutdownHost>,
    .procWrite = onOpenLink<gLink, MCUSPIQE_procWrite>,
    .procRead = whileOpen<gLink, MCUSPIQE_procRead>,
    .readAlarm = onOpenLink<gLink, MCUSPIQE_readAlarm>,
    .writeAlarm = onOpenLink<gLink, &QeLink::writeAlarm>,
    .uartCfg = onOpenLink<gLink, MCUSPIQE_uartCfg>,
    .uartSend = onOpenLink<gLink, MCUSPIQE_uartSend>,
    .uartGet = onOpenLink<gLink, MCUSPIQE_uartGet>,
    .canSend = onOpenLink<gLink, MCUSPIQE_canSend>,
    .canGet = onOpenLink<gLink, MCUSPIQE_canGet>,
    .readCard = onOpenLink<gLink, &QeLink::readCard>,
    .lockOperate = onOpenLink<gLink, MCUSPIQE_lockOperate>,
    .ledOperate = onOpenLink<gLink, MCUSPIQE_ledOperate>,
    .extPower = onOpenLink<gLink, MCUSPIQE_extPower>,
    .resetIP = onOpenLink<gLink, MCUSPIQE_resetIP>,
    .getMcuVertion = onOpenLink<gLink, &QeLink::getMcuVertion>,
    .setWiegandConfig = onOpenLink<gLink, &QeLink::setWiegandConfig>,
    .readWiegandCard = onOpenLink<gLink, MCUSPIQE_readWiegandCard>,
    .putCardNo = onOpenLink<gLink, &QeLink::putCardNo>,
    .setCardStatus = onOpenLink<gLink, &QeLink::setCardStatus>,
    .readPassword = onOpenLink<gLink, &QeLink::readPassword>,
    .getFingerMsg = onOpenLink<gLink, &QeLink::getFingerMsg>,
    .setIccardEncrpt = onOpenLink<gLink, &QeLink::setIccardEncrpt>,
    .clearComExtFifo = onOpenLink<gLink, MCUSPIQE_clearComExtFifo>,
};

}  // namespace

int ZEL_mcuSpiInit()
{
    if (productLine() == ZEL_PRDT_LINE_RZ) {
        ZEL_mcuSpiRzInit();
        return 0;
    }
    const std::optional<McuDescriptors> descriptors = mcuDescriptors();
    if (!descriptors || mcuStartFirstLink(*descriptors, ZEL_MCU_INTERFACE_SPI, kOps, "MCUSPI_open is fail!") != 0)
        return -1;
    if (!gLink)
        return 0;

    QeLink::Version version{};
    if (MCUSPIQE_getSoftwareVer(*gLink, version) != 0)
        ZEL_ERROR("GetSoftwareVer failed !");
    ZEL_INFO("mcuSoftwareVer: V%02d %02d %02d %02d ", version[0], version[1], version[2], version[3]);
    gLink->MCUSPIQE_setDevInfo();
    return 0;
}

int ZEL_mcuSpiExit()
{
    if (productLine() == ZEL_PRDT_LINE_RZ)
        return ZEL_mcuSpiRzExit();
    if (MCUSPIQE_close() != 0)
        ZEL_ERROR("Sync MCU failed !");
    return 0;
}

}  // namespace zel
