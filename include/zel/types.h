/* What every public header of the driver shares. */
#ifndef ZEL_TYPES_H
#define ZEL_TYPES_H

#include <platform_types.h>

/* A read-write ioctl number. The size field is part of the name and need not be the argument's size. */
#define ZEL_IOCTL_SIZED(type, number, size) (0xC0000000u | (size) << 16 | (type) << 8 | (number))
#define ZEL_IOCTL(type, number) ZEL_IOCTL_SIZED(type, number, 4)

/* The address of a buffer of the calling process, inside a request record. */
typedef uint32_t ZelUserAddress;

#endif
