/* /dev/zelMcu and the MCU_ functions: the board's auxiliary microcontrollers. */
#ifndef ZEL_MCU_H
#define ZEL_MCU_H

#include <vem_records.h>
#include <zel/card_info.h>
#include <zel/serial_line.h>
#include <zel/temp_value.h>

/* ---- Commands. "By type" picks the microcontroller by the request's type and index; most others are routed. ---- */

#define ZEL_MCU_WRITE_LCD ZEL_IOCTL('M', 0)           /* McuLcdRecord, in */
#define ZEL_MCU_SET_TIME ZEL_IOCTL('M', 1)            /* McuTimeRecord, in */
#define ZEL_MCU_SET_HEATER ZEL_IOCTL('M', 2)          /* uint32_t, in: 0 is off */
#define ZEL_MCU_GET_STATUS ZEL_IOCTL('M', 3)          /* McuStatus, out */
#define ZEL_MCU_GET_KEY ZEL_IOCTL('M', 4)             /* McuKeyRecord, out */
#define ZEL_MCU_RAW_READ ZEL_IOCTL('M', 5)            /* McuIoctlRequest, by type */
#define ZEL_MCU_RAW_WRITE ZEL_IOCTL('M', 6)           /* McuIoctlRequest, by type */
#define ZEL_MCU_UPGRADE_START ZEL_IOCTL('M', 7)       /* McuIoctlRequest, by type; len is the image's size or target */
#define ZEL_MCU_UPGRADE_END ZEL_IOCTL('M', 8)         /* McuIoctlRequest, by type */
#define ZEL_MCU_SHUTDOWN ZEL_IOCTL('M', 9)            /* no argument */
#define ZEL_MCU_UART_CFG ZEL_IOCTL('M', 10)           /* McuIoctlRequest; addr is the port */
#define ZEL_MCU_UART_SEND ZEL_IOCTL('M', 11)          /* McuIoctlRequest; addr is the port */
#define ZEL_MCU_UART_GET ZEL_IOCTL('M', 12)           /* McuIoctlRequest; addr is the port */
#define ZEL_MCU_CAN_SEND ZEL_IOCTL('M', 13)           /* McuIoctlRequest */
#define ZEL_MCU_CAN_GET ZEL_IOCTL('M', 14)            /* McuIoctlRequest */
#define ZEL_MCU_GET_RESET_REQUEST ZEL_IOCTL('M', 15)  /* McuIoctlRequest; gets one byte */
#define ZEL_MCU_GET_CAPS ZEL_IOCTL('M', 16)           /* McuCapsInfo, out */
#define ZEL_MCU_RESET ZEL_IOCTL('M', 17)              /* McuIoctlRequest; the first of its type */
#define ZEL_MCU_GET_VERSION ZEL_IOCTL('M', 18)        /* McuVersionRecord, in and out */
#define ZEL_MCU_READ_VALUE ZEL_IOCTL('M', 19)         /* uint32_t, out */
#define ZEL_MCU_GET_ANALOG ZEL_IOCTL('M', 20)         /* McuAnalogRecord, in and out */
#define ZEL_MCU_GET_POWER_STATE ZEL_IOCTL('M', 21)    /* McuPowerRecord, in and out */
#define ZEL_MCU_SWITCH_POWER ZEL_IOCTL('M', 22)       /* McuPowerRecord, in */
#define ZEL_MCU_ACK_ADAPTER ZEL_IOCTL('M', 23)        /* no argument */
#define ZEL_MCU_INIT_SPI_CONFIG ZEL_IOCTL('M', 24)    /* McuIoctlRequest; the first of its type */
#define ZEL_MCU_GET_SHUTDOWN_FLAG ZEL_IOCTL('M', 25)  /* McuShutdownRecord, out */
#define ZEL_MCU_WRITE_RFID ZEL_IOCTL('M', 26)         /* McuIoctlRequest; the first of its type; gets the reply */
#define ZEL_MCU_GET_SWITCH_LINKS ZEL_IOCTL('M', 27)   /* McuSwitchLinks, out */
#define ZEL_MCU_PUT_CARD_NUMBER ZEL_IOCTL('M', 28)    /* McuIoctlRequest; the data's first word gets the outcome */
#define ZEL_MCU_READ_PASSWORD ZEL_IOCTL('M', 29)      /* McuIoctlRequest */
#define ZEL_MCU_SET_WIEGAND_CONFIG ZEL_IOCTL('M', 30) /* McuIoctlRequest */
#define ZEL_MCU_READ_WIEGAND_CARD ZEL_IOCTL('M', 31)  /* RfcardCardInfo, out; never routed */
#define ZEL_MCU_SET_CARD_STATUS ZEL_IOCTL('M', 32)    /* uint32_t, in; the last that can be routed */
#define ZEL_MCU_CLOSE_RECV_THREAD ZEL_IOCTL('M', 33)  /* no argument */
#define ZEL_MCU_READ_MODULE ZEL_IOCTL('M', 34)        /* McuModuleRecord, out */
#define ZEL_MCU_UPDATE_MODULES ZEL_IOCTL('M', 35)     /* uint32_t, out: their number */
#define ZEL_MCU_UPGRADE_WIRELESS ZEL_IOCTL('M', 36)   /* McuIoctlRequest, by type */
#define ZEL_MCU_COMEXT_CLEAR_FIFO ZEL_IOCTL('M', 37)  /* uint32_t, in: the port */

