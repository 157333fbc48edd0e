/* One card, as a card reader or a microcontroller reports it. */
#ifndef ZEL_CARD_INFO_H
#define ZEL_CARD_INFO_H

#include <zel/types.h>

typedef struct RfcardCardInfo {
    uint32_t mode;
    uint32_t kind;
    uint32_t length; /* of the number */
    uint8_t number[44];
} RfcardCardInfo;
ASSERT_SIZE(RfcardCardInfo, 56);

#endif
