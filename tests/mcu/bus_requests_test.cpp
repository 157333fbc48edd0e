// The microcontrollers' requests that copy data out or tell by their line which transfer failed, each with its
// transfers failed in turn; the request sweep fails the others. Left out: the raw reads of the generic and
// the TW88xx microcontrollers, which take their answer from what was read before, and the generic microcontroller's
// raw writes, which are a firmware upload; and the TW88xx's proc version, which it answers from what it read at the
// start.
#include <zel/mcu.h>

#include <algorithm>

#include "tests/chips/ft5x0x.h"
#include "tests/chips/generic_mcu.h"
#include "tests/demo/demo.h"
#include "tests/rig/failed_transfers.h"

using namespace rig;

namespace {

// The TW8836's flash upgrade: halted once, each page erased before it is written.
constexpr u32 kDisplay = 3;
const Bytes kPage = [] {
    Bytes page(256);
    for (size_t i = 0; i < page.size(); ++i) {
        page[i] = static_cast<u8>(i * 7 + 3);
    }
    return page;
}();

int sendToMcu(const Device &device, u32 number, u32 type, const Bytes &data)
{
    McuIoctlRequest request{.type = type, .len = static_cast<u32>(data.size())};
    request.buf = static_cast<u32>(reinterpret_cast<uintptr_t>(data.data()));
    return device.ioctl(number, &request);
}

// Whether the display was halted since the driver was loaded.
bool halted = false;

void eraseOnePage(const Device &device)
{
    if (!halted) {
        McuIoctlRequest start{.type = kDisplay};
        ASSERT_EQ(device.ioctl(ZEL_MCU_UPGRADE_START, &start), 0);
        halted = true;
    }
    ASSERT_EQ(sendToMcu(device, ZEL_MCU_RAW_WRITE, kDisplay, hex("5a 08 05") + le32(kPage.size())), 7);
}

const Bytes kPagePacket = hex("5a 09") + le32(0) + le32(kPage.size()) + kPage;

int writePage(const Device &device, Memory & /*memory*/)
{
    return sendToMcu(device, ZEL_MCU_RAW_WRITE, kDisplay, kPagePacket);
}

// A register write that the driver reads back, and tries again by itself up to four times. The hand-over of the
// extended memory (0xC2) is tried again up to ten times, and so is not failed; the DMA's control (0xF4) is written
// plainly and then polled, and so are the page's bytes (0xDD) one by one.
constexpr size_t kTriesOfAWrite = 4;

bool isCheckedWrite(std::span<const Transfer> clean, size_t nth)
{
    const Transfer &write = clean[nth - 1];
    if (write.messages.size() != 1 || write.written.size() != 2 || nth >= clean.size()) {
        return false;
    }
    const u8 address = write.written[0];
    const Transfer &next = clean[nth];
    return address != 0xC2 && address != 0xF4 && address != 0xDD && next.messages.size() == 2 &&
           next.written == Bytes{address};
}

bool isPagesByte(const Transfer &transfer) { return !transfer.written.empty() && transfer.written[0] == 0xDD; }

// Each checked write fails all its tries; the page's bytes but the first and the last, the hand-over and the reads
// that check a write are spared; everything else fails once.
size_t failingOfAPage(std::span<const Transfer> clean, size_t nth)
{
    if (isCheckedWrite(clean, nth)) {
        return 2 * kTriesOfAWrite;
    }
    const bool innerByte = isPagesByte(clean[nth - 1]) && nth >= 2 && isPagesByte(clean[nth - 2]) &&
                           nth < clean.size() && isPagesByte(clean[nth]);
    const bool handOver = !clean[nth - 1].written.empty() && clean[nth - 1].written[0] == 0xC2;
    const bool checksAWrite = nth >= 2 && isCheckedWrite(clean, nth - 1);
    return innerByte || handOver || checksAWrite ? 0 : 1;
}

// A page whose write fails in one of its three stages is tried again, and the stage tells of it: the extended memory
// is filled until it is given back (0xC2 = 0), the DMA programs the flash until its read-back starts (mode 0xE5),
// and then the CRC is checked.
void triesThePageAgain(const Try &made)
{
    EXPECT_EQ(made.result, static_cast<int>(kPagePacket.size()));
    auto startsReadBack = [](const Transfer &transfer) {
        return transfer.written == Bytes{0xF3, 0xE5} && transfer.messages.size() == 1;
    };
    auto releasesXmem = [](const Transfer &transfer) {
        return transfer.written == Bytes{0xC2, 0x00} && transfer.messages.size() == 1;
    };
    const auto upTo = made.clean.subspan(0, made.nth);
    const char *stage = std::ranges::any_of(upTo, startsReadBack) ? "TW8836 crc-16 check error!"
                        : std::ranges::any_of(upTo, releasesXmem) ? "TW8836 write flash error!"
                                                                  : "TW8836 put xmem error!";
    EXPECT_TRUE(made.board.logged(stage)) << stage;
}

// The proc file's commands go to the link that the last "-t<n>" chose.
std::function<void(const Device &)> procTarget(int link)
{
    return [link](const Device & /*device*/) { writeProc("zelMcu", "-t" + std::to_string(link)); };
}

// The query fails, or its reply, and the line tells which.
Outcome failsAndLogsWhichWasLost(const char *sending, const char *receiving)
{
    return [=](const Try &made) { failsAndLogs(made.nth == 1 ? sending : receiving)(made); };
}

// The frames that go to the access-control microcontroller, which begin with 0x5A, fail. The reads of its data
// thread are spared: a failed one only loses bytes that the next read brings again.
const auto framesSent = writesStartingWith(0x5A);

// Each round of the version test sends its frame and waits for the reply, and the command gives the last round's
// result: an earlier failed round is only logged.
void lastRoundDecides(const Try &made)
{
    bool laterRound = false;
    for (size_t nth = made.nth + 1; nth <= made.clean.size(); ++nth) {
        laterRound = laterRound || framesSent(made.clean, nth) != 0;
    }
    if (laterRound) {
        ignores("get Version fail!")(made);
    } else {
        failsAndLogs("get Version fail!")(made);
    }
}

// The status goes out from a zeroed record, the battery filled in.
void readsNoTemperature(const Try &made)
{
    const TempValue temperature = made.got.at<McuStatus>().temperature;
    EXPECT_EQ(temperature.degrees, 0);
    EXPECT_EQ(temperature.fraction, 0);
}

const Request kRequests[] = {
    // The generic microcontroller's temperature may fail unheeded: the status still gives its battery.
    {"McuI2cGetStatus", "zelMcu", Bus::I2c, 2, I2cMcu::kAddress, none, command(ZEL_MCU_GET_STATUS),
     ignores("ReadTemp failed !", {1, 2}, readsNoTemperature)},
    {"McuI2cGetVersion", "zelMcu", Bus::I2c, 2, I2cMcu::kAddress,
     [](Memory &memory) { memory.at<McuVersionRecord>().request = {.type = 1, .index = 0}; },
     command(ZEL_MCU_GET_VERSION)},
    {"McuAlarmsRawRead", "zelMcu", Bus::I2c, 2, 0x30,
     withBuffer(McuIoctlRequest{.type = 5, .addr = 0x30, .len = 4}, &McuIoctlRequest::buf), command(ZEL_MCU_RAW_READ),
     answersNothing("RawRead failed !")},
    {"McuTw88xxUpgradePage", "zelMcu", Bus::I2c, 2, 0x45, none, writePage, triesThePageAgain, eraseOnePage,
     failingOfAPage},
    {"McuAccessProcVersionTest", "zelMcu", Bus::Spi, 1, 0, none, procWrite("zelMcu", "P 3\n"), lastRoundDecides,
     procTarget(2), framesSent},
    {"McuRfidProcTags", "zelMcu", Bus::Spi, 1, 1, none, procWrite("zelMcu", "s"),
     failsAndLogsWhichWasLost("Fail to send data! status", "Fail to recv!"), procTarget(3), firstAndMiddle},
    // The dump of the touch panel's registers logs each failed read and goes on.
    {"TouchProcRegisters", "zelTouchpanel", Bus::I2c, 2, Ft5x0x::kAddress, none,
     [](const Device & /*device*/, Memory & /*memory*/) { return static_cast<int>(readProc("zelTouchpanel").size()); },
     ignores("Fail to read"), nullptr, firstAndMiddle},
};

class McuRequests : public FailedTransfers {};

TEST_P(McuRequests, FailEachTransferInTurnAndCopyNothing)
{
    demo::fit(board);
    board.load();
    halted = false;
    failEach();
}

INSTANTIATE_TEST_SUITE_P(FailedTransfers, McuRequests, testing::ValuesIn(FailedTransfers::of(kRequests)),
                         FailedTransfers::name);

}  // namespace
