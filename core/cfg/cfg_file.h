// Has the configuration-file service read a file.
#pragma once

#include <yatrun.h>

#include "lib/log.h"
#include "lib/types.h"

namespace zel {

// 0 when the file was read and the parser, which is given `user`, returned 0. Otherwise -1.
inline int loadCfgFile(u32 type, const char *path, YATRUN_AnalyseCb parser, const YATRUN_User &user, Site site = {})
{
    const YATRUN_Registration registration{.type = type};
    if (YATRUN_registerAnalyseCb(&registration, parser) != 0) {
        ZEL_ERROR_AT(site, "YATRUN_registerAnalyseCb %d failed!", type);
        return -1;
    }
    const YATRUN_Request request{.type = type, .source = YATRUN_FROM_PATH, .path = path};
    return YATRUN_get(&request, &user);
}

// For a parser: the context of its user record. Null, and logged, when the service left out that or the file's bytes.
template <class Context>
Context *parserContext(const YATRUN_Buffer *buffer, const YATRUN_User *user, Site site = {})
{
    if (!buffer || !buffer->data) {
        ZEL_ERROR_AT(site, "pCbParams err! pCbParams = %p", buffer);
        return nullptr;
    }
    if (!user || !user->context) {
        ZEL_ERROR_AT(site, "pInfo err! pInfo = %p", user);
        return nullptr;
    }
    return static_cast<Context *>(user->context);
}

}  // namespace zel
