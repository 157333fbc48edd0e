// The touch-panel class, as the module walk and the chip drivers see it.
#pragma once

#include <zel/touchpanel.h>

#include "lib/gpio.h"
#include "lib/i2c.h"
#include "lib/memory.h"
#include "lib/sync.h"
#include "lib/thread.h"

namespace zel {

constexpr u32 kMaxTouchPoints = 5;

struct TouchPoint {
    u16 x;
    u16 y;
    u16 pressure;
};

struct TouchpanelChipObj {
    // The class sets these up.
    ZEL_TouchpanelCfg cfg{};
    Spinlock spinlock;
    WorkItem work;  // for the chip's interrupt to queue

    // What getCoordinate found.
    std::array<TouchPoint, kMaxTouchPoints> points{};
    u8 validPoints = 0;

    // The chip driver's own.
    I2cRegisters i2c;
    Buffer<u8> txBuffer;
    Pin resetPin;
    Pin interruptPin;
    PinInterrupt interrupt;
};

// Each returns 0 or -1 unless its line says otherwise, and may sleep. Those from printReg on may be null.
struct TouchChipOps {
    int (*init)(TouchpanelChipObj &chip);
    int (*exit)(TouchpanelChipObj &chip);
    int (*enable)(TouchpanelChipObj &chip);
    int (*disable)(TouchpanelChipObj &chip);
    int (*getStatus)(TouchpanelChipObj &chip);  // not 0 while the panel is touched
    int (*getCoordinate)(TouchpanelChipObj &chip);
    int (*clearInterrupt)(u32 gpio);
    int (*printReg)(TouchpanelChipObj &chip);
    int (*statecheck)(TouchpanelChipObj &chip);
    int (*reset)(TouchpanelChipObj &chip);
    int (*getVersion)(TouchpanelChipObj &chip, u32 &version);
    int (*upBegin)(TouchpanelChipObj &chip, u32 argument);
    int (*upEnd)(TouchpanelChipObj &chip, u32 argument);
    int (*upRead)(TouchpanelChipObj &chip, MutableBytes buffer);
    int (*upWrite)(TouchpanelChipObj &chip, Bytes bytes);
};

[[nodiscard]] int ZEL_touchpanelRegister(u32 chipId, const TouchChipOps &ops);

// Raw access for a firmware upgrade. From the beginning to the end, the class leaves the chip alone.
int ZEL_upgradeTouchBegin(u32 chipId, u32 argument);
int ZEL_upgradeTouchEnd(u32 chipId, u32 argument);
int ZEL_upgradeTouchRead(u8 *buffer, u32 length, u32 chipId);
int ZEL_upgradeTouchWrite(const u8 *buffer, u32 length, u32 chipId);

int ZEL_touchpanelInit();
int ZEL_touchpanelExit();

int ZEL_ft5x0xInit();
int ZEL_ft5x0xExit();

}  // namespace zel
