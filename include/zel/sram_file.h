/* /dev/zelSramFile: small byte areas that survive power loss in a pair of flash files. */
#ifndef ZEL_SRAM_FILE_H
#define ZEL_SRAM_FILE_H

#include <zel/types.h>

#define ZEL_SRAM_CREATE ZEL_IOCTL('Q', 0) /* SramFileCreateParams, in and out */
#define ZEL_SRAM_DELETE ZEL_IOCTL('Q', 1) /* a uint32_t handle, in; the files stay */
#define ZEL_SRAM_READ ZEL_IOCTL('Q', 2)   /* SramFileRequest */
#define ZEL_SRAM_WRITE ZEL_IOCTL('Q', 3)  /* SramFileRequest */

#define ZEL_SRAM_PATH_SIZE 64u   /* with the NUL */
#define ZEL_SRAM_MAX_HANDLES 64u /* of all processes together */

/* In a mirrored file, a write that starts at this data offset reaches flash at most once in the flush interval. */
#define ZEL_SRAM_RATE_LIMITED_OFFSET 2u

enum {
    ZEL_SRAM_MODE_MIRROR,         /* read from reserved memory; written there and to both files */
    ZEL_SRAM_MODE_FILE_ONLY,      /* read from the chief file; written to both */
    ZEL_SRAM_MODE_UNSYNCHRONISED, /* inside the driver only: the files are left as they are, to be checked and copied */
    ZEL_SRAM_MODE_RESIZE,         /* as FILE_ONLY, but sound files of another length are cut or extended */
};

typedef struct {
    uint32_t handle;        /* out; never 0 */
    ZelUserAddress path;    /* of the chief file; ZEL_SRAM_PATH_SIZE bytes are read there */
    uint32_t flushInterval; /* in ticks of 10 ms */
    uint32_t mode;
    uint32_t headerLength;
    uint32_t dataLength;
} SramFileCreateParams;
ASSERT_SIZE(SramFileCreateParams, 24);

typedef struct {
    uint32_t handle;
    ZelUserAddress buffer;
    uint32_t length;
    uint32_t offset; /* from the start of the data */
    uint32_t reserved[3];
} SramFileRequest;
ASSERT_SIZE(SramFileRequest, 28);

#endif
