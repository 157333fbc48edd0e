/* /dev/zelTemp: the board's temperature ports. */
#ifndef ZEL_TEMP_H
#define ZEL_TEMP_H

#include <zel/temp_value.h>

#define ZEL_TEMP_READ ZEL_IOCTL('T', 0)           /* TempValue, in and out */
#define ZEL_TEMP_READ_HUMIDITY ZEL_IOCTL('T', 1)  /* TempValue, in and out: per cent and thousandths */
#define ZEL_TEMP_GET_PORT_COUNT ZEL_IOCTL('T', 3) /* uint16_t, out */
#define ZEL_TEMP_GET_CFG ZEL_IOCTL('T', 4)        /* a ZEL_TempCfg for each port, out */

#define ZEL_TEMP_MAX_PORTS 5
#define ZEL_TEMP_END ZEL_TEMP_MAX_PORTS /* this port id, or any above, ends the list */

enum { ZEL_TEMP_TMP75 = 0, ZEL_TEMP_MCU = 1, ZEL_TEMP_TMP431 = 2, ZEL_TEMP_TMP468 = 5, ZEL_TEMP_ID_COUNT = 8 };

typedef struct {
    uint32_t bus;
    uint32_t address;
    uint32_t channel; /* TMP431: 1 is the remote diode. TMP468: 0 is the chip, 1 to 8 are remote */
} TempBusFields;

/* An entry of the record of ZEL_MODULE_TEMP. */
typedef struct {
    uint32_t portId;
    uint16_t sensorId;
    uint16_t tag; /* only handed on to applications */
    TempBusFields at;
    uint32_t reserved[41];
} ZEL_TempCfg;
ASSERT_SIZE(ZEL_TempCfg, 184);

C_DECLS_BEGIN

/* For other kernel modules; it sleeps. Only a port id out of range gives -1: a failed reading is ZEL_TEMP_INVALID. */
int TEMP_readTemperature(TempValue *value);

C_DECLS_END

#endif
