/* What the kernel's own modules leave behind when the tests unload them, on kernels whose exits forget something. */
#include <linux/idr.h>
#include <linux/notifier.h>
#include <linux/string.h>

#include "internal.h"

/* Called after the module's exit and before its memory is freed. No handler is left to hold a minor number then. */
static int module_going(struct notifier_block *block, unsigned long state, void *data)
{
    const struct module *module = data;
    struct ida *minors;

    if (state != MODULE_STATE_GOING || strcmp(module->name, "input_core") != 0)
        return NOTIFY_DONE;
    minors = compatFindKernelSymbol("input_core:input_ida");
    if (minors)
        ida_destroy(minors);
    return NOTIFY_DONE;
}

static struct notifier_block going = {.notifier_call = module_going};

int rig_kernel_modules_init(void) { return COMPAT_INPUT_CORE_LEAKS_ITS_MINORS ? register_module_notifier(&going) : 0; }
