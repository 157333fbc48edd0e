/* /dev/zelRfcard: the contactless card reader. */
#ifndef ZEL_RFCARD_H
#define ZEL_RFCARD_H

#include <zel/card_info.h>
#include <zel/serial_line.h>

#define ZEL_RFCARD_READ ZEL_IOCTL('R', 0) /* RfcardCardInfo, out; -1 when there is no card */

#define ZEL_TIB_RFCARD_READ 0x50300018u /* the fault code of a serial reader's port */

enum { ZEL_RFCARD_MCU = 2, ZEL_RFCARD_FM17550 = 5, ZEL_RFCARD_HID = 6, ZEL_RFCARD_READER_COUNT };

#define ZEL_RFCARD_INTERFACE_SERIAL 3u /* the last that is known, and the only one of the serial readers */

/* The record of ZEL_MODULE_RFCARD. The microcontroller reader needs only readerId and takesKeyInfo. */
typedef struct {
    uint32_t readerId;
    uint32_t interface;
    uint32_t resetGpio; /* active low; each pin may be VEM_GPIO_NONE */
    ZelSerialLine line;
    uint32_t secondMuxPin;
    uint32_t firstMuxPin;
    uint16_t secondMuxValue;
    uint16_t firstMuxValue;
    uint8_t usb; /* not 0: the HID reader is on /dev/ttyUSB<n> */
    uint8_t reserved0[115];
    uint32_t takesKeyInfo; /* not 0: ZEL_MISC_SET_ICCARD_KEY reaches the reader */
    uint8_t reserved1[108];
} ZEL_RfcardCfg;
ASSERT_SIZE(ZEL_RfcardCfg, 272);
ASSERT_OFFSET(ZEL_RfcardCfg, secondMuxPin, 32);
ASSERT_OFFSET(ZEL_RfcardCfg, usb, 44);
ASSERT_OFFSET(ZEL_RfcardCfg, takesKeyInfo, 160);

#endif
