/* The records that joq_probe.ko and its tests share. They live in kernel memory, and addresses in them are words. */
#ifndef JOQ_PROBE_H
#define JOQ_PROBE_H

#include <platform_types.h>

/* The argument of the callback probeJob(), which sleeps, makes one call, and keeps a record. */
typedef struct {
    uint32_t delayMs;
    uint32_t function; /* may be 0 */
    uint32_t arguments[3];
    int32_t result;
    uint32_t entered;
    uint32_t left;
    uint64_t enteredNs;
    uint64_t leftNs;
    int32_t priority; /* the kernel's: 120 is nice 0, and below 100 is real time */
} ProbeJob;

enum { PROBE_ECHO = 0x100, PROBE_RUN_JOB };

typedef struct {
    int32_t openResult;
    uint32_t releases;
    uint32_t wait;
    uint32_t events;
    uint32_t mapsPhysical;
    uint32_t releaseJob; /* may be 0 */
} ProbeDevice;

typedef struct {
    uint32_t file;
    uint32_t lines;
    uint32_t reads;
    uint32_t job; /* run by the write handler; may be 0 */
    int32_t writeResult;
} ProbeProc;

#endif
