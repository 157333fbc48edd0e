// A client of the driver's helpers that live wholly in headers, for the tests that need them in the kernel.
#include "tests/platform/modules/lib_probe/lib_probe.h"
#include "lib/deadline.h"

namespace {

using zel::Deadline;

void look(const Deadline &deadline, ProbeDeadline &record, int at)
{
    record.remainingMs[at] = deadline.remainingMs();
    record.passed[at] = deadline.passed();
}

}  // namespace

extern "C" {

// Looks at a deadline at once and again after the sleep. Also a thread's function.
void probeDeadline(ProbeDeadline *record)
{
    record->enteredNs = JOQ_getCurTimeInNsec();
    const Deadline deadline(record->timeoutMs);
    look(deadline, *record, 0);
    JOQ_msleep(record->sleepMs);
    look(deadline, *record, 1);
    record->leftNs = JOQ_getCurTimeInNsec();
    record->left = 1;
}

// Polls for a condition that never holds.
void probePoll(ProbeDeadline *record)
{
    record->looks = 0;
    record->enteredNs = JOQ_getCurTimeInNsec();
    record->polled = zel::pollUntil(record->timeoutMs, record->intervalMs, [record] {
        ++record->looks;
        return false;
    });
    record->leftNs = JOQ_getCurTimeInNsec();
    record->left = 1;
}

}  // extern "C"

// What MODULE_LICENSE() would say, which needs the kernel's headers.
[[gnu::section(".modinfo"), gnu::used]] constexpr char kLicense[] = "license=Dual BSD/GPL";
