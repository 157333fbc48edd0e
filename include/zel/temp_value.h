/* One temperature reading, whichever sensor or microcontroller takes it. */
#ifndef ZEL_TEMP_VALUE_H
#define ZEL_TEMP_VALUE_H

#include <zel/types.h>

#define ZEL_TEMP_INVALID 65535 /* in place of the degrees of a failed reading */

typedef struct TempValue {
    int32_t degrees;  /* Celsius */
    int32_t fraction; /* in the sensor's own decimal unit */
    uint32_t portId;  /* set by the caller */
    uint32_t reserved;
} TempValue;
ASSERT_SIZE(TempValue, 16);

#endif
