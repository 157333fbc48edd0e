/* The module as the kernel sees it: entry, exit and parameters. */
#include <linux/module.h>
#include <linux/proc_fs.h>

#include "core/linux/entry.h"

static int cutP2p;
module_param(cutP2p, int, 0444);
MODULE_PARM_DESC(cutP2p, "not 0: remove /proc/vunek instead of creating it");

static int sdk;
module_param(sdk, int, 0444);
MODULE_PARM_DESC(sdk, "version of the SoC's SDK");

static char *packLanguage;
module_param(packLanguage, charp, 0444);
MODULE_PARM_DESC(packLanguage, "language of the firmware package");

static int gBaseline;
module_param(gBaseline, int, 0444);
MODULE_PARM_DESC(gBaseline, "firmware baseline, logged at load");

bool ZEL_isCutP2p(void) { return cutP2p != 0; }

int ZEL_getBaseline(void) { return gBaseline; }

int ZEL_getSdkVersion(void) { return sdk; }

const char *ZEL_getPackLanguage(void) { return packLanguage; }

/*
 * No fault point: the directory outlives the driver, so only a board's first load makes it, and a point counted there
 * would shift the numbers of all the later ones.
 */
bool ZEL_createPlainProcDir(const char *name) { return proc_mkdir(name, NULL) != NULL; }

void ZEL_removePlainProcDir(const char *name) { remove_proc_entry(name, NULL); }

static int __init zel_init(void) { return ZEL_drvInit(); }
module_init(zel_init);

static void __exit zel_exit(void) { ZEL_drvDeinit(); }
module_exit(zel_exit);

MODULE_LICENSE("Dual BSD/GPL");
MODULE_DESCRIPTION("ZEL Driver");
