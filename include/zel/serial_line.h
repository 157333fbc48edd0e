/* A serial port of the SoC and its line settings, as configuration records name them. */
#ifndef ZEL_SERIAL_LINE_H
#define ZEL_SERIAL_LINE_H

#include <zel/types.h>

enum { ZEL_PARITY_NONE, ZEL_PARITY_ODD, ZEL_PARITY_EVEN };

typedef struct {
    uint32_t number;   /* n of /dev/ttyS<n> */
    uint32_t baudRate; /* 1200, 2400, 4800, 9600, 19200, 38400, 57600 or 115200 */
    uint32_t stopBits; /* 1 or 2 */
    uint32_t parity;
    uint32_t dataBits; /* 5 to 8 */
} ZelSerialLine;
ASSERT_SIZE(ZelSerialLine, 20);

#endif
