/* What the kernel's side of the module and the driver's entry know of each other. */
#ifndef ZEL_LINUX_ENTRY_H
#define ZEL_LINUX_ENTRY_H

#include <platform_types.h>

C_DECLS_BEGIN

int ZEL_drvInit(void);
void ZEL_drvDeinit(void);

/* The module parameters. */
bool ZEL_isCutP2p(void);
int ZEL_getBaseline(void);
int ZEL_getSdkVersion(void);
const char *ZEL_getPackLanguage(void); /* null when none was given */

/* A directory directly under /proc. It refers to nothing of this module, so it can outlive it. */
bool ZEL_createPlainProcDir(const char *name);
void ZEL_removePlainProcDir(const char *name);

C_DECLS_END

#endif
