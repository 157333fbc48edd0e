/* What the IR-cut and iris classes offer to other kernel modules. */
#include <linux/module.h>

#include <zel/ircut.h>
#include <zel/iris.h>

EXPORT_SYMBOL(ZEL_ircutRegister);
EXPORT_SYMBOL(ZEL_irisHallDcInit);
