/* The Wi-Fi module's power and its WPS key. Their commands are in <zel/misc.h>. */
#ifndef ZEL_WIFI_H
#define ZEL_WIFI_H

#include <zel/types.h>

enum { ZEL_WIFI_ON_PINS, ZEL_WIFI_ON_USB };

#define ZEL_WIFI_USB_BUSES 2u /* numbered from 1 */

/* The record of ZEL_MODULE_WIFI. */
typedef struct ZEL_WifiCfg {
    union {
        struct {
            uint16_t powerGpioCfg;
            uint16_t irqGpioCfg; /* these four are for applications */
            uint16_t enGpioCfg;
            uint16_t intGpio;
            uint16_t resetGpio;
        } pins;
        struct {
            uint16_t dacChip;
            uint16_t dacChannels[ZEL_WIFI_USB_BUSES];
            uint16_t polarities[ZEL_WIFI_USB_BUSES]; /* not 0: full scale is on */
        } usb;
    } on;
    uint16_t hasWps;
    uint16_t wpsGpio;
    uint16_t wpsKeyLevel; /* not 0: the pin is low while the key is pressed */
    uint8_t powerOnLevel;
    int8_t sdioHostId;
    uint16_t kind;
} ZEL_WifiCfg;
ASSERT_SIZE(ZEL_WifiCfg, 20);

#define ZEL_WIFI_MAX_PORTS 6u
#define ZEL_WIFI_CTR_SUPPORTED 0u

typedef struct ZEL_WifiPortCfg {
    uint16_t powerGpioCfg;
    uint16_t reserved0[3];
    uint16_t resetGpio;
    uint16_t reserved1[27];
    uint16_t ctrMode;
    uint16_t port;
    uint16_t reserved2[16];
} ZEL_WifiPortCfg;
ASSERT_SIZE(ZEL_WifiPortCfg, 100);
ASSERT_OFFSET(ZEL_WifiPortCfg, ctrMode, 64);

/* The record of ZEL_MODULE_WIFI_EX. It takes the place of the other, and is only logged. */
typedef struct ZEL_WifiExCfg {
    ZEL_WifiPortCfg ports[ZEL_WIFI_MAX_PORTS];
    uint32_t portCount;
    uint32_t reserved[10];
} ZEL_WifiExCfg;
ASSERT_SIZE(ZEL_WifiExCfg, 644);

C_DECLS_BEGIN

int ZEL_wifiGetCfg(ZEL_WifiCfg *cfg); /* all 0 on a board without the record */
/* Takes the power off the USB adapter's port for so long. It sleeps. */
int ZEL_wifiResetState(uint32_t milliseconds);

C_DECLS_END

#endif
