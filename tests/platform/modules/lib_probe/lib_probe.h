/* The records that lib_probe.ko and its tests share. They live in kernel memory. */
#ifndef LIB_PROBE_H
#define LIB_PROBE_H

#include <platform_types.h>

/* The argument of probeDeadline() and probePoll(). */
typedef struct {
    uint32_t timeoutMs;
    uint32_t sleepMs;    /* of probeDeadline(), between its two looks */
    uint32_t intervalMs; /* of probePoll() */
    uint32_t remainingMs[2];
    uint32_t passed[2];
    uint32_t looks;  /* that the poll made */
    uint32_t polled; /* its result */
    uint32_t left;
    uint64_t enteredNs;
    uint64_t leftNs;
} ProbeDeadline;

#endif
