/* Serial ports, opened from inside the kernel. Each call sleeps, and gives a negative errno when it fails. */
#ifndef ZEL_TTY_H
#define ZEL_TTY_H

#include <zel/serial_line.h>

C_DECLS_BEGIN

typedef struct ZelTty ZelTty;

typedef enum {
    ZEL_TTY_CONFIGURED,
    ZEL_TTY_NO_IOCTL,    /* the file takes no ioctl at all */
    ZEL_TTY_NO_SETTINGS, /* it is no terminal, or has been hung up */
    ZEL_TTY_BAD_BAUD_RATE,
    ZEL_TTY_BAD_DATA_BITS,
    ZEL_TTY_BAD_PARITY,
    ZEL_TTY_BAD_STOP_BITS,
    ZEL_TTY_REFUSED,
} ZelTtyResult;

/* -ENOENT, which ZEL_ttyOpen() also gives for a node that has no device behind it. */
enum { ZEL_TTY_NO_SUCH_PORT = -2 };

/*
 * For reading and writing, without blocking, and not as the controlling terminal. 0, ZEL_TTY_NO_SUCH_PORT where there
 * is no such port, or another negative errno where the port is there but could not be opened.
 */
int ZEL_ttyOpen(const char *path, ZelTty **port);
int ZEL_ttyClose(ZelTty *port);

/* Raw mode with the line's settings, after pending output has gone. Pending input is dropped. */
ZelTtyResult ZEL_ttyConfigure(ZelTty *port, const ZelSerialLine *line, bool keepOtherControlFlags);

/* The number of bytes moved, which is 0 when the call would have had to wait. */
int ZEL_ttyRead(ZelTty *port, uint8_t *bytes, uint32_t length);
int ZEL_ttyWrite(ZelTty *port, const uint8_t *bytes, uint32_t length);

/* Waits until the last bit has left the transmitter: 0, or -ETIMEDOUT. Only for a port that has been configured. */
int ZEL_ttyDrain(ZelTty *port, uint32_t timeoutMs);

C_DECLS_END

#endif
