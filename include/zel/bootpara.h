/* The boot parameters, as another module of the device exports them under the name "bootpara". */
#ifndef ZEL_BOOTPARA_H
#define ZEL_BOOTPARA_H

#include <zel/types.h>

#define ZEL_MAC_SIZE 6
#define ZEL_DEVICE_ID_SIZE 32
#define HWID_INFO_SIZE 256

typedef struct {
    uint8_t appauto;
    uint8_t qv_keyboard;
    uint8_t ethaddr[ZEL_MAC_SIZE];
    uint8_t eth1addr[ZEL_MAC_SIZE];
    uint8_t reserved0[12];
    char id[ZEL_DEVICE_ID_SIZE];
    uint8_t reserved1[2];
    int32_t fd;
    uint8_t reserved2[4];
    char hwid[HWID_INFO_SIZE];
    uint8_t reserved3[12];
    uint8_t wifiaddr[ZEL_MAC_SIZE];
    uint8_t reserved4[21];
    uint8_t twoeyes_devtype;
    uint8_t reserved5[24];
} ZelBootPara;
ASSERT_SIZE(ZelBootPara, 388);
ASSERT_OFFSET(ZelBootPara, id, 26);
ASSERT_OFFSET(ZelBootPara, hwid, 68);
ASSERT_OFFSET(ZelBootPara, wifiaddr, 336);
ASSERT_OFFSET(ZelBootPara, twoeyes_devtype, 363);

#endif
