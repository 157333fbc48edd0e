/* Entry and exit of joq.ko. */
#include <linux/module.h>

#include "internal.h"

static int __init joqInit(void)
{
    int error;

    joqWaitInit();
    error = joqDeviceInit();
    if (error)
        return error;
    error = joqProcInit();
    if (error)
        joqDeviceExit();
    return error;
}
module_init(joqInit);

static void __exit joqExit(void)
{
    joqProcExit();
    joqDeviceExit();
}
module_exit(joqExit);

MODULE_DESCRIPTION("Operating-system layer");
MODULE_LICENSE("Dual BSD/GPL");
