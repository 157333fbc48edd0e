/* The configuration store, as other kernel modules read it. Each call returns 0 or -1 and works in any context. */
#ifndef ZEL_CFG_H
#define ZEL_CFG_H

#include <zel/module_id.h>

/* Fault code for the diagnostics service: neither a file nor a compiled table describes this board. */
#define ZEL_TIB_BOARD_NOT_FOUND 0x20030001u

/* The layout of the motor record that a lens-motor module must have been built for. */
#define ZEL_MOTOR_VERSION 0x01000000u

C_DECLS_BEGIN

/* The record's first entry, valid until the driver unloads. An absent record gives null and -1. */
int ZEL_cfgGet(uint32_t moduleId, void **record);
/* In bytes, of all its entries. An absent record has size 0, which is no failure. */
int ZEL_cfgGetSize(uint32_t moduleId, uint32_t *size);

int ZEL_MotorCheckVersion(uint32_t version);

C_DECLS_END

#endif
