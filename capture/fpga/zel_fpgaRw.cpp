// The FPGA's registers over I2C or SPI, and its data port, on every product line but OMU.
#include "capture/fpga/fpga_link.h"
#include "lib/byte_order.h"
#include "lib/gpio.h"
#include "lib/i2c.h"
#include "lib/memory.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "lib/pieces.h"
#include "lib/sync.h"

namespace zel {
namespace {

constexpr u32 kI2cAddressMask = 0x0FFFFF;
constexpr u32 kI2cAddressMark = 0x400000;  // in reads as in writes
constexpr u32 kI2cAddressLength = 3;
constexpr u32 kBulkChunk = 512;
constexpr u32 kBulkSpiMode = 0;
constexpr u8 kIdleByte = 0xFF;
constexpr u32 kIrqPinAttribute = 1;

struct Fpgarw {
    const FpgaSpiCfg *spiCfg = nullptr;

    Mutex mutex;  // guards the devices, the buffers and inBulkMode
    I2cDevice i2c;
    FpgaSpi spi;
    Buffer<u8> transmit;
    Buffer<u8> receive;
    bool inBulkMode = false;

    StaticMutex usersMutex{"fpga rw users"};  // apart, so that an open does not wait for a transfer
    OpenCount irqUsers;
    WaitObject dataReady;
    Pin irqPin;
    PinInterrupt irq;

