// The driver's log lines. Every macro but ZEL_RAW adds the prefix and the line end.
#pragma once

#include <joq.h>

namespace zel {

// The place that an error or warning names. A shared helper takes `Site site = {}`, which names its caller.
struct Site {
    // NOLINTNEXTLINE(google-explicit-constructor): `= {}` and a bare name must both make one
    constexpr Site(const char *function = __builtin_FUNCTION(), int line = __builtin_LINE())
        : function(function), line(line)
    {}

    const char *function;
    int line;
};

// Logs that something which must hold does not, and gives the driver's failure result.
inline int failAssertion(Site site = {})
{
    JOQ_logWrite(JOQ_LOG_ERROR, 1, "[zel] ASSERT (%s|%d)\r\n", site.function, site.line);
    return -1;
}

}  // namespace zel

// clang-format off
#define ZEL_ERROR_AT(site, format, ...) \
    JOQ_logWrite(JOQ_LOG_ERROR, 1, "[zel] ERROR  (%s|%d): " format "\n", ::zel::Site(site).function, \
                 ::zel::Site(site).line __VA_OPT__(,) __VA_ARGS__)
#define ZEL_WARN_AT(site, format, ...) \
    JOQ_logWrite(JOQ_LOG_WARNING, 8, "[zel] WARN  (%s|%d): " format "\n", ::zel::Site(site).function, \
                 ::zel::Site(site).line __VA_OPT__(,) __VA_ARGS__)

#define ZEL_ERROR(...) ZEL_ERROR_AT(__func__, __VA_ARGS__)
#define ZEL_WARN(...) ZEL_WARN_AT(__func__, __VA_ARGS__)
#define ZEL_INFO(format, ...) JOQ_logWrite(JOQ_LOG_INFO, 2, "[zel] " format "\n" __VA_OPT__(,) __VA_ARGS__)
#define ZEL_DETAIL(format, ...) JOQ_logWrite(JOQ_LOG_INFO, 5, "[zel] " format "\n" __VA_OPT__(,) __VA_ARGS__)
#define ZEL_VERBOSE(format, ...) JOQ_logWrite(JOQ_LOG_INFO, 9, "[zel] " format "\n" __VA_OPT__(,) __VA_ARGS__)
#define ZEL_RAW(...) JOQ_logWrite(JOQ_LOG_RAW, 0, __VA_ARGS__)

// These two name no place.
#define ZEL_BARE_ERROR(format, ...) JOQ_logWrite(JOQ_LOG_ERROR, 1, "[zel] ERROR  : " format "\n" __VA_OPT__(,) __VA_ARGS__)
#define ZEL_BARE_WARN(format, ...) JOQ_logWrite(JOQ_LOG_WARNING, 8, "[zel] WARN  : " format "\n" __VA_OPT__(,) __VA_ARGS__)

// Logs an error and gives the driver's failure result: `return ZEL_FAIL("Create mutex failed !");`
#define ZEL_FAIL(...) (ZEL_ERROR(__VA_ARGS__), -1)
#define ZEL_FAIL_AT(...) (ZEL_ERROR_AT(__VA_ARGS__), -1)
// clang-format on
