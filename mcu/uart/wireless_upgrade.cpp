// Puts the wireless microcontroller into its boot loader, and serves it the packets that it asks for.
#include "mcu/uart/wireless_upgrade.h"

#include "lib/file.h"
#include "mcu/uart/wireless_frame.h"

namespace zel {
namespace {

using Frame = WirelessMcuFrame;

constexpr const char *kFirmwarePath = "/usr/data/wireless_mcu.bin";
constexpr u32 kUpgradeBaudRate = 115200;
constexpr u32 kQuietMs = 200;
constexpr u32 kBaudSettleMs = 10;
constexpr u32 kStartTimeoutMs = 10;
constexpr u32 kStartTries = 50;
constexpr u32 kBodyTimeoutMs = 100;
constexpr u32 kMaxIdleFrames = 50;
constexpr u32 kMaxPacketSize = 241;

constexpr std::array<u8, 1> kVersionParameters{};
constexpr std::array<u8, 2> kEnterBootParameters{};
constexpr std::array<u8, 8> kChangeBaudParameters{0, 0, 4};
constexpr u32 kStartParameterCount = 12;
constexpr u32 kPacketParameterCount = 9;

// In received frames.
constexpr u32 kMaxBodySize = 123;
constexpr u32 kVersionOffset = 17;
constexpr u32 kVersionTextOffset = 36;
constexpr u32 kPacketNumberOffset = 6;
constexpr u32 kPacketSizeOffset = 12;
constexpr u32 kResultOffset = 6;
constexpr u32 kBaudResultOffset = 7;
constexpr u8 kSucceeded = 1;

using ReceivedFrame = std::array<u8, 128>;  // zeros after its end
using VersionRecord = std::array<u8, 27>;

struct FirmwareHeader {
    std::array<u8, 17> unused0;
    std::array<u8, 6> imageInfo;  // for the boot loader
    VersionRecord version;
    std::array<u8, 14> unused1;
};
static_assert(sizeof(FirmwareHeader) == 64);

// One upgrade, which has the port to itself. Each step logs its failure and gives -1.
class WirelessUpgrade {
public:
    WirelessUpgrade(McuUartPort &port, const ZelSerialLine &line) : port_(port), line_(line) {}

    int run();

private:
    enum class State { NothingPending, Requested, Succeeded, Failed };

    int readStart(MutableBytes start, Site site = {});
    int MCUUART_WirelessReceive();
    int handle(const ReceivedFrame &frame, Site site = {});
    int exchange(Frame::Command command, Bytes parameters);

    int readHeader();
    int prepareBootLoader();
    int setLineUp(u32 baudRate);
    int requestStart();
    int servePackets();
    // Whether the packet brought the boot loader on. One that it asked for before, or that lies past the end of the
    // file, did not.
    enum class Served { NewBytes, NothingNew, Failed };
    Served sendPacket();

