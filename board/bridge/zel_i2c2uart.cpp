// Starts and stops a UART bridge, and services its chip after an interrupt.
#include <tuple>

#include "board/bridge/bridge.h"
#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"

namespace zel::bridge {

// Brings the bridge up in dependent steps and takes it down again, with the Chip table supplying
// what differs between chips. start() creates the bus, the channels, the worker with its interrupt
// and the expander, then the proc file, and commits the bridge at the end. At run time the
// interrupt handler just wakes the worker, which calls the chip's service() and so fills the
// channels' rings. stop() silences the interrupt before it ends the worker and drops the bridge.
constinit ModuleState<Bridge> gI2C2Uart_ModuleObj;

namespace {

// The longest the worker sleeps, so the chip is looked at even if no interrupt comes.
constexpr u32 kPollMs = 2000;

void I2C2UART_isr(Bridge &bridge)
{
    ++bridge.irq_times;
    // The chip is left to the worker, because bus transfers sleep and an interrupt handler must
    // not.
    bridge.hKWait.wake();
}

void I2C2UART_kWorkqueCallBack(Bridge &bridge)
{
    while (!JOQ_thrShouldStop()) {
        const Pass pass = bridge.chip->service();
        // The channels share the line: one that asks while the other holds it low makes no edge.
        const bool stillAsking = pass == Pass::Served && bridge.interruptPin.level() == 0;
        // Unfinished work, or a line still low after a served pass, starts the next pass at once.
        // An idle pass waits even with the line low, so a line that no source explains does not
        // keep the worker spinning. Wake-up and timeout lead to the same next pass, hence the
        // ignored result.
        if (pass != Pass::Unfinished && !stillAsking)
            std::ignore = bridge.hKWait.wait(kPollMs);
    }
}

int I2C2UART_intParamInit(Bridge &bridge)
{
    // The worker sleeps on this queue and the interrupt wakes it, so it has to exist before both.
    if (!bridge.hKWait.create())
        return ZEL_FAIL("Fail to init hKWait!");
    if (!bridge.worker.start("zelUart", callback<I2C2UART_kWorkqueCallBack>(bridge)))
        return ZEL_FAIL("JOQ_thrCreate I2C2UART_kWorkqueCallBack failed!");
    return 0;
}

int startInterrupt(Bridge &bridge)
{
    if (I2C2UART_intParamInit(bridge) != 0)
        return ZEL_FAIL("int param fail !");
    if (!bridge.interrupt.attach(Gpio(bridge.interruptPin.word()), VEM_TRIGGER_FALLING, callback<I2C2UART_isr>(bridge)))
        return ZEL_FAIL("register i2c2uart isr fail !");
    // Enabled last, when the handler and the worker it wakes are in place.
    if (!bridge.interrupt.enable())
        return ZEL_FAIL("enable iic2uart IRQ fail !");
    return 0;
}

// The interrupt works without the claim, which another module may hold.
void claimInterruptPin(Pin &pin, const ZEL_I2C2UartParamsCfg &cfg)
{
    // Combines the pin number from irqGpio with the group from irqRequest.
    const Gpio gpio(Gpio(cfg.irqGpio).pin() | cfg.irqRequest.group << VEM_GPIO_GROUP_SHIFT);
    std::ignore = pin.claim(gpio, cfg.irqRequest.direction, cfg.irqRequest.attribute);
    pin.setDirection(VEM_GPIO_INPUT);
}

int startChannels(Bridge &bridge, const ZEL_I2C2UartParamsCfg &cfg)
{
    // The clocks come before the channels, whose first flush already writes to the chip. A chip
    // without this step leaves the entry empty.
    if (bridge.chip->startClocks && !bridge.chip->startClocks()) {
        ZEL_WARN("Fail to init sub clock!");
        return -1;
    }
    for (u32 i = 0; i < ZEL_UART_CHANNELS; ++i) {
        if (I2C2UART_init(bridge.channels[i], i, cfg.channels[i]) != 0)
            return ZEL_FAIL("I2C2UART init failed !");
        if (cfg.channels[i].isRs485 == 1)
            bridge.chip->enableRs485(bridge.channels[i]);
    }
    return 0;
}

bool I2C2UART_procInit(Bridge &bridge)
{
    if (!bridge.proc.add(ZEL_drvGetProcHandle(), bridge.chip->procName, bridge.chip->procOps)) {
        ZEL_ERROR("JOQ_kProcAddFile error");
        ZEL_WARN("Fail to I2C2UART_procInit!");
        return false;
    }
    ZEL_INFO("JOQ_kProcAddFile:I2C2UART OK!");
    return true;
}

void I2C2UART_procDeinit(Bridge &bridge)
{
    if (!bridge.proc)
        return;
    if (bridge.proc.release()) {
        ZEL_INFO("JOQ_kProcDelFile:I2C2UART OK!");
        return;
    }
    ZEL_ERROR("JOQ_kProcDelFile error");
    ZEL_WARN("Fail to I2C2UART_procDeinit!");
}

bool isFitted(const Chip &chip, const ZEL_I2C2UartParamsCfg &cfg)
{
    if (cfg.chip != chip.type)
        ZEL_INFO("%s", chip.notFitted);
    return cfg.chip == chip.type;
}

}  // namespace

int start(const Chip &chip)
{
    const auto *cfg = cfgRecord<ZEL_I2C2UartParamsCfg>(ModuleId::I2c2Uart);
    if (!cfg)
        return ZEL_FAIL("Get uartPort Cfg failed !");
    // A board with the other chip is no error: this start succeeds and does nothing.
    if (!isFitted(chip, *cfg))
        return 0;
    fillExpanderSlots();

    auto bridge = gI2C2Uart_ModuleObj.start();
    bridge->chip = &chip;
    bridge->crystalHz = cfg->crystalHz != 0 ? cfg->crystalHz : chip.defaultCrystalHz;
    claimInterruptPin(bridge->interruptPin, *cfg);
    // The order matters: the channels' first flush needs the bus, and the worker needs initialised
    // channels, as it may run its first pass as soon as it starts.
    if (bridge->bus.create(*cfg) != 0 || startChannels(*bridge, *cfg) != 0 || startInterrupt(*bridge) != 0 ||
        startExpander(*cfg) != 0)
        return -1;
    // The file is tried for either chip, but its failure ends the start just for a chip that needs
    // it.
    if (!I2C2UART_procInit(*bridge) && chip.needsProcFile)
        return -1;
    if (chip.enableInterrupts)
        chip.enableInterrupts();
    return bridge.commit();
}

int stop(const Chip &chip)
{
    const auto *cfg = cfgRecord<ZEL_I2C2UartParamsCfg>(ModuleId::I2c2Uart);
    if (!cfg || !isFitted(chip, *cfg) || !gI2C2Uart_ModuleObj)
        return 0;

    Bridge &bridge = *gI2C2Uart_ModuleObj;
    // A failed step is recorded and the rest still runs, so the worker and the bridge are released
    // in any case.
    int result = 0;
    if (!bridge.interrupt.disable())
        result = ZEL_FAIL("diable i2c2uart isr fail !");
    if (!bridge.interrupt.release())
        result = ZEL_FAIL("unregister iic2uart IRQ fail !");
    // The worker uses the bridge's chip, channels and wait queue, so it must end before reset().
    bridge.worker.release();
    I2C2UART_procDeinit(bridge);
    gI2C2Uart_ModuleObj.reset();
    return result;
}

}  // namespace zel::bridge
