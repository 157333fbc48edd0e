/* Symbols that other modules export, by name. */
#include <linux/module.h>

#include "internal.h"

/* Finds an exported symbol and holds its module; each get that succeeds needs one JOQ_symbolPut
   with the same name. */
void *JOQ_symbolGet(const char *name)
{
    void *address = __symbol_get(name);

    if (address)
        JOQ_resourceIncrement(&joqResources[KIND_SYMBOL]);
    return address;
}
EXPORT_SYMBOL(JOQ_symbolGet);

void JOQ_symbolPut(const char *name)
{
    __symbol_put(name);
    JOQ_resourceDecrement(&joqResources[KIND_SYMBOL]);
}
EXPORT_SYMBOL(JOQ_symbolPut);
