/* The crypto chip's reset pin, and where the interface language comes from. The commands are in <zel/misc.h>. */
#ifndef ZEL_CRYPT_H
#define ZEL_CRYPT_H

#include <zel/types.h>

enum { ZEL_CRYPT_CHIP, ZEL_CRYPT_LANGUAGE_PIN, ZEL_CRYPT_NONE };
enum { ZEL_LANGUAGE_SIMP_CHINESE, ZEL_LANGUAGE_ENGLISH };

/* The record of ZEL_MODULE_CRYPT. */
typedef struct ZEL_CryptCfg {
    uint16_t sclGpio; /* these two are for applications */
    uint16_t sdaGpio;
    uint8_t reserved0[6];
    uint8_t mode;
    uint8_t level; /* that lets the chip run, and that means ZEL_LANGUAGE_SIMP_CHINESE */
    uint16_t gpio;
    uint8_t language; /* of ZEL_CRYPT_NONE */
    uint8_t reserved1;
} ZEL_CryptCfg;
ASSERT_SIZE(ZEL_CryptCfg, 16);

#endif