    FpgaProcFile proc;
};

constinit ModuleState<Fpgarw> gFpgarwModule;

// ---- Registers ----

std::array<u8, kI2cAddressLength + sizeof(u32)> i2cFrame(const FpgaRegRecord &record)
{
    std::array<u8, kI2cAddressLength + sizeof(u32)> frame{};
    storeBe(std::span(frame).first(kI2cAddressLength), kI2cAddressMark | (record.address & kI2cAddressMask));
    storeBe(std::span(frame).subspan(kI2cAddressLength), record.value);
    return frame;
}

int FPGA_writeI2c(FpgaRegRecord &record)
{
    const Lock lock(gFpgarwModule->mutex);
    if (!gFpgarwModule->i2c.send(i2cFrame(record)))
        return ZEL_FAIL(" Fpgarw Fail to write register %d!", record.address);
    return 0;
}

// The FPGA wants a stop between the address and the value.
int FPGA_readI2c(FpgaRegRecord &record)
{
    const Lock lock(gFpgarwModule->mutex);
    const auto frame = i2cFrame(record);
    if (!gFpgarwModule->i2c.transfer(i2cWrite(std::span(frame).first(kI2cAddressLength), kI2cAddressTimeoutMs)))
        return ZEL_FAIL(" Fpgarw Fail to write!");
    std::array<u8, sizeof(u32)> value{};
    if (!gFpgarwModule->i2c.receive(value))
        return ZEL_FAIL("Fail to read");
    record.value = loadBe32(value);
    return 0;
}

int FPGA_writeSpi(FpgaRegRecord &record)
{
    const Lock lock(gFpgarwModule->mutex);
    return gFpgarwModule->spi.writeRegister(FpgaFraming::Plain, record.address, record.value);
}

int FPGA_readSpi(FpgaRegRecord &record)
{
    const Lock lock(gFpgarwModule->mutex);
    return gFpgarwModule->spi.readRegister(FpgaFraming::Plain, record.address, record.value);
}

constexpr FpgaRegOps kI2cOps{.write = FPGA_writeI2c, .read = FPGA_readI2c};
constexpr FpgaRegOps kSpiOps{.write = FPGA_writeSpi, .read = FPGA_readSpi};

int FPGA_procWrite(CommandLine line)
{
    const FpgaRegRecord record = runRegisterCommand(line, gFpgarwModule->spiCfg ? kSpiOps : kI2cOps);
    ZEL_DETAIL("addr:0x%x value:0x:%x", record.address, record.value);
    return 0;
}

constexpr ProcOps kProcOps{.read = FPGA_procRead, .write = FPGA_procWrite};

// ---- The data port. All of it runs under the mutex. ----

// From the first bulk transfer on, the FPGA works in one mode whatever the record says.
bool enterBulkMode(Fpgarw &rw)
{
    FpgaSpiCfg cfg = *rw.spiCfg;
    cfg.mode = kBulkSpiMode;
    rw.spi.close();
    rw.inBulkMode = rw.spi.open(cfg);
    return rw.inBulkMode;
}

// Equal chunks that pass through the buffers together.
struct Batch {
    u32 length;
    u32 chunkLength;
};

// The FPGA expects small chunks, and then the whole tail at once.
constexpr Batch nextBatch(u32 remaining, u32 maxChunks)
{
    if (remaining < kFpgaBufferSize)
        return {remaining, remaining};
    const u32 chunksBeforeTail = (remaining - kFpgaBufferSize) / kBulkChunk + 1;
    return {std::min(chunksBeforeTail, maxChunks) * kBulkChunk, kBulkChunk};
}

bool sendBatch(const Fpgarw &rw, UserPtr source, Batch batch)
{
    const MutableBytes bytes = rw.transmit.first(batch.length);
    return source.readBytes(bytes) && rw.spi.moveData(bytes, batch.chunkLength);
}

bool receiveBatch(const Fpgarw &rw, UserPtr destination, Batch batch, u32 timeoutMs)
{
    if (rw.irq && rw.dataReady.wait(timeoutMs) != WaitResult::Woken) {
        ZEL_INFO("wait for int timeout!");
        return false;
    }
    return rw.spi.moveData(rw.transmit.first(batch.length), batch.chunkLength, rw.receive.data()) &&
           destination.writeBytes(rw.receive.first(batch.length));
}

int FPGA_transferSpi(const FpgaTransferReq &request)
{
    const bool sending = request.direction == ZEL_FPGA_TO_DEVICE;
    if (!sending && request.direction != ZEL_FPGA_FROM_DEVICE)
        return -1;

    Fpgarw &rw = *gFpgarwModule;
    const Lock lock(rw.mutex);
    if (!rw.inBulkMode && !enterBulkMode(rw))
        return -1;
    if (!sending)
        std::memset(rw.transmit.data(), kIdleByte, std::min(request.length, kFpgaBufferSize));

    // An interrupt announces a single chunk.
    const u32 maxChunks = !sending && rw.irq ? 1 : kFpgaBufferSize / kBulkChunk;
    for (u32 done = 0; done < request.length;) {
        const Batch batch = nextBatch(request.length - done, maxChunks);
        const UserPtr user = UserPtr(request.buffer) + done;
        if (!(sending ? sendBatch(rw, user, batch) : receiveBatch(rw, user, batch, request.timeoutMs)))
            return -1;
        done += batch.length;
    }
    return static_cast<int>(request.length);
}

void FPGA_spiIntIsr() { gFpgarwModule->dataReady.wake(); }

// ---- Setting up ----

int setUpSpi(Fpgarw &rw, const FpgaSpiCfg &cfg, Site site = {})
{
    rw.spiCfg = &cfg;
    if (!rw.transmit.allocate(kFpgaBufferSize) || !rw.receive.allocate(kFpgaBufferSize))
        return -1;
    if (!rw.mutex.create())
        return ZEL_FAIL_AT(site, "Create Fpgarw mutex failed !");

    if (const Gpio irqPin(cfg.irqPin); irqPin.present() && cfg.irqPin != 0) {
        if (!rw.dataReady.create())
            return ZEL_FAIL_AT(site, "Fail to create hread wait!");
        if (!rw.irqPin.claimInput(irqPin, kIrqPinAttribute))
            return ZEL_FAIL_AT(site, "Fail to getpin %d!", irqPin.pin());
        if (!rw.irq.attach(irqPin, VEM_TRIGGER_FALLING, callback<FPGA_spiIntIsr>()))
            return ZEL_FAIL_AT(site, "Fail to VEM_gpioRegInt!");
    }

    if (!rw.spi.open(cfg, site))
        return -1;
    if (!rw.proc.add(kProcOps, site))
        ZEL_WARN_AT(site, "Fpgarw proc init fail");
    return 0;
}

int tearDown(Site site = {})
{
    if (!gFpgarwModule)
        return 0;
    gFpgarwModule.close();
    Fpgarw &rw = *gFpgarwModule;
    rw.proc.remove(site);
    if (!rw.irq.release())
        ZEL_ERROR_AT(site, "GpioUnregInt failed!");
    if (!rw.irqPin.release())
        ZEL_ERROR_AT(site, "GpioPutPin failed!");
    if (!rw.dataReady.release())
        ZEL_ERROR_AT(site, "kWaitDelete hReadWait failed!");
    rw.spi.close(site);
    if (!rw.i2c.release())
        ZEL_ERROR_AT(site, " Fpgarw i2c DevDelete failed!");
    if (!rw.mutex.release())
        ZEL_ERROR_AT(site, "mutexDelete Lock failed!");
    gFpgarwModule.reset();
    return 0;
}

}  // namespace

int FPGA_transferSpi_upgrade(UserPtr source, u32 length)
{
    const auto rw = gFpgarwModule.use();
    if (!rw || !rw->spiCfg)
        return -1;

    const Lock lock(rw->mutex);
    const int result = forEachPiece(0, length, kFpgaBufferSize, [&](Piece piece) {
        return sendBatch(*rw, source + piece.done, {piece.length, piece.length}) ? 0 : -1;
    });
    return result == 0 ? static_cast<int>(length) : -1;
}

int ZEL_fpgaSpiOpen()
{
    const auto rw = gFpgarwModule.use();
    if (!rw || !rw->irq)
        return 0;
    const Lock lock(rw->usersMutex);
    return rw->irqUsers.open([&] { return rw->irq.enable() ? 0 : -1; }) == 0 ? 0 : ZEL_FAIL("enable int fail.");
}

int ZEL_fpgaSpiClose()
{
    const auto rw = gFpgarwModule.use();
    if (!rw)
        return 0;
    const Lock lock(rw->usersMutex);
    if (rw->irqUsers.release() && !rw->irq.disable())
        ZEL_ERROR("Disable int fail.");
    return 0;
}

int ZEL_FpgaRegrwI2cInit(const FpgaI2cCfg &cfg, FpgaRegOps &ops)
{
    auto rw = gFpgarwModule.start();
    if (!rw->mutex.create())
        return ZEL_FAIL("Create Fpgarw mutex failed !");
    if (!rw->i2c.create(cfg.busId, cfg.address))
        return ZEL_FAIL("Fail to init I2C%d Device%d", cfg.busId, cfg.address);
    ZEL_INFO("Fpgarw I2c dev Create ok!");
    rw->proc.add(kProcOps);
    ops = kI2cOps;
    ZEL_INFO("Fpgarw init ok !");
    return rw.commit();
}

int ZEL_fpgaSpiInit(const FpgaSpiCfg &cfg, FpgaSpiOps &ops)
{
    auto rw = gFpgarwModule.start();
    if (setUpSpi(*rw, cfg) != 0)
        return -1;
    ops = {.transfer = FPGA_transferSpi};
    ZEL_INFO("Fpgarw init ok !");
    return rw.commit();
}

int ZEL_fpgaSpiQwInit(const FpgaSpiCfg &cfg, FpgaRegOps &ops)
{
    auto rw = gFpgarwModule.start();
    if (setUpSpi(*rw, cfg) != 0)
        return -1;
    ops = kSpiOps;
    ZEL_INFO("YOV: Fpgarw init ok !");
    return rw.commit();
}

int ZEL_FpgaRegrwI2cExit() { return tearDown(); }
int ZEL_fpgaSpiExit() { return tearDown(); }

}  // namespace zel
