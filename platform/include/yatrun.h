/* yatrun.ko: loads a binary configuration file and hands its bytes to the parser registered for its type. */
#ifndef YATRUN_H
#define YATRUN_H

#include <platform_types.h>

C_DECLS_BEGIN

enum {
    YATRUN_PERIPHERALS,
    YATRUN_SENSOR,
    YATRUN_VIDEO_IN,
    YATRUN_VIDEO_OUT,
    YATRUN_SENSOR_EXT,
    YATRUN_MULTI_VIDEO_IN,
    YATRUN_TYPE_COUNT,
};

#define YATRUN_FROM_PATH 1001u

typedef struct {
    uint32_t type;
    uint32_t reserved[9];
} YATRUN_Registration;
ASSERT_SIZE(YATRUN_Registration, 40);

typedef struct {
    uint32_t type;
    uint32_t source; /* YATRUN_FROM_PATH */
    const char *path;
    uint32_t reserved[8];
} YATRUN_Request;
ASSERT_SIZE(YATRUN_Request, 44);

typedef struct {
    void *context;
    void *extra;
    uint32_t reserved[7];
} YATRUN_User;
ASSERT_SIZE(YATRUN_User, 36);

/* Valid during the callback only. The data pointer is not null even for an empty file. */
typedef struct {
    const uint8_t *data;
    uint32_t length;
} YATRUN_Buffer;

typedef int (*YATRUN_AnalyseCb)(const YATRUN_Buffer *buffer, const YATRUN_User *user);

/* A registration serves the next YATRUN_get of its type and ends with it, so none outlives its module. 0 or -1. */
int YATRUN_registerAnalyseCb(const YATRUN_Registration *registration, YATRUN_AnalyseCb callback);
/* 0 when the file was read and the callback returned 0, else -1. */
int YATRUN_get(const YATRUN_Request *request, const YATRUN_User *user);

C_DECLS_END

#endif
