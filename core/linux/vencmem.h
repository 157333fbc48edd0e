/* The steps that make /dev/vencmem: a copy of /dev/mem that maps each range twice, back to back. */
#ifndef ZEL_LINUX_VENCMEM_H
#define ZEL_LINUX_VENCMEM_H

#include <platform_types.h>

C_DECLS_BEGIN

/* In this order. Each returns a negative errno when it fails, and logs nothing. */
int ZEL_vencCopyOperations(const char *memPath);
int ZEL_vencRegisterMajor(int major); /* 0 asks for any; returns the major */
int ZEL_vencCreateClass(void);
int ZEL_vencCreateNode(int major);

/* Each undoes a step that succeeded. */
void ZEL_vencDestroyNode(int major);
void ZEL_vencDestroyClass(void);
void ZEL_vencUnregisterMajor(int major);

C_DECLS_END

#endif
