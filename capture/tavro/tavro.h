// Inside the video link: its state, and what its files know of each other.
#pragma once

#include <zel/tavro.h>

#include "lib/char_device.h"
#include "lib/gpio.h"
#include "lib/i2c.h"
#include "lib/module_state.h"
#include "lib/open_count.h"
#include "lib/proc_file.h"
#include "lib/thread.h"

namespace zel::tavro {

constexpr u8 kRegMode = 0x00;

struct Pins {
    Pin lightSensor, voutSwitch, outSelA, outSelB, reset, interrupt, adapt, chipReset, extra;
};

// The data channel. Its first open creates what is waited on, which then stays until the Exit.
struct Channel {
    std::array<u8, ZEL_TAVRO_RECEIVE_SIZE> received;  // these two are under the module's mutex
    u32 receivedCount;

    JOQ_TimeOfDay lastInterrupt;  // the handler's own
    Semaphore interrupts;
    WaitObject arrival;
    WaitObject pause;  // never woken: a sleep that a signal can end
    std::atomic<bool> ready;

    Mutex opening;  // orders opens and releases; the thread never takes it, so it can be stopped under it
    OpenCount opens;
    std::atomic<bool> receiving;
    Thread thread;
};

struct State {
    const ZEL_TavroCfg &cfg;
    Mutex mutex;  // guards the chip's FIFOs and sequences, and interruptEnabled
    Pins pins;
    I2cRegisters regs;  // not created on a board without the chip: every access then fails
    std::atomic<u32> mode = ZEL_TAVRO_MODE_NONE;
    bool interruptEnabled;
    Channel channel;
    PinInterrupt interrupt;
    ProcFile proc;
    CharDevice device;
};
extern constinit ModuleState<State> gTavroModule;

// These log their failures.
[[nodiscard]] std::optional<u8> Tavro_read(u8 reg);
bool Tavro_write(u8 reg, u8 value);

// The rest return 0 or a negative result, and take the mutex where they need it.

int startPins();
void releasePins();
int Tavro_reset();

int Tavro_setVideoMode(u8 mode);

void Tavro_gpioIntIsr();
int Tavro_open(DeviceFile file);
int Tavro_release(DeviceFile file);
int Tavro_485Read(const IoctlArg &arg, TavroChanReq &request);
int Tavro_485Write(const IoctlArg &arg, const TavroChanReq &request);

extern const ProcOps kProcOps;

}  // namespace zel::tavro
