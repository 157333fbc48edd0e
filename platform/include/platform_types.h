/* Fixed-width types and linkage for headers that kernel C, kernel C++ and applications all read. */
#ifndef PLATFORM_TYPES_H
#define PLATFORM_TYPES_H

#if defined(__KERNEL__) && !defined(__cplusplus)
#include <linux/stddef.h>
#include <linux/types.h>
#else
#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>
#endif

/* clang-format off */
#ifdef __cplusplus
#define C_DECLS_BEGIN extern "C" {
#define C_DECLS_END }
#define LAYOUT_ASSERT(condition) static_assert(condition, #condition)
#else
#define C_DECLS_BEGIN
#define C_DECLS_END
#define LAYOUT_ASSERT(condition) _Static_assert(condition, #condition)
#endif
/* clang-format on */

/* Records are stored in files and cross the user boundary, so their layout is pinned where they are declared. */
#define ASSERT_SIZE(type, size) LAYOUT_ASSERT(sizeof(type) == (size))
#define ASSERT_OFFSET(type, field, offset) LAYOUT_ASSERT(offsetof(type, field) == (offset))

#endif