    McuUartPort &port_;
    const ZelSerialLine &line_;
    File file_;
    FirmwareHeader header_{};
    VersionRecord version_{};
    State state_ = State::NothingPending;
    u16 packetNumber_ = 0;
    u8 packetSize_ = 0;
    std::optional<u16> lastNumber_;
    u32 lastPosition_ = 0;  // in the file, of the packet last sent
    u32 nextPosition_ = sizeof(FirmwareHeader);
};

// ---- Frames ----

// A byte at a time, so that none is lost with a try that times out.
int WirelessUpgrade::readStart(MutableBytes start, Site site)
{
    for (u32 timeouts = 0; !start.empty() && timeouts < kStartTries;) {
        const int result = port_.MCUUART_Read(start.first(1), kStartTimeoutMs);
        if (result == 0)
            start = start.subspan(1);
        else if (result == McuUartPort::kTimedOut)
            ++timeouts;
        else
            return ZEL_FAIL_AT(site, "fail to read wirless version");
    }
    return start.empty() ? 0 : -1;
}

int WirelessUpgrade::MCUUART_WirelessReceive()
{
    ReceivedFrame storage{};
    const MutableBytes frame(storage);
    const MutableBytes start = frame.first(Frame::kStart.size());
    if (readStart(start) != 0 || !std::ranges::equal(start, Frame::kStart))
        return -1;
    if (port_.MCUUART_Read(frame.subspan(Frame::kLengthOffset, 1), kBodyTimeoutMs) != 0)
        return ZEL_FAIL("read frame len error");
    const u32 bodySize = frame[Frame::kLengthOffset];
    if (bodySize > kMaxBodySize)
        return -1;
    if (port_.MCUUART_Read(frame.subspan(Frame::kBodyOffset, bodySize + 1), kBodyTimeoutMs) != 0)
        return ZEL_FAIL("read frame data error");

    const u32 sumOffset = Frame::kBodyOffset + bodySize;
    return byteSum(frame.first(sumOffset)) == frame[sumOffset] ? handle(storage) : ZEL_FAIL("check error");
}

int WirelessUpgrade::handle(const ReceivedFrame &frame, Site site)
{
    switch (frame[Frame::kCommandOffset]) {
    case Frame::EnterBoot:
    case Frame::StartUpgrade:
        return 0;
    case Frame::Version: {
        std::copy_n(&frame[kVersionOffset], version_.size(), version_.begin());
        const Bytes text = std::span(frame).subspan(kVersionTextOffset);
        ZEL_INFO("MCU VER[%c%c%c%c%c%c%c%c]", text[0], text[1], text[2], text[3], text[4], text[5], text[6], text[7]);
        return 0;
    }
    case Frame::Packet:
        if (frame[kPacketSizeOffset] > kMaxPacketSize)
            return ZEL_FAIL_AT(site, "length too large");
        packetNumber_ = loadBe16(std::span(frame).subspan(kPacketNumberOffset));
        packetSize_ = frame[kPacketSizeOffset];
        state_ = State::Requested;
        return 0;
    case Frame::UpgradeResult:
        state_ = frame[kResultOffset] == kSucceeded ? State::Succeeded : State::Failed;
        if (state_ == State::Succeeded)
            ZEL_INFO("wireless mcu return result:success");
        else
            ZEL_ERROR_AT(site, "wireless mcu return result:failed");
        return 0;
    case Frame::ChangeBaud:
        return frame[kBaudResultOffset] == kSucceeded ? 0 : -1;
    default:
        ZEL_INFO("unkonw cmd %d", frame[Frame::kCommandOffset]);
        return 0;
    }
}

int WirelessUpgrade::exchange(Frame::Command command, Bytes parameters)
{
    return port_.MCUUART_Write(Frame(command, parameters).bytes()) == 0 ? MCUUART_WirelessReceive() : -1;
}

// ---- Steps ----

int WirelessUpgrade::readHeader()
{
    if (!fileExists(kFirmwarePath))
        return ZEL_FAIL("upgrade file not exist");
    if (!file_.open(kFirmwarePath))
        return ZEL_FAIL("Fail to open file.");
    return file_.readExactly(mutableBytesOf(header_)) ? 0 : ZEL_FAIL("Fail to read file.");
}

int WirelessUpgrade::prepareBootLoader()
{
    ZEL_INFO("enter mcu boot");
    if (exchange(Frame::EnterBoot, kEnterBootParameters) != 0) {
        ZEL_WARN("enter mcu boot 2 time");
        if (exchange(Frame::EnterBoot, kEnterBootParameters) != 0)
            return ZEL_FAIL("enter mcu boot fail");
    }
    ZEL_INFO("set baud to 115200");
    return exchange(Frame::ChangeBaud, kChangeBaudParameters) == 0 ? 0 : ZEL_FAIL("baud set failed");
}

int WirelessUpgrade::setLineUp(u32 baudRate)
{
    ZelSerialLine line = line_;
    line.baudRate = baudRate;
    return port_.MCUUART_uartCfg(line) == 0 ? 0 : ZEL_FAIL("MCUUART_uartCfg failed !");
}

int WirelessUpgrade::requestStart()
{
    JOQ_msleep(kBaudSettleMs);
    ZEL_INFO("request start upgrade");
    std::array<u8, kStartParameterCount> parameters{};
    std::ranges::copy(header_.imageInfo, &parameters[1]);
    if (exchange(Frame::StartUpgrade, parameters) == 0)
        return 0;
    ZEL_WARN("request start upgrade 2 time");
    return exchange(Frame::StartUpgrade, parameters) == 0 ? 0 : ZEL_FAIL("start upgrade err");
}

// Zeros stand in for what lies past the end of the file.
WirelessUpgrade::Served WirelessUpgrade::sendPacket()
{
    ZEL_INFO("send upgrade data pack[%d]", packetNumber_);
    const bool again = lastNumber_ == packetNumber_;
    if (again)
        ZEL_INFO("request pack[%d] again", packetNumber_);
    else
        lastPosition_ = nextPosition_;
    lastNumber_ = packetNumber_;
    nextPosition_ = lastPosition_ + packetSize_;

    std::array<u8, kMaxPacketSize> storage{};
    const MutableBytes data = std::span(storage).first(packetSize_);
    if (!file_.seek(static_cast<s32>(lastPosition_))) {
        ZEL_ERROR("Fail to seek file.");
        return Served::Failed;
    }
    const std::optional<MutableBytes> read = file_.read(data);
    if (!read) {
        ZEL_ERROR("Fail to read file.");
        return Served::Failed;
    }

    const std::array<u8, kPacketParameterCount> parameters{0, byteOf(packetNumber_, 1), byteOf(packetNumber_, 0)};
    // The boot loader asks again for a packet that did not get there.
    static_cast<void>(port_.MCUUART_Write(Frame(Frame::Packet, parameters, data).bytes()));
    return again || read->empty() ? Served::NothingNew : Served::NewBytes;
}

// A boot loader that asks for nothing new, or for nothing at all, is given up after so many frames in a row.
int WirelessUpgrade::servePackets()
{
    for (u32 idleFrames = 0; idleFrames < kMaxIdleFrames && MCUUART_WirelessReceive() == 0;) {
        switch (std::exchange(state_, State::NothingPending)) {
        case State::NothingPending:
            ++idleFrames;
            break;
        case State::Requested: {
            const Served served = sendPacket();
            if (served == Served::Failed)
                return -1;
            idleFrames = served == Served::NewBytes ? 0 : idleFrames + 1;
            break;
        }
        case State::Succeeded:
            return 0;
        case State::Failed:
            return ZEL_FAIL("upgrade not correct.");
        }
    }
    return ZEL_FAIL("wait request upgrade err");
}

int WirelessUpgrade::run()
{
    ZEL_INFO("read wireless mcu version");
    port_.dropInput();  // or what was said earlier would pass for the answer
    if (exchange(Frame::Version, kVersionParameters) != 0)
        return ZEL_FAIL("read mcu version err");
    if (readHeader() != 0)
        return -1;
    if (header_.version == version_) {
        ZEL_INFO("not need to upgrade mcu");
        return 0;
    }
    ZEL_INFO("ver not match,do upgrade");
    if (prepareBootLoader() != 0)
        return -1;

    ZEL_INFO("jvk: change baud");
    const int result = setLineUp(kUpgradeBaudRate) == 0 && requestStart() == 0 ? servePackets() : -1;
    setLineUp(line_.baudRate);
    return result;
}

}  // namespace

int MCUUART_UpgradeWireless(McuUartLink &link)
{
    link.upgrading = true;
    JOQ_msleep(kQuietMs);

    // The port is closed and opened again on the way, so nobody may be left inside it.
    const Lock writers(link.hRwMutex);
    const Lock reader(link.receiveMutex);
    const int result = WirelessUpgrade(link.port, link.cfg.line).run();
    link.upgrading = false;
    return result;
}

}  // namespace zel
