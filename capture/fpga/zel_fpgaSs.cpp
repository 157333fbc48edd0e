// The slave-serial bitstream loader, and the thread that reboots the board when the FPGA loses its configuration.
#include "board/reset/zel_reboot.h"
#include "capture/fpga/fpga_link.h"
#include "lib/file.h"
#include "lib/gpio.h"
#include "lib/memory.h"
#include "lib/module_state.h"
#include "lib/sync.h"
#include "lib/thread.h"

namespace zel {
namespace {

constexpr const char *kDebugMarker = "/mnt/mtd/fpgaDebug";
constexpr u32 kProgramPulseMs = 1;
constexpr u32 kClearMemoryMs = 10;
constexpr u32 kStartUpMs = 5;
constexpr u32 kRebootDelayMs = 1000;
constexpr u32 kCheckIntervalMs = 5000;
constexpr std::array<u8, 4> kStartUpClocks{};

struct SlaveSerial {
    const FpgaSsCfg &cfg;
    Pin auxiliary;
    Pin initB;
    Pin programB;
    Pin done;
    StaticMutex mutex{"fpga ss"};  // guards the next two
    Buffer<u8> buffer;
    FpgaSpi spi;  // open from a start to its end, on boards that give the loader its own
    // Never cleared, so the supervision also runs during a reload.
    std::atomic<bool> loaded{false};
    Thread supervisor;
};

constinit ModuleState<SlaveSerial> gSs;

bool takeInput(Pin &pin, Gpio gpio) { return !gpio.present() || pin.claimInput(gpio); }
bool takeHighOutput(Pin &pin, Gpio gpio) { return !gpio.present() || (pin.claimOutput(gpio) && pin.set(1)); }

int ZEL_FpgaSsGpioInit(SlaveSerial &ss)
{
    const std::array taken{
        takeHighOutput(ss.auxiliary, Gpio(ss.cfg.auxiliary)),
        takeInput(ss.initB, Gpio(ss.cfg.initB)),
        takeHighOutput(ss.programB, Gpio(ss.cfg.programB)),
        takeInput(ss.done, Gpio(ss.cfg.done)),
    };
    return std::ranges::count(taken, false) == 0 ? 0 : -1;
}

int ZEL_FpgaSsReset()
{
    gSs->programB.setDirection(VEM_GPIO_OUTPUT);  // the last load let go of it
    gSs->programB.pulse(0, kProgramPulseMs);
    JOQ_msleep(kClearMemoryMs);

    const u32 ready = gSs->initB.level().value_or(0);
    ZEL_INFO("init_b = %d", ready);
    return ready != 0 ? 0 : ZEL_FAIL("slave serial mode config fail!");
}

int ZEL_FpgaSsStart()
{
    const Lock lock(gSs->mutex);
    if (ZEL_FpgaSsReset() != 0)
        return ZEL_FAIL("ZEL_FpgaSsReset fail!");
    return gSs->cfg.ownSpi == 0 || gSs->spi.open(gSs->cfg.spi) ? 0 : -1;
}

int ZEL_FpgaSsWrite(UserPtr source, u32 length, u32)
{
    if (gSs->cfg.ownSpi == 0)
        return FPGA_transferSpi_upgrade(source, length);

    const Lock lock(gSs->mutex);
    if (!gSs->spi)
        return -1;
    u32 sent = 0;
    while (sent < length) {
        const MutableBytes chunk = gSs->buffer.first(std::min(length - sent, kFpgaBufferSize));
        if (!(source + sent).readBytes(chunk)) {
            ZEL_INFO("JOQ_memCopyFromUser error status=%d", -1);
            return -1;
        }
        if (!gSs->spi.moveData(chunk, chunk.size()))
            break;
        sent += chunk.size();
    }
    return static_cast<int>(sent);
}

int ZEL_FpgaSsEnd()
{
    const Lock lock(gSs->mutex);
    if (!waitUntilConfigured(gSs->cfg.done))
        return ZEL_FAIL("ZEL_FpgaSsWaitdone fail");
    gSs->loaded = true;
    ZEL_INFO("Fpga_write_done!");

    gSs->programB.setDirection(VEM_GPIO_INPUT);
    if (gSs->spi) {
        (void)gSs->spi.send(kStartUpClocks);  // DONE has already told the result
        gSs->spi.close();
    }
    JOQ_msleep(kStartUpMs);
    return 0;
}

int FPGA_SupportDebug() { return File().open(kDebugMarker) ? 0 : -1; }

void ZEL_FpgaRunThr()
{
    for (; !JOQ_thrShouldStop(); JOQ_msleep(kCheckIntervalMs)) {
        if (!gSs->loaded || gSs->done.level() != 0U)
            continue;
        ZEL_ERROR("****** FPGA is not work! system will reboot! ******");
        JOQ_msleep(kRebootDelayMs);
        if (FPGA_SupportDebug() == 0)
            ZEL_INFO("FPGA debug mode, do not reboot!");
        else if (!JOQ_thrShouldStop())
            ZEL_reboot();
    }
}

}  // namespace

int ZEL_FpgaSsInit(const FpgaSsCfg &cfg, FpgaLoaderOps &ops)
{
    auto ss = gSs.start(cfg);
    if (ZEL_FpgaSsGpioInit(*ss) != 0)
        return ZEL_FAIL("ZEL_FpgaSsGpioInit fail!");
    if (!ss->buffer.allocate(kFpgaBufferSize))
        return -1;
    if (!ss->supervisor.start("ZEL_FpgaRunThr", callback<ZEL_FpgaRunThr>()))
        return ZEL_FAIL("Create thread failed !");

    ops = {.start = ZEL_FpgaSsStart, .write = ZEL_FpgaSsWrite, .end = ZEL_FpgaSsEnd};
    ZEL_INFO("FPGA Ss Slave Mode init!");
    return ss.commit();
}

int ZEL_FpgaSsExit()
{
    gSs.reset();
    ZEL_INFO("ZEL_FpgaSsExit exit");
    return 0;
}

}  // namespace zel