#define ZEL_MCU_MAX_COUNT 16u      /* microcontrollers on a board */
#define ZEL_MCU_MAX_TRANSFER 4096u /* the data of one request */
#define ZEL_MCU_EVENT_SIZE 128u    /* the most that read() and write() move */

/* On the RZ line a raw read is a radar block. */
#define ZEL_MCU_RADAR_ADDRESS 10u
#define ZEL_MCU_RADAR_MAX_READ 6160u

typedef struct {
    uint32_t type;
    uint32_t addr;
    uint32_t len; /* a command that gets data stores how much */
    ZelUserAddress buf;
    uint32_t index; /* among those of the type, from 0 */
    uint32_t reserved[3];
} McuIoctlRequest;
ASSERT_SIZE(McuIoctlRequest, 32);

/* The generic microcontroller gives its two state bytes as the first two words. */
typedef struct {
    uint32_t sufficient;
    uint32_t level;
    uint32_t powerLink;
    uint32_t reserved[33];
} McuBatteryInfo;
ASSERT_SIZE(McuBatteryInfo, 144);

typedef struct {
    TempValue temperature;
    McuBatteryInfo battery;
} McuStatus;
ASSERT_SIZE(McuStatus, 160);

typedef struct {
    uint32_t code; /* the generic microcontroller is asked for this key; the others report it */
    uint32_t state;
} McuKeyInfo;

typedef struct {
    McuKeyInfo key;
    uint32_t reserved[30];
} McuKeyRecord;
ASSERT_SIZE(McuKeyRecord, 128);

typedef struct {
    uint32_t maxTransfer;
    uint8_t types[ZEL_MCU_MAX_COUNT]; /* closed by ZEL_MCU_TYPE_END when there are fewer */
    uint8_t details[44];
} McuCapsInfo;
ASSERT_SIZE(McuCapsInfo, 64);

/* The version is written over the start of the request, in as many bytes as the microcontroller has. */
typedef union {
    struct {
        uint32_t type;
        uint32_t index;
    } request; /* read only on a board with several microcontrollers */
    uint8_t version[32];
} McuVersionRecord;
ASSERT_SIZE(McuVersionRecord, 32);

typedef struct {
    uint32_t flag;
    uint32_t reserved[3];
} McuShutdownRecord;
ASSERT_SIZE(McuShutdownRecord, 16);

