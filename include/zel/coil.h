/* /dev/zelCoil: the vehicle detectors' trigger inputs, and general pins for applications. */
#ifndef ZEL_COIL_H
#define ZEL_COIL_H

#include <zel/types.h>

/* While this file exists at load, the SoC does the FPGA's work of triggering captures and firing lamps. */
#define ZEL_FROCK_NAME "/tmp/costRdctFrock"

#define ZEL_COIL_SET_TRIGGER ZEL_IOCTL('C', 0)   /* CoilPinRequest, in; from then on triggers are queued */
#define ZEL_COIL_GET_STATE ZEL_IOCTL('C', 1)     /* CoilState, out */
#define ZEL_COIL_GET_TRIGGERS ZEL_IOCTL('C', 2)  /* CoilTrigerData, out; it waits a second for the first */
#define ZEL_COIL_SET_OUTPUT ZEL_IOCTL('C', 3)    /* CoilPinRequest, in */
#define ZEL_COIL_GET_INPUT ZEL_IOCTL('C', 4)     /* CoilPinRequest, in and out */
#define ZEL_COIL_TRIGGERIOMASK ZEL_IOCTL('C', 5) /* CoilPendingMask, out; it is cleared */

#define ZEL_COIL_MAX_PINS 16u

enum { ZEL_COIL_OFF, ZEL_COIL_FALLING, ZEL_COIL_RISING, ZEL_COIL_BOTH };

typedef struct {
    uint32_t pin;
    uint32_t value; /* a trigger type or a level */
    uint32_t reserved[2];
} CoilPinRequest;
ASSERT_SIZE(CoilPinRequest, 16);

typedef struct {
    uint32_t count;
    uint32_t pins[ZEL_COIL_MAX_PINS];
} CoilPinList;

typedef struct {
    CoilPinList triggers;
    uint32_t types[ZEL_COIL_MAX_PINS];
    uint32_t debounceMs;
    uint32_t userWord;
    CoilPinList inputs;
    CoilPinList outputs;
    uint32_t reserved[11];
} CoilState;
ASSERT_SIZE(CoilState, 320);
ASSERT_OFFSET(CoilState, outputs, 208);

typedef struct {
    uint32_t pins[ZEL_COIL_MAX_PINS];
    uint32_t types[ZEL_COIL_MAX_PINS];
    uint32_t count;
    uint32_t reserved[7];
} CoilTrigerData;
ASSERT_SIZE(CoilTrigerData, 160);

typedef struct {
    uint32_t mask; /* by the pins' places in their list */
    uint32_t reserved[31];
} CoilPendingMask;
ASSERT_SIZE(CoilPendingMask, 128);

/* The record of ZEL_MODULE_COIL. Here and below, a list of pins that is not full ends with VEM_GPIO_NONE. */
typedef struct {
    uint32_t pins[ZEL_COIL_MAX_PINS];
    uint32_t debounceMs; /* 0 for none */
    uint32_t userWord;   /* only passed on */
    uint32_t reserved[13];
} ZEL_CoilCfg;
ASSERT_SIZE(ZEL_CoilCfg, 124);

/* The record of ZEL_MODULE_SDK_IO. Its pins are neither claimed nor given a direction. */
typedef struct {
    uint32_t inputs[ZEL_COIL_MAX_PINS];
    uint32_t outputs[ZEL_COIL_MAX_PINS];
    uint32_t reserved[32];
} ZEL_SdkIoCfg;
ASSERT_SIZE(ZEL_SdkIoCfg, 256);

C_DECLS_BEGIN

/* For kernel modules. -1 without the record. */
int ZEL_getCoilCfg(ZEL_CoilCfg *cfg);

C_DECLS_END

#endif
