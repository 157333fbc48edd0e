// The ioctl of /dev/zelMcu, and those of its commands that have a record of their own.
//
// A command that the microcontroller lacks succeeds and copies nothing, unless it says otherwise.
#include "lib/byte_order.h"
#include "lib/list.h"
#include "mcu/class/mcu_module.h"
#include "mcu/class/mcu_transfer.h"

namespace zel {
namespace {

constexpr u32 kAllPorts = 0xFF;

// A Wiegand reader's message: two bytes, the format, the card number.
constexpr u32 kWiegandMessageSize = 12;
constexpr u32 kWiegandFormatOffset = 2;
constexpr u32 kWiegandNumberOffset = 3;
constexpr u8 kWiegandLongFormat = 2;
constexpr u32 kWiegandLongNumber = 8;
constexpr u32 kWiegandShortNumber = 4;

// ---- The shapes that several commands have ----

int perform(int (*operation)(), const char *error, Site site = {})
{
    return operation ? reported(operation(), error, site) : 0;
}

template <Record T>
int send(const IoctlArg &arg, auto operation, const char *error, Site site = {})
{
    return arg.in<T>([&](const T &record) { return operation ? reported(operation(record), error, site) : 0; });
}

template <Record T>
int exchange(const IoctlArg &arg, int (*operation)(T &), const char *error, Site site = {})
{
    T record;
    if (!arg.read(record))
        return -1;
    if (!operation)
        return 0;
    return checked(operation(record), error, site) == 0 ? arg.reply(record) : -1;
}

// ---- The others ----

int setHeater(const McuOps &ops, u32 on)
{
    if (on != 0)
        return ops.heaterOpen ? reported(ops.heaterOpen(0), "HeaterOpen failed !") : 0;
    return ops.heaterClose ? reported(ops.heaterClose(0), "HeaterClose failed !") : 0;
}

int getStatus(const McuOps &ops, McuStatus &status)
{
    if (ops.readTemp)
        reported(ops.readTemp(status.temperature), "ReadTemp failed !");
    return ops.getBatteryInfo ? reported(ops.getBatteryInfo(status.battery), "GetBatteryInfo failed !") : 0;
}

// It also fails when no key is waiting, so the record goes out all the same.
int getKey(const McuOps &ops, const IoctlArg &arg)
{
    if (!ops.getKey)
        return 0;
    McuKeyRecord record{};
    reported(ops.getKey(record.key), "GetMcukey failed !");
    return arg.reply(record);
}

int getShutdownFlag(const McuOps &ops, const IoctlArg &arg)
{
    if (!ops.readShutdownFlag)
        return 0;
    McuShutdownRecord record{};
    reported(ops.readShutdownFlag(record.flag), "Read shutDownAck failed !");
    return arg.reply(record);
}

int getCaps(McuCapsInfo &caps)
{
    const std::optional<McuDescriptors> descriptors = ZEL_mcuGetCfg();
    if (!descriptors)
        return ZEL_FAIL("ZEL_mcuGetCfg is error!");

    const u32 count = descriptors->size();
    std::ranges::transform(*descriptors, caps.types, [](const McuInterfaceCfg &cfg) { return byteOf(cfg.type, 0); });
    if (count < ZEL_MCU_MAX_COUNT)
        caps.types[count] = ZEL_MCU_TYPE_END;

    for (u32 mcuNo = 0; mcuNo < count; ++mcuNo) {
        const McuEntry &entry = mcuEntries()[mcuNo];
        if (entry.type != caps.types[mcuNo])
            continue;
        if (entry.ops.getMcuCaps)
            return checked(entry.ops.getMcuCaps(caps), "GetMcuCaps failed !");
        caps.maxTransfer = ZEL_MCU_MAX_TRANSFER;
    }
    return 0;
}

int getVersion(const McuOps &routed, const IoctlArg &arg)
{
    McuVersionRecord record{.version = {}};
    const McuOps *named = nullptr;
    if (const std::span<const McuEntry> entries = mcuCountedEntries(); entries.size() > 1) {
        if (!arg.read(record))
            return -1;
        named = mcuFind(record.request.type, record.request.index, entries);
    }
    const McuOps &ops = named ? *named : routed;
    if (ops.getMcuVertion && ops.getMcuVertion(mutableBytesOf(record)) != 0)
        return ZEL_FAIL("get mcu version failed !");
    return arg.reply(record);
}

int readValue(const McuOps &ops, u32 &value)
{
    return ops.readMcuValue ? checked(ops.readMcuValue(value), "ReadMcuValue failed !") : 0;
}

McuSwitchLinks switchLinksOf(const McuInterfaceCfg &cfg, u32 state)
{
    const auto isSet = [=](u32 bit) { return bit < 32 && (state >> bit & 1) != 0; };
    McuSwitchLinks links{};
    for (const McuSwitchPort &port : atMost(cfg.switchPorts, cfg.switchPortsNum)) {
        links.ports |= 1U << port.portId;
        if (std::ranges::any_of(atMost(port.linkBits, port.portNum), isSet))
            links.links |= 1U << port.portId;
    }
    return links;
}

int getSwitchLinks(const McuOps &ops, const IoctlArg &arg)
{
    if (!ops.getLinkState) {
        ZEL_WARN("no GetLinkState method");
        return 0;
    }
    u32 state = 0;
    if (ops.getLinkState(kAllPorts, state) != 0)
        return ZEL_FAIL("GetLinkState failed !");
    const std::optional<McuDescriptors> descriptors = mcuDescriptors();
    return descriptors && !descriptors->empty() ? arg.reply(switchLinksOf(descriptors->front(), state)) : -1;
}

int readWiegandCard(UserPtr argument)
{
    std::array<u8, kWiegandMessageSize> message{};
    const int count = mcuCurrent().readWiegandCard ? mcuCurrent().readWiegandCard(message) : -1;
    if (count < 0)
        return reported(count, "MCU_readWiegandCard failed !");

    RfcardCardInfo card{};
    if (count > 0) {
        card.length = message[kWiegandFormatOffset] == kWiegandLongFormat ? kWiegandLongNumber : kWiegandShortNumber;
        std::copy_n(&message[kWiegandNumberOffset], card.length, card.number);
    }
    return argument.write(card) ? 0 : ZEL_FAIL("JOQ_memCopyToUser Fail!");
}

int readModule(const McuOps &ops, const IoctlArg &arg)
{
    if (!ops.readModule)
        return 0;
    McuModuleRecord module{};
    return ops.readModule(module) == 0 ? arg.reply(module) : ZEL_FAIL("ReadModuleInfo failed !");
}

int updateModules(const McuOps &ops, const IoctlArg &arg)
{
    if (!ops.updateModule)
        return 0;
    u32 count = 0;
    if (ops.updateModule(count) != 0)
        return ZEL_FAIL("UpdateModuleInfo failed !");
    ZEL_INFO("##count = %d!", count);
    return arg.reply(count);
}

int runRecordCommand(u32 command, const McuOps &ops, const IoctlArg &arg)
{
    switch (command) {
    case ZEL_MCU_WRITE_LCD:
        return send<McuLcdRecord>(arg, ops.writeLcd, "WriteLcd failed !");
    case ZEL_MCU_SET_TIME:
        return send<McuTimeRecord>(arg, ops.setMcuTime, "SetMcuTime failed !");
    case ZEL_MCU_SET_HEATER:
        return arg.in<u32>([&](u32 on) { return setHeater(ops, on); });
    case ZEL_MCU_GET_STATUS:
        return arg.out<McuStatus>([&](McuStatus &status) { return getStatus(ops, status); });
    case ZEL_MCU_GET_KEY:
        return getKey(ops, arg);
    case ZEL_MCU_SHUTDOWN:
        return perform(ops.shutdownHost, "Shutdown failed !");
    case ZEL_MCU_GET_CAPS:
        return arg.out<McuCapsInfo>(getCaps);
    case ZEL_MCU_GET_VERSION:
        return getVersion(ops, arg);
    case ZEL_MCU_READ_VALUE:
        return arg.out<u32>([&](u32 &value) { return readValue(ops, value); });
    case ZEL_MCU_GET_ANALOG:
        return exchange(arg, ops.GetAnalog, "GetAnalog failed !");
    case ZEL_MCU_GET_POWER_STATE:
        return exchange(arg, ops.GetPowerState, "GetPowerState failed !");
    case ZEL_MCU_SWITCH_POWER:
        return send<McuPowerRecord>(arg, ops.CtrlPowerSwitch, "CtrlPowerSwitch failed !") == 0 ? 0 : -1;
    case ZEL_MCU_ACK_ADAPTER:
        return perform(ops.AckRevAdapter, "AckRevAdapter failed !");
    case ZEL_MCU_GET_SHUTDOWN_FLAG:
        return getShutdownFlag(ops, arg);
    case ZEL_MCU_GET_SWITCH_LINKS:
        return getSwitchLinks(ops, arg);
    case ZEL_MCU_READ_WIEGAND_CARD:
        return readWiegandCard(arg.address());
    case ZEL_MCU_SET_CARD_STATUS:
        return send<u32>(arg, ops.setCardStatus, "SetCardStatus failed !");
    case ZEL_MCU_CLOSE_RECV_THREAD:
        return perform(ops.closeThread, "closeRecvThread failed !");
    case ZEL_MCU_READ_MODULE:
        return readModule(ops, arg);
    case ZEL_MCU_UPDATE_MODULES:
        return updateModules(ops, arg);
    case ZEL_MCU_COMEXT_CLEAR_FIFO:
        return send<u32>(arg, ops.clearComExtFifo, "ZEL_MCU_COMEXT_CLEAR_FIFO failed !");
    default:
        ZEL_ERROR("The cmd %u is invalid ", command);
        return 0;  // like a command that the microcontroller lacks
    }
}

}  // namespace

int MCU_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const bool routable = command >= ZEL_MCU_WRITE_LCD && command <= ZEL_MCU_SET_CARD_STATUS;
    const McuOps &ops = routable ? mcuRouted(command - ZEL_MCU_WRITE_LCD) : mcuCurrent();

    const Lock lock(gMcuModule->mutex);
    if (const std::optional<int> result = runTransferCommand(command, ops, argument))
        return *result;
    return runRecordCommand(command, ops, IoctlArg(argument, kMcuCopyErrors));
}

}  // namespace zel
