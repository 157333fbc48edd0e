// The inertial sensor class, as the module walk and the chip drivers see it.
#pragma once

#include <zel/imu.h>

#include "lib/types.h"

namespace zel {

// Each returns 0 or -1, and a chip leaves out what it cannot do. The class calls them one at a time, between open and
// close; only setInt can come at the same time as another.
struct ImuOps {
    int (*open)(const ZEL_ImuPortCfg &cfg);
    int (*close)();
    int (*readRaw)(ImuRawData &raw);
    int (*getImpactInfo)(ImuImpactInfo &info);
    int (*setImpactSen)(u32 sensitivity, u32 option);
    int (*setInt)(bool enable);
};

[[nodiscard]] int ZEL_imuRegister(u32 imuId, const ImuOps &ops);

int ZEL_imuInit();
int ZEL_imuExit();

int ZEL_mpu6500Init();
int ZEL_mpu6500Exit();
int ZEL_BMI160Init();
int ZEL_BMI160Exit();
int ZEL_bma421Init();
int ZEL_bma421Exit();

}  // namespace zel