typedef struct {
    uint32_t ports; /* a bit for each port that the board has */
    uint32_t links; /* and for each of those that is up */
} McuSwitchLinks;
ASSERT_SIZE(McuSwitchLinks, 8);

/* What these hold is between the application and the microcontroller's firmware. */
typedef struct {
    uint8_t bytes[32];
} McuLcdRecord;

typedef struct {
    uint8_t bytes[28];
} McuTimeRecord;

typedef struct {
    uint8_t bytes[20];
} McuAnalogRecord;

typedef struct {
    uint8_t bytes[32];
} McuPowerRecord;

typedef struct {
    uint8_t bytes[76];
} McuModuleRecord;

/* ---- The record of ZEL_MODULE_MCU: up to ZEL_MCU_MAX_COUNT descriptors ---- */

#define ZEL_MCU_TYPE_END 7u          /* any other type is the name by which requests ask for the microcontroller */
#define ZEL_MCU_TYPE_TW88XX_ALARM 4u /* a TW88xx of this type has alarms and locks, and of any other a display */

enum {
    ZEL_MCU_INTERFACE_SPI = 0,
    ZEL_MCU_INTERFACE_UART = 1,
    ZEL_MCU_INTERFACE_I2C = 2,
    ZEL_MCU_INTERFACE_RFID = 7, /* an RFID module on SPI */
};

enum { ZEL_MCU_I2C_GENERIC, ZEL_MCU_I2C_TW8825, ZEL_MCU_I2C_TW8836, ZEL_MCU_I2C_ALARM_EXTENSION };

typedef struct {
    VEM_I2cDevParams device;
    uint32_t interruptGpio; /* of a TW88xx */
    uint32_t subtype;
} McuI2cCfg;
ASSERT_SIZE(McuI2cCfg, 20);

/* Any other mode makes the transceiver's pin an output that stays low. */
enum { ZEL_MCU_TRANSCEIVER_NONE, ZEL_MCU_TRANSCEIVER_RS485 };

#define ZEL_MCU_WIRELESS 1u

typedef struct {
    ZelSerialLine line;
    uint32_t muxPinA; /* each pin may be VEM_GPIO_NONE */
    uint32_t muxPinB;
    uint16_t transceiverMode;
    uint16_t transceiverPin;
    uint16_t muxValueA;
    uint16_t muxValueB;
    uint32_t wireless; /* ZEL_MCU_WIRELESS: the port leads to the wireless microcontroller */
} McuUartCfg;
ASSERT_SIZE(McuUartCfg, 40);

typedef struct {
    uint32_t busId;
    uint32_t cs;
    uint32_t bitLen;
    uint32_t freq;
    uint32_t mode;
    VEM_PinCfg csPinCfg;
    uint32_t option; /* the last word for the SPI device */
    uint16_t dataReadyGpio;
    uint8_t reserved[90];
} McuSpiCfg;
ASSERT_SIZE(McuSpiCfg, 128);

#define ZEL_MCU_MAX_SWITCH_PORTS 5u
#define ZEL_MCU_MAX_SWITCH_PORT_ID 5u
#define ZEL_MCU_MAX_LINK_BITS 5u

/* A port of the Ethernet switch is up when one of its bits is set in the microcontroller's link state. */
typedef struct {
    uint32_t portId;
    uint32_t portNum; /* of the link bits in use */
    uint32_t linkBits[ZEL_MCU_MAX_LINK_BITS];
    uint32_t reserved[32];
} McuSwitchPort;
ASSERT_SIZE(McuSwitchPort, 156);

/* The function numbers of the routing mask. Below these, each command has its own number. */
enum { ZEL_MCU_ROUTE_READ_CARD = 33, ZEL_MCU_ROUTE_LED = 34, ZEL_MCU_ROUTE_KEY = 50 };

