/* Between rig.ko and the fixture: the memory that they share through /dev/rig, and the ioctls. */
#ifndef RIG_ABI_H
#define RIG_ABI_H

#include <linux/ioctl.h>
#include <linux/types.h>

#define RIG_PINS 256
#define RIG_I2C_BUSES 8
#define RIG_SPI_BUSES 4
#define RIG_SPI_SELECTS 4
#define RIG_PWMS 16
#define RIG_ADCS 16
#define RIG_ATTR_KINDS 6
#define RIG_EVENTS 16384 /* a power of two */
#define RIG_PARTS 16
#define RIG_DATA_SIZE (3 << 20)
#define RIG_NAME_SIZE 48
#define RIG_RESULTS 64
#define RIG_CALLBACKS 8
#define RIG_CALL_ARGS 6
#define RIG_ALWAYS 0xFFFFFFFFu

struct rig_pin {
    __u8 outside; /* the level that the test puts on it */
    __u8 latch;   /* the level that the driver puts on it */
    __u8 is_output, claimed, irq_enabled, muxed;
    __u8 fail_claim, fail_level, fail_irq;
    __u32 function, attribute, strength;
    __u32 released; /* its last release, numbered among the releases of all pins from 1; 0 for none */
};

struct rig_pwm {
    __u32 period_ns, duty_ns;
    __u8 enabled, inverted;
};

struct rig_pwm_channel {
    __u8 claimed, fail_claim, fail_changes;
};

struct rig_adc {
    __u32 value, running, setting, settings[5], reads;
};

/* In the order of rig::Soc::Op. */
enum rig_op {
    RIG_OP_PINMUX,
    RIG_OP_PIN_DRIVE,
    RIG_OP_GET_BANK,
    RIG_OP_UPDATE_BANK,
    RIG_OP_ADC_START,
    RIG_OP_ADC_READ,
    RIG_OP_ADC_STOP,
    RIG_OP_WATCHDOG_SET_TIMEOUT,
    RIG_OP_WATCHDOG_ENABLE,
    RIG_OP_WATCHDOG_DISABLE,
    RIG_OP_WATCHDOG_FEED,
    RIG_OP_WATCHDOG_REMAINING,
    RIG_OP_FIRST_ATTR,
    RIG_OP_CPU_REVISION = RIG_OP_FIRST_ATTR + RIG_ATTR_KINDS,
    RIG_OP_CPU_ID,
    RIG_OP_INTERRUPT_REQUEST, /* not one of vem.ko's: the request of a pin's interrupt */
    RIG_OPS
};

enum rig_event_kind {
    RIG_EVENT_PIN,
    RIG_EVENT_PWM,
    RIG_EVENT_I2C,
    RIG_EVENT_SPI,
    RIG_EVENT_SPI_DESELECT,
    RIG_EVENT_CALL,
    RIG_EVENT_WATCHDOG_FED,
    RIG_EVENT_WATCHDOG_EXPIRED,
};

struct rig_event {
    __u64 time_ns;
    __u32 kind;
    __u32 number; /* the pin, the PWM channel, or the ticket of a transfer */
    union {
        struct {
            __u8 level, is_output, more_follow;
        } pin;
        struct rig_pwm pwm;
        struct {
            __u32 args[4];
            char name[RIG_NAME_SIZE];
        } call;
    };
};

/* An I2C message or an SPI transfer. Their bytes lie end to end in `data`, where the answer replaces them. */
struct rig_part {
    __u32 length;
    __u16 address;
    __u8 is_read, ignore_nak; /* I2C */
    __u32 hertz;
    __u8 bits_per_word, deselect; /* SPI */
};

/* One at a time, for all buses. */
struct rig_transfer {
    __u32 bus, chip_select, mode, count;
    struct rig_part parts[RIG_PARTS];
    __s32 result;
    __u32 delay_us;
    __u32 injected; /* the result is the failure that the fixture was asked for, not a model's */
};

/* All of this is zero when a test begins. */
struct rig_state {
    __u32 pins_watched; /* pin and PWM changes wake the fixture at once */
    __u32 lost_events, unanswered_transfers;
    __u32 pin_releases; /* so far */
    struct rig_pin pins[RIG_PINS];
    struct rig_pwm_channel pwms[RIG_PWMS];
    struct rig_adc adcs[RIG_ADCS];
    __u32 failures_left[RIG_OPS];
    __u32 operations, failing_operation; /* of all kinds so far, and the number of the one that fails (0 for none) */
    __u32 trace_calls;                   /* each transfer and operation logs its callers, with fault injection */
    __u32 watchdog_running, watchdog_timeout_ms;
    __u8 attributes[RIG_ATTR_KINDS][64];
    __u32 cpu_revision;
    __u8 cpu_id[256];
    struct {
        char name[RIG_NAME_SIZE];
        __s32 value;
    } results[RIG_RESULTS];
    char callback_names[RIG_CALLBACKS][RIG_NAME_SIZE];
};

struct rig_shared {
    __u32 head; /* the kernel's: events written */
    __u32 tail; /* the fixture's: events dealt with */
    __u32 reserved_base, reserved_size, reserved_address;
    __u32 callbacks[RIG_CALLBACKS];
    struct rig_state state;
    struct rig_transfer transfer;
    struct rig_event events[RIG_EVENTS];
    __u8 data[RIG_DATA_SIZE];
};

struct rig_drive {
    __u64 time_ns; /* out */
    __u32 pin, level;
};

struct rig_memory {
    __u32 kernel, user, length;
};

struct rig_call {
    __u64 result; /* out */
    __u32 function, args[RIG_CALL_ARGS];
};

#define RIG_RESET _IO('r', 0)
#define RIG_WAIT _IO('r', 1)   /* until there is an event that cannot wait */
#define RIG_ANSWER _IO('r', 2) /* the argument is the transfer's ticket */
#define RIG_DRIVE _IOWR('r', 3, struct rig_drive)
#define RIG_ALLOC _IOWR('r', 4, struct rig_memory) /* a kernel copy of user memory */
#define RIG_FREE _IO('r', 5)
#define RIG_PEEK _IOW('r', 6, struct rig_memory)
#define RIG_POKE _IOW('r', 7, struct rig_memory)
#define RIG_CALL _IOWR('r', 8, struct rig_call)
#define RIG_SETTLE _IO('r', 9) /* until the RCU callbacks queued so far have run */

#endif
