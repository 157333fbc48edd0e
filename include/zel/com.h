/* The board's serial ports and the pins around them. Their commands are in <zel/misc.h>. */
#ifndef ZEL_COM_H
#define ZEL_COM_H

#include <zel/misc.h>

#define ZEL_COM_MAX_PORTS 10u
#define ZEL_COM_PORT_END 10u /* the port id that ends the list */

enum { ZEL_COM_FUNCTION_NONE = 0, ZEL_COM_FUNCTION_PTZ = 1, ZEL_COM_FUNCTION_4 = 4 };
enum { ZEL_COM_TYPE_2 = 2, ZEL_COM_TYPE_3 = 3, ZEL_COM_TYPE_LAST = 8 };

typedef struct ZEL_ComLineCfg {
    uint32_t pin; /* of the multiplexer; 0xFFFF for none */
    uint32_t function;
} ZEL_ComLineCfg;

typedef struct ZEL_ComPort {
    ZEL_ComLineCfg lines[2];
    uint32_t rs485Gpio; /* the transmit direction; 0xFFFF for a port that is not RS-485 */
    uint32_t function;
    uint32_t portId;
    uint32_t type;
    uint32_t changeGpio; /* chooses between RS-232 and RS-485; 0xFFFF for none */
    uint8_t reserved0[5];
    uint8_t changeIsFixed;     /* 1: the hardware sets that line, which is only read */
    uint16_t changeInverted;   /* 1: low is RS-232 */
    uint32_t changeOnExpander; /* not 0: changeGpio is a pin of the UART bridge, 0 to 7 */
    uint32_t reserved1[3];
} ZEL_ComPort;
ASSERT_SIZE(ZEL_ComPort, 60);
ASSERT_OFFSET(ZEL_ComPort, changeIsFixed, 41);

/* The record of ZEL_MODULE_COM_PORT. */
typedef struct ZEL_ComPortCfg {
    ZEL_ComPort ports[ZEL_COM_MAX_PORTS];
    uint32_t reserved0[15];
    uint32_t pinAttribute;
    uint32_t reserved1[7];
} ZEL_ComPortCfg;
ASSERT_SIZE(ZEL_ComPortCfg, 692);
ASSERT_OFFSET(ZEL_ComPortCfg, pinAttribute, 660);

/*
 * What the UART driver's optional Uart485_register() gets. Both work in any context. A null record takes them back, and
 * that call must not return while one of them runs.
 */
typedef struct Uart485Hooks {
    int (*is485)(const uint32_t *portId); /* 0 for an RS-485 port, else -1 */
    int (*setDirection)(const Rs485Param *request);
} Uart485Hooks;

C_DECLS_BEGIN

int ZEL_comSetChange(const ComChangeParam *request); /* it may sleep */
int ZEL_getComPortCfg(ZEL_ComPortCfg *cfg);

C_DECLS_END

#endif
