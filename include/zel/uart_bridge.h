/* /dev/zelUart<n>: the two serial channels of a UART bridge chip, and the chip's eight general-purpose pins. */
#ifndef ZEL_UART_BRIDGE_H
#define ZEL_UART_BRIDGE_H

#include <vem_records.h>
#include <zel/types.h>

#define ZEL_UART_GET_TERMIOS ZEL_IOCTL('M', 0x01) /* I2C2UartTermios, out */
#define ZEL_UART_SET_TERMIOS ZEL_IOCTL('M', 0x02) /* I2C2UartTermios, in */
#define ZEL_UART_READ ZEL_IOCTL('M', 0x70)        /* I2C2UartXferReq; returns the count, and never waits */
#define ZEL_UART_WRITE ZEL_IOCTL('M', 0x71)       /* I2C2UartXferReq; returns how many bytes were sent */
#define ZEL_UART_FLUSH ZEL_IOCTL('M', 0x72)
#define ZEL_UART_FLUSH_INPUT ZEL_IOCTL('M', 0x74)
#define ZEL_UART_FLUSH_OUTPUT ZEL_IOCTL('M', 0x75)
#define ZEL_UART_WAIT ZEL_IOCTL('M', 0x80) /* I2C2UartXferReq; returns how many bytes can be read */

/* These are accepted and do nothing. */
#define ZEL_UART_IGNORED_05 ZEL_IOCTL('M', 0x05)
#define ZEL_UART_IGNORED_76 ZEL_IOCTL('M', 0x76)
#define ZEL_UART_IGNORED_77 ZEL_IOCTL('M', 0x77)
#define ZEL_UART_IGNORED_78 ZEL_IOCTL('M', 0x78)

#define ZEL_UART_CHANNELS 2u
#define ZEL_UART_RING_SIZE 4096u /* also the most that one read or write moves */
#define ZEL_UART_WAIT_FOREVER (-1)

typedef struct I2C2UartTermios {
    uint32_t baudRate;
    uint8_t dataBits;
    uint8_t parity;
    uint8_t stopBits;
    uint8_t reserved[5];
} I2C2UartTermios;
ASSERT_SIZE(I2C2UartTermios, 12);

typedef struct I2C2UartXferReq {
    ZelUserAddress buffer;
    uint32_t length;   /* a read leaves its count here */
    int32_t timeoutMs; /* of ZEL_UART_WAIT */
    uint32_t reserved[8];
} I2C2UartXferReq;
ASSERT_SIZE(I2C2UartXferReq, 44);

enum { ZEL_BRIDGE_SC16IS752, ZEL_BRIDGE_WK2168 };
enum { ZEL_BRIDGE_BUS_I2C, ZEL_BRIDGE_BUS_SPI }; /* on any other, writes do nothing and reads give 0 */

typedef struct ZEL_I2C2UartChannelCfg {
    uint32_t channel;      /* not read: the place in the record counts */
    uint32_t deviceNumber; /* n of /dev/zelUart<n> */
    uint32_t isRs485;      /* 1: the chip switches the line's direction */
    I2C2UartTermios termios;
    uint32_t reserved[8];
} ZEL_I2C2UartChannelCfg;
ASSERT_SIZE(ZEL_I2C2UartChannelCfg, 56);

/* The record of ZEL_MODULE_I2C2UART. */
typedef struct ZEL_I2C2UartParamsCfg {
    ZEL_I2C2UartChannelCfg channels[ZEL_UART_CHANNELS];
    uint32_t busKind;
    uint32_t crystalHz; /* 0: the chip's usual one */
    union {
        VEM_I2cDevParams i2c;
        VEM_SpiDevParams spi;
        uint32_t words[32];
    } device;
    uint32_t irqGpio;
    struct {
        uint32_t direction;
        uint32_t group;
        uint32_t attribute;
        uint32_t reserved[9];
    } irqRequest;
    uint32_t expanderDirection; /* bit n set: pin n is an output */
    uint32_t chip;
    uint32_t reserved[31];
} ZEL_I2C2UartParamsCfg;
ASSERT_SIZE(ZEL_I2C2UartParamsCfg, 432);
ASSERT_OFFSET(ZEL_I2C2UartParamsCfg, irqGpio, 248);
ASSERT_OFFSET(ZEL_I2C2UartParamsCfg, chip, 304);

C_DECLS_BEGIN

/* The pins of an SC16IS752, with pin n in bit n or, from the second, in bit 7 - n. They sleep; -1 without that chip. */
int I2C2UART_readGpioState(uint8_t *state);
int I2C2UART_readGpioChgState(uint8_t *state);
/* Reverses the order of the bits. */
uint8_t I2C2UART_changeGpioState(uint8_t value);

C_DECLS_END

#endif
