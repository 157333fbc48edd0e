// The passive-serial bitstream loader, which clocks the bits out by GPIO or sends them over SPI.
#include "capture/fpga/fpga_link.h"
#include "lib/gpio.h"
#include "lib/memory.h"
#include "lib/module_state.h"
#include "lib/pieces.h"

namespace zel {
namespace {

constexpr u32 kResetStepMs = 10;
constexpr u32 kSettleUs = 20;
constexpr u32 kClearMemoryUs = 1000;
constexpr u32 kStartUpMs = 5;

struct PassiveSerial {
    const FpgaPsCfg &cfg;
    Buffer<u8> buffer;
    Pin nStatus;
    Pin confDone;
    Pin dclk;
    Pin data;
    Pin nConfig;
    Pin reset;
    Pin control;
};

constinit ModuleState<PassiveSerial> gPs;

// Another module may hold one of the pins, so they are driven whether or not the claim succeeded.
bool takeOutput(Pin &pin, u16 word, u32 level)
{
    if (!Gpio(word).present())
        return false;
    (void)pin.claimOutput(Gpio(word));
    pin.set(level);
    return true;
}

void pulseReset()
{
    ZEL_INFO("Fpga reset");
    for (const u32 level : {1, 0, 1}) {
        gPs->reset.set(level);
        JOQ_msleep(kResetStepMs);
    }
}

int clearConfiguration()
{
    gPs->nConfig.set(0);
    gPs->dclk.setIfPresent(0);
    JOQ_udelay(kSettleUs);
    if (gPs->nStatus.level() != 0U)
        return ZEL_FAIL("FPGA Have NOT been prepared! (nSTATUS = 1)");

    gPs->nConfig.set(1);
    JOQ_udelay(kClearMemoryUs);
    if (gPs->nStatus.level() != 1U)
        return ZEL_FAIL("FPGA Have NOT been prepared!(nSTATUS = 0)");
    return 0;
}

int Fpga_start()
{
    if (gPs->reset.present()) {
        pulseReset();
        JOQ_udelay(kSettleUs);
    }
    return clearConfiguration() == 0 ? 0 : ZEL_FAIL("Can NOT INIT the FPGA!");
}

// The least significant bit goes first. The FPGA pulls nSTATUS low when it finds an error.
int clockOut(Bytes bytes)
{
    const PassiveSerial &ps = *gPs;
    for (const u8 byte : bytes) {
        for (u32 bit = 0; bit < 8; ++bit) {
            ps.dclk.set(0);
            ps.data.set(byte >> bit & 1);
            ps.dclk.set(1);
            if (ps.nStatus.level() != 1U)
                return ZEL_FAIL("FPGA write error,Nstatus is HIGH!! ( %d)!", bit);
        }
    }
    return 0;
}

int Fpga_write(UserPtr source, u32 length, u32)
{
    for (const Pin *pin : {&gPs->dclk, &gPs->data}) {
        if (pin->present())
            pin->setDirection(VEM_GPIO_OUTPUT);
    }
    if (gPs->cfg.writeMode != ZEL_FPGA_WRITE_BY_GPIO)
        return FPGA_transferSpi_upgrade(source, length);

    const int result = forEachPiece(0, length, kFpgaBufferSize, [source](Piece piece) {
        const MutableBytes bytes = gPs->buffer.first(piece.length);
        return (source + piece.done).readBytes(bytes) ? clockOut(bytes) : -1;
    });
    return result == 0 ? static_cast<int>(length) : -1;
}

int Fpga_end()
{
    gPs->data.setIfPresent(0);
    if (!waitUntilConfigured(gPs->cfg.confDone))
        return ZEL_FAIL("FPGA write is NOT DONE...!");
    if (gPs->reset.present())
        pulseReset();
    ZEL_INFO("Fpga_write_done!");
    JOQ_msleep(kStartUpMs);
    return 0;
}

}  // namespace

int ZEL_FpgaPsInit(const FpgaPsCfg &cfg, FpgaLoaderOps &ops)
{
    auto ps = gPs.start(cfg);
    if (!ps->buffer.allocate(kFpgaBufferSize))
        return ZEL_FAIL("Fail to malloc memory for   pTbuf !");

    (void)ps->nStatus.claimInput(Gpio(cfg.nStatus));
    (void)ps->confDone.claimInput(Gpio(cfg.confDone));
    takeOutput(ps->dclk, cfg.dclk, 0);
    takeOutput(ps->data, cfg.data, 0);
    takeOutput(ps->nConfig, cfg.nConfig, 1);
    if (takeOutput(ps->reset, cfg.reset, 1))
        ZEL_INFO("set reset gpio:%d", cfg.reset);
    if (takeOutput(ps->control, cfg.control, 0))
        ZEL_INFO("set ctrl gpio:%d", cfg.control);

    ops = {.start = Fpga_start, .write = Fpga_write, .end = Fpga_end};
    ZEL_INFO("FPGA PS init!");
    return ps.commit();
}

int ZEL_FpgaPsExit()
{
    gPs.reset();
    ZEL_INFO("fpgaPsExit exit");
    return 0;
}

}  // namespace zel
