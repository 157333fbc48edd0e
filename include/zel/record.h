/* /dev/zelRecord: the device's run time, its last update and the history of its MAC addresses, kept across boots. */
#ifndef ZEL_RECORD_H
#define ZEL_RECORD_H

#include <zel/bootpara.h>
#include <zel/rtc.h>

/* Each takes a RecordRequest. */
#define ZEL_RECORD_GET_RUN_TIME ZEL_IOCTL('R', 0)    /* a uint32_t of seconds to replies[0] */
#define ZEL_RECORD_MARK_UPDATE ZEL_IOCTL('R', 1)     /* now is the update time, from the next start on */
#define ZEL_RECORD_GET_UPDATE_TIME ZEL_IOCTL('R', 2) /* a uint32_t of wall-clock seconds to replies[0] */
#define ZEL_RECORD_GET_MACS ZEL_IOCTL('R', 3)        /* the Ethernet MAC to replies[0], the Wi-Fi MAC to replies[1] */
#define ZEL_RECORD_GET_MAC_HISTORY ZEL_IOCTL('R', 4) /* each interface's MacHistory to its reply */
#define ZEL_RECORD_CHANGE_MAC ZEL_IOCTL('R', 5)      /* change */
#define ZEL_RECORD_CHECK_MACS ZEL_IOCTL('R', 6)      /* change.time; only the first after a load acts */

enum { ZEL_RECORD_ETH, ZEL_RECORD_ETH1, ZEL_RECORD_WIFI, ZEL_RECORD_INTERFACE_COUNT };

#define ZEL_MAC_HISTORY_LENGTH 4u

typedef struct ZelMac {
    uint8_t bytes[ZEL_MAC_SIZE];
} ZelMac;

typedef struct MacChange {
    RtcTime time;
    uint8_t interface;
    ZelMac mac; /* the new one */
} MacChange;
ASSERT_OFFSET(MacChange, mac, 29);

typedef union RecordRequest {
    uint8_t bytes[64];
    ZelUserAddress replies[ZEL_RECORD_INTERFACE_COUNT];
    MacChange change;
} RecordRequest;
ASSERT_SIZE(RecordRequest, 64);

/* The MACs that an interface had before, each with the time at which it was replaced. */
typedef struct MacHistory {
    RtcTime times[ZEL_MAC_HISTORY_LENGTH];
    ZelMac macs[ZEL_MAC_HISTORY_LENGTH];
    uint32_t next; /* the entry that the next change overwrites */
    ZelMac current;
    uint8_t reserved[14];
} MacHistory;
ASSERT_SIZE(MacHistory, 160);
ASSERT_OFFSET(MacHistory, next, 136);

/* The data of the SRAM file. Times are in seconds. */
typedef struct RecordData {
    uint32_t runTime; /* of this boot */
    uint32_t earlierRunTime;
    uint32_t updateTime;
    uint32_t updatePending; /* 1: the next start makes pendingUpdateTime the update time */
    uint32_t pendingUpdateTime;
    ZelMac ethMac; /* these three: the first valid MAC that the interface had */
    ZelMac wifiMac;
    ZelMac eth1Mac;
    uint8_t reserved0[2];
    MacHistory history[ZEL_RECORD_INTERFACE_COUNT];
    uint8_t reserved1[32];
} RecordData;
ASSERT_SIZE(RecordData, 552);
ASSERT_OFFSET(RecordData, history, 40);

#endif
