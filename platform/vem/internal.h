/* What the files of vem.ko share. */
#ifndef VEM_INTERNAL_H
#define VEM_INTERNAL_H

#include <joq_resources.h>
#include <linux/errno.h>
#include <linux/export.h>
#include <linux/gpio.h>
#include <linux/gpio/consumer.h>
#include <linux/kernel.h>
#include <linux/list.h>
#include <vem_soc.h>

enum VemKind {
    VEM_KIND_PIN,
    VEM_KIND_MUX_PIN,
    VEM_KIND_INTERRUPT,
    VEM_KIND_I2C_BUS,
    VEM_KIND_I2C_DEVICE,
    VEM_KIND_SPI_BUS,
    VEM_KIND_SPI_DEVICE,
    VEM_KIND_PWM,
    VEM_KIND_ADC,
    VEM_KIND_TIMER,
    VEM_KIND_RTC,
    VEM_KIND_COUNT
};

extern JOQ_Resource vemResources[VEM_KIND_COUNT];

static inline void *vemAlloc(enum VemKind kind, size_t size) { return JOQ_resourceAlloc(&vemResources[kind], size); }

static inline void vemFree(enum VemKind kind, void *handle) { JOQ_resourceFree(&vemResources[kind], handle); }

/* A delete's end: 0, or the failure that joq.ko's "fail_release" asked for, with the handle freed all the same. */
static inline int vemRelease(enum VemKind kind, void *handle)
{
    return JOQ_resourceDelete(&vemResources[kind], handle);
}

/* ---- claim.c: numbered things that are merely noted as being in use ---- */

typedef struct {
    struct list_head node;
    enum VemKind kind;
    u32 number;
} VemClaim;

int vemClaimShared(enum VemKind kind, u32 number, VemClaim **claim);
int vemReleaseShared(VemClaim *claim);
int vemClaimExclusive(enum VemKind kind, u32 number);
int vemReleaseExclusive(enum VemKind kind, u32 number);
bool vemIsClaimed(enum VemKind kind, u32 number);

/*
 * Enters a claim of a pin, line, channel, bus, device or timer, after its arguments were found sound; false when it is
 * the one that is to fail, which the caller answers with -EBUSY. Only kernels with fault injection count claims.
 */
#ifdef CONFIG_FAULT_INJECTION
bool vemAdmitClaim(enum VemKind kind);
#else
static inline bool vemAdmitClaim(enum VemKind kind) { return true; }
#endif

/* ---- gpio.c ---- */

int vemGpioInit(void);
void vemGpioExit(void);

static inline u32 vemPinOf(u32 gpio) { return gpio & VEM_GPIO_PIN_MASK; }

/* Null unless the pin exists and can be used without sleeping. The number of such a pin is below ARCH_NR_GPIOS. */
struct gpio_desc *vemFindPin(u32 pin);

/* ---- soc.c ---- */

/* Never null. The table stays registered until vemSocLeave(). Any context. */
const VEM_SocOps *vemSocEnter(void);
void vemSocLeave(void);

#define VEM_SOC_CALL(operation, ...)                                                                                   \
    ({                                                                                                                 \
        const VEM_SocOps *ops_ = vemSocEnter();                                                                        \
        const int result_ = ops_->operation ? ops_->operation(__VA_ARGS__) : -EOPNOTSUPP;                              \
        vemSocLeave();                                                                                                 \
        result_;                                                                                                       \
    })

#define VEM_SOC_HAS(operation)                                                                                         \
    ({                                                                                                                 \
        const bool has_ = vemSocEnter()->operation != NULL;                                                            \
        vemSocLeave();                                                                                                 \
        has_;                                                                                                          \
    })

#endif
