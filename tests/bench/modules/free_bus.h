/* Between free_bus.ko and the bench: the ioctls of /dev/free_bus. */
#ifndef FREE_BUS_H
#define FREE_BUS_H

#include <linux/ioctl.h>
#include <linux/types.h>

#define FREE_BUS_PARTS 4
#define FREE_BUS_REPLY_SIZE 16
#define FREE_BUS_LONGEST (2 << 20) /* part or copy */

/* The chips behind the buses: one for all I2C addresses, and one for all SPI chip selects. */
struct free_bus_chips {
    __u8 registers[256]; /* I2C: a write's first byte chooses one, and the rest go on from there */
    struct free_bus_reply {
        __u32 length;
        __u8 bytes[FREE_BUS_REPLY_SIZE];
    } replies[256]; /* SPI: what follows a cycle's first byte; the rest of a receive buffer stays as it is */
};

struct free_bus_traffic {
    __u32 transfers, bytes;
};

enum floor_kind { FLOOR_I2C, FLOOR_SPI, FLOOR_TO_USER, FLOOR_FROM_USER };

/* An I2C message or an SPI transfer. */
struct floor_part {
    __u32 length;
    __u8 writes, reads;
    __u8 first_byte; /* of a write */
};

struct floor_step {
    __u32 kind;
    __u32 bus, address; /* for SPI, a chip select on which the driver has a device */
    __u32 count;
    struct floor_part parts[FREE_BUS_PARTS];
    __u32 user, length; /* of a copy */
};

#define FREE_BUS_SET_CHIPS _IOW('f', 0, struct free_bus_chips)
#define FREE_BUS_TRAFFIC _IOR('f', 1, struct free_bus_traffic) /* since the module was loaded */
#define FLOOR_CLEAR _IO('f', 2)
#define FLOOR_ADD _IOW('f', 3, struct floor_step)
#define FLOOR_RUN _IO('f', 4)

#endif
