/* The records that describe the front panel, the hardware-version straps and the pins that go by their purpose. */
#ifndef ZEL_BOARD_INFO_H
#define ZEL_BOARD_INFO_H

#include <vem_records.h>
#include <zel/types.h>

#define ZEL_FACE_BOARD_COUNTS_FROM_HWID 0u

/* The record of ZEL_MODULE_FACE_BOARD. Its other bytes are carried for applications. */
typedef struct ZEL_FaceBoardCfg {
    uint32_t mode; /* all but ZEL_FACE_BOARD_COUNTS_FROM_HWID: the two alarm counts hold as they stand */
    int8_t alarmInCnt;
    int8_t alarmOutCnt;
    uint8_t other0[9];
    int8_t lastAlarmInReserved; /* not 0, and neither is the mode: the last alarm input is not polled */
    uint8_t other1[5];
    int8_t ledExCnt;
    uint8_t other2[2];
    int8_t mixAlarmOutCnt;
    uint8_t other3[11];
} ZEL_FaceBoardCfg;
ASSERT_SIZE(ZEL_FaceBoardCfg, 36);
ASSERT_OFFSET(ZEL_FaceBoardCfg, lastAlarmInReserved, 15);
ASSERT_OFFSET(ZEL_FaceBoardCfg, ledExCnt, 21);
ASSERT_OFFSET(ZEL_FaceBoardCfg, mixAlarmOutCnt, 24);

/* The record of ZEL_MODULE_FACE_BOARD_EXT. */
typedef struct ZEL_FaceBoardExtCfg {
    uint8_t bytes[96];
} ZEL_FaceBoardExtCfg;

#define ZEL_HW_VER_MAX_BITS 5u

typedef struct {
    uint16_t gpio;
    uint8_t reserved[34];
} ZEL_HwVerPinCfg;

/* The record of ZEL_MODULE_HW_VER: the pins that give the version's bits, the lowest first. */
typedef struct ZEL_HwVerCfg {
    uint16_t count; /* at most ZEL_HW_VER_MAX_BITS are read */
    uint16_t reserved0;
    ZEL_HwVerPinCfg pins[8];
    uint32_t reserved1[5];
} ZEL_HwVerCfg;
ASSERT_SIZE(ZEL_HwVerCfg, 312);

enum {
    ZEL_GPIO_STATE_FIRST_INPUT = 0,
    ZEL_GPIO_STATE_SWITCH_INPUT = 1,
    ZEL_GPIO_STATE_SPI_CONTROL = 2,
    ZEL_GPIO_STATE_SPEAKER_VOLUME = 3,
    ZEL_GPIO_STATE_SECOND_INPUT = 6, /* 4 and 5 are valid and have no use */
    ZEL_GPIO_STATE_TYPE_COUNT,
};

#define ZEL_GPIO_STATE_MAX_PINS 10u

/* An entry of ZEL_MODULE_GPIO_STATE. */
typedef struct ZEL_GpioStateCfg {
    uint32_t type;
    uint16_t gpio; /* VEM_GPIO_NONE ends the list */
    uint16_t activeLevel;
    uint32_t reserved[32];
} ZEL_GpioStateCfg;
ASSERT_SIZE(ZEL_GpioStateCfg, 136);

#endif
