// The RFID reader module on SPI, as one of the class's microcontrollers.
#include "mcu/rfid/zel_rfid.h"

#include "lib/list.h"
#include "lib/module_state.h"
#include "mcu/class/mcu_link.h"
#include "mcu/rfid/rfid_link.h"

namespace zel {
namespace {

constexpr RfidAddress kAnyModule{0xFF, 0xFF, 0xFF, 0xFE, 0xFF};
constexpr u8 kStatisticsQuery[] = {0x03, 0x00, 0x10, 0x7F, 0x02};

constexpr u8 kUpgradeTarget = 0x01;  // the data of each upgrade request begins with it
constexpr u32 kPacketSize = 200;
constexpr u32 kMaxImageSize = 0xFFFF * kPacketSize;
constexpr u32 kRestartMs = 10000;

constinit ModuleState<RfidLink> gRfidSpiModule;

int sendFailed(int status, Site site = {}) { return ZEL_FAIL_AT(site, "Fail to send data! status: %d", status); }

int RFIDSPI_writeRfid(RfidLink &link, u32, MutableBytes frame)
{
    const int result = RfidLink::Request(link).RFIDSPI_transfer(frame);
    return result == 0 ? 0 : sendFailed(result);
}

int RFIDSPI_getMcuVertion(RfidLink &link, MutableBytes version)
{
    const std::span text(reinterpret_cast<char *>(version.data()), version.size());
    if (RfidLink::Request(link).send(RfidCommand::GetVersion, kAnyModule, {}, text) != 0)
        return ZEL_FAIL("rfid get mcu version fail");
    return 0;
}

// ---- Firmware. Its requests go to the module's own address, so an application reads the version first. ----

int RFIDSPI_getMcuCaps(McuCapsInfo &caps)
{
    caps.maxTransfer = kPacketSize;
    return 0;
}

int RFIDSPI_upgradeStart(RfidLink &link, u32 fileSize)
{
    ZEL_INFO("fileSize: %d", fileSize);
    const u32 packets = (fileSize + kPacketSize - 1) / kPacketSize;
    const u8 data[] = {kUpgradeTarget, byteOf(packets, 1), byteOf(packets, 0)};
    RfidLink::Request request(link);
    if (fileSize > kMaxImageSize || request.send(RfidCommand::UpgradeStart, request.address(), data) != 0)
        return ZEL_FAIL("rfid upgrade start fail");
    return 0;
}

// Each call pads its own last packet.
int RFIDSPI_upgradeDataWrite(RfidLink &link, Bytes image)
{
    RfidLink::Request request(link);
    for (u32 done = 0; done < image.size(); done += kPacketSize) {
        const Bytes piece = atMost(image.subspan(done), kPacketSize);
        std::array<u8, 1 + kPacketSize> data{kUpgradeTarget};
        std::ranges::copy(piece, &data[1]);
        if (request.send(RfidCommand::UpgradeData, request.address(), data) == 0)
            continue;
        return piece.size() == kPacketSize ? ZEL_FAIL("----rfid upgrade data fail")
                                           : ZEL_FAIL("rfid upgrade data fail");
    }
    return 0;
}

int RFIDSPI_write(RfidLink &link, u32, Bytes image)
{
    const int result = RFIDSPI_upgradeDataWrite(link, image);
    return result == 0 ? static_cast<int>(image.size()) : sendFailed(result);
}

int RFIDSPI_upgradeEnd(RfidLink &link)
{
    RfidLink::Request request(link);
    if (request.send(RfidCommand::UpgradeEnd, request.address(), bytesOf(kUpgradeTarget)) != 0)
        return ZEL_FAIL("rfid upgrade end fail");
    JOQ_msleep(kRestartMs);
    ZEL_INFO("rfid upgrade success");
    return 0;
}

// ---- The proc file ----

int showBlock(RfidLink &link)
{
    std::array<u8, RfidSpiFrame::kBlockSize> block{};
    link.RFIDSPI_read(0, block);
    for (u32 i = 0; i < block.size(); ++i)
        ZEL_INFO("rxBuf[%d] = %x", i, block[i]);
    return 0;
}

int showTagCount(RfidLink &link)
{
    RfidLink::Request request(link);
    if (const int result = request.send(RfidCommand::GetStatistics, kAnyModule, kStatisticsQuery); result != 0)
        return sendFailed(result);
    const std::optional<u32> tags = request.countTags();
    if (!tags)
        return -1;
    ZEL_INFO("RFID num: %d", *tags);
    return 0;
}

int RFIDSPI_writeStats(RfidLink &link, CommandLine line)
{
    switch (line.letter()) {
    case 'r':
        return showBlock(link);
    case 's':
        return showTagCount(link);
    default:
        ZEL_INFO(" unkonw cmd!");
        return 0;
    }
}

int RFIDSPI_readStats(ProcOutput) { return 0; }

// ---- The link ----

int RFIDSPI_open(const McuInterfaceCfg &cfg)
{
    auto link = gRfidSpiModule.start();
    return link->RFIDSPI_open(cfg) == 0 ? link.commit() : -1;
}

constexpr McuOps kOps{
    .open = RFIDSPI_open,
    .rawRead = onOpenLink<gRfidSpiModule, &RfidLink::RFIDSPI_read>,
    .rawWrite = onOpenLink<gRfidSpiModule, RFIDSPI_write>,
    .upgradeStart = onOpenLink<gRfidSpiModule, RFIDSPI_upgradeStart>,
    .upgradeEnd = onOpenLink<gRfidSpiModule, RFIDSPI_upgradeEnd>,
    .procWrite = onOpenLink<gRfidSpiModule, RFIDSPI_writeStats>,
    .procRead = whileOpen<gRfidSpiModule, RFIDSPI_readStats>,
    .getMcuVertion = onOpenLink<gRfidSpiModule, RFIDSPI_getMcuVertion>,
    .getMcuCaps = whileOpen<gRfidSpiModule, RFIDSPI_getMcuCaps>,
    .writeRfid = onOpenLink<gRfidSpiModule, RFIDSPI_writeRfid>,
};

}  // namespace

int ZEL_rfidSpiInit()
{
    const std::optional<McuDescriptors> descriptors = mcuDescriptors();
    return descriptors ? mcuStartFirstLink(*descriptors, ZEL_MCU_INTERFACE_RFID, kOps, "RFIDSPI_open fail!") : -1;
}

int ZEL_rfidSpiExit()
{
    if (!gRfidSpiModule)
        return 0;
    gRfidSpiModule.close();
    const int result = gRfidSpiModule->release();
    gRfidSpiModule.reset();
    return result;
}

}  // namespace zel
