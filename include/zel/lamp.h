/* /dev/zellamp: the flash lamps, and the snapshot inputs that fire them. */
#ifndef ZEL_LAMP_H
#define ZEL_LAMP_H

#include <zel/fpga.h>

#define ZEL_LAMP_GET_CFG ZEL_IOCTL('L', 0) /* ZEL_LampCfg, out */
#define ZEL_LAMP_ARM ZEL_IOCTL('L', 1)     /* LampArmRequest, in */

#define ZEL_LAMP_MAX_COUNT 12u

typedef struct {
    uint32_t mask; /* of the lamps that the next snapshot fires */
    uint32_t reserved[31];
} LampArmRequest;
ASSERT_SIZE(LampArmRequest, 128);

typedef struct {
    uint32_t reserved0[6];
    uint32_t pins[ZEL_LAMP_MAX_COUNT]; /* up to VEM_GPIO_NONE */
    uint32_t reserved1[14];
} ZEL_FlashLampCfg;
ASSERT_SIZE(ZEL_FlashLampCfg, 128);

/* The record of ZEL_MODULE_LAMP. Its reserved words are passed on as they are. */
typedef struct {
    ZEL_FlashLampCfg flash;
    uint32_t reserved[64];
} ZEL_LampCfg;
ASSERT_SIZE(ZEL_LampCfg, 384);

#define ZEL_SNAP_MAX_PINS 20u
#define ZEL_SNAP_LINE_INDEX 1u /* of the pin that is low during a flash */
#define ZEL_SNAP_PIN_OUTPUT 2u

typedef struct {
    uint32_t pin;
    uint32_t type; /* ZEL_SNAP_PIN_OUTPUT starts high */
    uint32_t reserved0[4];
    uint32_t interrupt; /* not 0: its falling edge is a snapshot */
    uint32_t reserved1[2];
} ZEL_SnapPinCfg;
ASSERT_SIZE(ZEL_SnapPinCfg, 36);

/* An entry of the record of ZEL_MODULE_SNAP. The driver itself uses the first. */
typedef struct {
    uint32_t pinCount;
    ZEL_SnapPinCfg pins[ZEL_SNAP_MAX_PINS];
    uint32_t fpgaIrqPin;
    uint32_t reserved0;
    uint32_t syncPin;
    FpgaSpiCfg spi; /* to the FPGA's capture register; a frequency of 0 for none */
    uint32_t reserved1[16];
} ZEL_SnapIoCfg;
ASSERT_SIZE(ZEL_SnapIoCfg, 836);
ASSERT_OFFSET(ZEL_SnapIoCfg, spi, 736);

C_DECLS_BEGIN

/* For kernel modules. Each gives -1 without its record. */
int ZEL_getLampCfg(ZEL_LampCfg *cfg);
int ZEL_getFlashLampCfg(ZEL_FlashLampCfg *cfg); /* the pins without their group flags */
int ZEL_getSnapIoCfg(ZEL_SnapIoCfg *cfg);
int ZEL_getMultiSnapIoCfg(ZEL_SnapIoCfg *entries, uint32_t *count); /* the room in, the number copied out */

C_DECLS_END

#endif