typedef struct {
    uint32_t type;
    uint32_t interface;
    union {
        McuI2cCfg i2c;
        McuUartCfg uart;
        McuSpiCfg spi; /* of an RFID module too */
    };
    uint32_t reserved0[10];
    uint32_t switchPortsNum; /* only the first descriptor's ports count */
    McuSwitchPort switchPorts[ZEL_MCU_MAX_SWITCH_PORTS];
    uint32_t reserved1;
    uint32_t powerGpio;   /* power or reset of an access-control microcontroller or an RFID module */
    uint32_t powerLevel;  /* while it runs */
    uint32_t powerEnable; /* not 0: the access-control SPI link drives the pin */
    uint32_t reserved2[3];
    uint32_t routeEnable;  /* not 0: the mask counts */
    uint32_t routeMask[7]; /* the functions that go to this microcontroller in place of the first */
    uint32_t fifoSize;     /* of each serial extension port of the access-control SPI link; 0 is 2048 */
    uint32_t reserved3[23];
} McuInterfaceCfg;
ASSERT_SIZE(McuInterfaceCfg, 1116);
ASSERT_OFFSET(McuInterfaceCfg, i2c.subtype, 24);
ASSERT_OFFSET(McuInterfaceCfg, uart.transceiverMode, 36);
ASSERT_OFFSET(McuInterfaceCfg, uart.wireless, 44);
ASSERT_OFFSET(McuInterfaceCfg, spi.dataReadyGpio, 44);
ASSERT_OFFSET(McuInterfaceCfg, switchPortsNum, 176);
ASSERT_OFFSET(McuInterfaceCfg, powerGpio, 964);
ASSERT_OFFSET(McuInterfaceCfg, routeEnable, 988);
ASSERT_OFFSET(McuInterfaceCfg, fifoSize, 1020);

/*
 * ---- Exported to other kernel modules under the GPL ----
 * They sleep. Each gives the result of the link's operation, and -1 for a null pointer, for a microcontroller that
 * lacks the operation, and while the class is not running. Unless its line says otherwise, it asks the first one.
 */

#define ZEL_MCU_ALARM_SIZE 4u /* the alarm bits, least significant byte first */

C_DECLS_BEGIN

int MCU_readTemp(TempValue *value);
int MCU_wdtStart(uint32_t argument);
int MCU_wdtStop(void);
int MCU_wdtFeed(void);
int MCU_wdtGetRemainTime(uint32_t argument);
int MCU_getSdPortStatus(uint32_t port, uint32_t *state);
int MCU_getAdcVavlue(uint32_t *value);
int MCU_shutdown(void);
int MCU_powerCtrl(uint32_t pin, uint32_t level); /* does not queue behind the device's commands */
int MCU_openDoor(uint32_t door, uint32_t open);
int MCU_extPower(uint32_t unused, uint32_t value);

int MCU_getAlarm(uint8_t *bits); /* 0 when it got any; zero them first, since some links fill only one byte */
int MCU_setAlarm(const uint8_t *bits);
int MCU_setAlarmPirThr(const uint8_t *record); /* the thresholds are bytes 4 and 5 */

/* Routed. */
int MCU_getKey(McuKeyInfo *key);
int MCU_readCard(RfcardCardInfo *card);               /* the number's length */
int MCU_ledSet(const void *ledEntry, uint32_t state); /* an entry of the LED module's record */
int ZEL_MCUSetBL(uint16_t led, uint32_t state);       /* 0 or -1 */

/* By type and index. */
int MCU_FingerWrite(uint32_t type, uint32_t index, uint8_t *bytes, uint32_t length); /* may overwrite the bytes */
int MCU_FingerRead(uint32_t type, uint32_t index, uint8_t *bytes, uint32_t length);
int MCU_LcdWrite(uint32_t type, uint32_t index, const uint8_t *bytes, uint32_t length);

/* The one LED of a TW8836, so `led` is ignored. 0 once it has acknowledged, which may take 8 s. The two are alike. */
int TW8836_setled(uint32_t led, uint32_t on);
int ZEL_tw8836Setled(uint32_t led, uint32_t on);

C_DECLS_END

#endif
