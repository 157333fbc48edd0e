/* Entry and exit of joq.ko. */
#include <linux/module.h>

#include "internal.h"

static const struct {
    int (*init)(void);
    void (*exit)(void);
} kServices[] = {
    {joqDeferredInit, joqDeferredExit},
    {joqDeviceInit, joqDeviceExit},
    {joqProcInit, joqProcExit},
};

static void stopServices(size_t count)
{
    while (count--)
        kServices[count].exit();
}

static int __init joqInit(void)
{
    joqWaitInit();
    for (size_t i = 0; i < ARRAY_SIZE(kServices); i++) {
        const int error = kServices[i].init();

        if (error) {
            stopServices(i);
            return error;
        }
    }
    return 0;
}
module_init(joqInit);

static void __exit joqExit(void) { stopServices(ARRAY_SIZE(kServices)); }
module_exit(joqExit);

MODULE_DESCRIPTION("Operating-system layer");
MODULE_LICENSE("Dual BSD/GPL");
