// The lights of the smart IR class, with what can hold them back: the power budget and the shutdown input.
#pragma once

#include "lib/gpio.h"
#include "lib/open_count.h"
#include "lib/sync.h"
#include "lib/thread.h"
#include "optics/smartir/zel_smartIr.h"

namespace zel {

// Takes its own locks.
class IrLights : Immovable {
public:
    ~IrLights();

    // Before any other call: appends a light, of which there are at most ZEL_SMARTIR_MAX_LIGHTS. Null ops: no driver.
    void add(const ZEL_SmartIrCfg &cfg, const SmartIrOps *ops);
    [[nodiscard]] bool createLocks() { return openMutex_.create() && mutex_.create() && lampMutex_.create(); }

    int SmartIR_open();
    int SmartIR_release();
    // Also 0 for a request that has to wait for the budget, or for the end of a shutdown.
    int SmartIR_set(const SmartIrParam &request);
    void setLambency(bool on) { lambency_ = on; }

private:
    struct Light {
        const ZEL_SmartIrCfg *cfg = nullptr;
        const SmartIrOps *ops = nullptr;
        std::array<DriverState, ZEL_SMARTIR_MAX_PWMS> lamps;
        u32 lampCount = 0;
        u32 lastFrequency = kSmartIrDefaultHertz;
        u32 lastDuty = 0;
        bool holdsBudget = false;
        bool holdsHeaters = false;           // wanted, or not yet known to be dark: the heaters wait
        std::optional<SmartIrParam> parked;  // refused by the budget, and to be tried again
    };

    std::span<Light> lights() { return std::span(lights_).first(count_); }

    int apply(SmartIrParam request);
    int drive(const Light &light, const SmartIrParam &request);
    void holdHeaters(Light &light);
    void releaseHeaters(Light &light);

    int joinBudget();
    bool takeBudget(Light &light, const SmartIrParam &request);
    void releaseBudget(Light &light, bool needed);
    void PCM_Timer();

    int openAll();
    int openLamps(Light &light);
    int closeLamps();

    [[nodiscard]] bool hasShutdownInput() const;
    int claimShutdownInput();
    int armShutdown();
    bool followShutdownInput();
    void SmartIR_ShutInt();
    void restoreLights();

    // In the order in which they are taken.
    Mutex
        openMutex_;  // guards opens_, the pin and its interrupt; the handler, which a release waits for, never takes it
    Mutex mutex_;    // guards the lights, for the whole of a request with its pauses
    Mutex lampMutex_;  // guards shutDown_ and each setting of a lamp, so that a shutdown need not wait for a request

    std::array<Light, ZEL_SMARTIR_MAX_LIGHTS> lights_;
    u32 count_ = 0;
    OpenCount opens_;
    bool shutDown_ = false;
    std::atomic<bool> lambency_ = false;

    WorkItem retry_;
    WorkItem restore_;  // queued by the handler, which must never wait for mutex_
    Pin shutdownPin_;
    PinInterrupt shutdownInterrupt_;  // attached only while the lamps are open, so it may use them without mutex_
};

}  // namespace zel
