/* What the inertial sensor class offers to other kernel modules. */
#include <linux/module.h>

#include <zel/imu.h>

EXPORT_SYMBOL(IMU_disableInt);
