/* /dev/zelFpga: the FPGA's bitstream, its registers and data port, and the lamp and sync logic of traffic cameras. */
#ifndef ZEL_FPGA_H
#define ZEL_FPGA_H

#include <vem_records.h>
#include <zel/types.h>

#define ZEL_FPGA_COMMAND(number) ZEL_IOCTL(0x99, number)

/* The argument is always an address, also for a single word. */
/* clang-format off */
#define ZEL_FPGA_READ_AD_REG              ZEL_FPGA_COMMAND(1)  /* FpgaRawRegister, in and out */
#define ZEL_FPGA_WRITE_AD_REG             ZEL_FPGA_COMMAND(2)  /* FpgaRawRegister, in */
#define ZEL_FPGA_READ_FPGA_REG            ZEL_FPGA_COMMAND(3)  /* FpgaRawRegister, in and out */
#define ZEL_FPGA_WRITE_FPGA_REG           ZEL_FPGA_COMMAND(4)  /* FpgaRawRegister, in */
#define ZEL_FPGA_SET_FLASH                ZEL_FPGA_COMMAND(5)  /* uint32_t, in */
#define ZEL_FPGA_SET_SYNC                 ZEL_FPGA_COMMAND(6)  /* uint32_t, in */
#define ZEL_FPGA_SET_PHASE                ZEL_FPGA_COMMAND(7)  /* uint32_t, in */
#define ZEL_FPGA_SET_SYNC_LAMP_TIME       ZEL_FPGA_COMMAND(8)  /* uint32_t, in */
#define ZEL_FPGA_SET_SYNC_LAMP_BEGIN      ZEL_FPGA_COMMAND(9)  /* uint32_t, in */
#define ZEL_FPGA_SET_SYNC_LAMP_MODE       ZEL_FPGA_COMMAND(10) /* uint32_t, in */
#define ZEL_FPGA_SET_REGION               ZEL_FPGA_COMMAND(11) /* FpgaRegionInfo, in */
#define ZEL_FPGA_SWITCH_REGION            ZEL_FPGA_COMMAND(12) /* FpgaRegionCtrl, in */
#define ZEL_FPGA_READ_REGISTER            ZEL_FPGA_COMMAND(14) /* FpgaRegRecord, in and out */
#define ZEL_FPGA_WRITE_REGISTER           ZEL_FPGA_COMMAND(15) /* FpgaRegRecord, in and out */
#define ZEL_FPGA_LOAD_START               ZEL_FPGA_COMMAND(16)
#define ZEL_FPGA_LOAD_END                 ZEL_FPGA_COMMAND(17)
#define ZEL_FPGA_LOAD_WRITE               ZEL_FPGA_COMMAND(18) /* FpgaLoadChunk, in; returns the bytes taken */
#define ZEL_FPGA_READ_PROGRAM             ZEL_FPGA_COMMAND(19) /* always fails */
#define ZEL_FPGA_GET_RGB_STATISTICS       ZEL_FPGA_COMMAND(20) /* FpgaRgbStatistics, in and out */
#define ZEL_FPGA_LUT_CONTROL              ZEL_FPGA_COMMAND(21) /* uint32_t, in */
#define ZEL_FPGA_LUT_WRITE                ZEL_FPGA_COMMAND(22) /* uint32_t, in */
#define ZEL_FPGA_LUT_WRITE_CHECK          ZEL_FPGA_COMMAND(23) /* uint32_t, in */
#define ZEL_FPGA_GET_LUT_STATE            ZEL_FPGA_COMMAND(24) /* uint32_t, in and out */
#define ZEL_FPGA_SET_KILL_LINE            ZEL_FPGA_COMMAND(25) /* FpgaImageParams, in */
#define ZEL_FPGA_SET_MOTOR_MODE           ZEL_FPGA_COMMAND(26) /* uint32_t, in */
#define ZEL_FPGA_MOTOR_CONTROL            ZEL_FPGA_COMMAND(27) /* uint32_t, in */
#define ZEL_FPGA_SET_PULSE_LAMP_BEGIN     ZEL_FPGA_COMMAND(28) /* uint32_t, in */
#define ZEL_FPGA_SET_PULSE_LAMP_MODE      ZEL_FPGA_COMMAND(29) /* uint32_t, in */
#define ZEL_FPGA_SET_SYNC_LAMP_POLARITY   ZEL_FPGA_COMMAND(30) /* uint32_t, in */
#define ZEL_FPGA_SET_SHORT_SHUTTER        ZEL_FPGA_COMMAND(31) /* FpgaImageParams, in */
#define ZEL_FPGA_GET_VERSION              ZEL_FPGA_COMMAND(32) /* uint32_t, in and out */
#define ZEL_FPGA_GET_MOTOR_STATUS         ZEL_FPGA_COMMAND(39) /* uint32_t, in and out */
#define ZEL_FPGA_SET_LAMP_LUMINANCE       ZEL_FPGA_COMMAND(40) /* uint32_t, in */
#define ZEL_FPGA_TRANSFER                 ZEL_FPGA_COMMAND(41) /* FpgaTransferReq, in; returns its length */
#define ZEL_FPGA_SET_MIX_FLASH_TYPE       ZEL_FPGA_COMMAND(42) /* uint32_t, in */
#define ZEL_FPGA_GET_WORK_STATE           ZEL_FPGA_COMMAND(43) /* uint32_t, in and out */
#define ZEL_FPGA_GET_STANDARD             ZEL_FPGA_COMMAND(44) /* uint32_t, in and out */
#define ZEL_FPGA_GET_EXTERN_SYNC          ZEL_FPGA_COMMAND(45) /* uint32_t, in and out */
#define ZEL_FPGA_GET_ACTIVE_PIXELS        ZEL_FPGA_COMMAND(47) /* uint32_t, in and out */
#define ZEL_FPGA_GET_PIXEL_CLOCK          ZEL_FPGA_COMMAND(48) /* uint32_t, in and out */
#define ZEL_FPGA_GET_VIDEO_CAPS           ZEL_FPGA_COMMAND(49) /* uint32_t, in and out */
#define ZEL_FPGA_GET_ALGORITHM_VERSION    ZEL_FPGA_COMMAND(51) /* uint32_t, out */
#define ZEL_FPGA_SET_MULTI_LAMP_TIME      ZEL_FPGA_COMMAND(52) /* uint32_t, in */
#define ZEL_FPGA_SET_MULTI_LAMP_BEGIN     ZEL_FPGA_COMMAND(53) /* uint32_t, in */
#define ZEL_FPGA_SET_MULTI_LAMP_MODE      ZEL_FPGA_COMMAND(54) /* uint32_t, in */
#define ZEL_FPGA_SET_MULTI_LAMP_POLARITY  ZEL_FPGA_COMMAND(55) /* uint32_t, in */
#define ZEL_FPGA_SET_SYNC_LAMP_MODES      ZEL_FPGA_COMMAND(56) /* FpgaLampSetting, in */
#define ZEL_FPGA_SET_SYNC_LAMP_BEGINS     ZEL_FPGA_COMMAND(57) /* FpgaLampSetting, in */
#define ZEL_FPGA_SET_SYNC_LAMP_TIMES      ZEL_FPGA_COMMAND(58) /* FpgaLampSetting, in */
#define ZEL_FPGA_SET_SYNC_LAMP_POLARITIES ZEL_FPGA_COMMAND(59) /* FpgaLampSetting, in */
#define ZEL_FPGA_GET_SYNC_LAMP_CAPS       ZEL_FPGA_COMMAND(60) /* uint32_t, out */
#define ZEL_FPGA_GET_PULSE_LAMP_CAPS      ZEL_FPGA_COMMAND(61) /* uint32_t, out */
#define ZEL_FPGA_SET_PULSE_LAMP_BEGINS    ZEL_FPGA_COMMAND(62) /* FpgaLampSetting, in */
#define ZEL_FPGA_SET_PULSE_LAMP_TIMES     ZEL_FPGA_COMMAND(63) /* FpgaLampSetting, in */
#define ZEL_FPGA_GET_SENSOR_ID            ZEL_FPGA_COMMAND(64) /* FpgaSensorId, out */
#define ZEL_FPGA_GET_DDR_STATE            ZEL_FPGA_COMMAND(65) /* FpgaDdrState, out */
/* clang-format on */

typedef struct {
    uint32_t address;
    uint32_t value;
    uint32_t reserved[4];
} FpgaRegRecord;
ASSERT_SIZE(FpgaRegRecord, 24);

typedef struct {
    uint32_t tag; /* no loader looks at it */
    ZelUserAddress buffer;
    uint32_t length;
    uint32_t reserved[4];
} FpgaLoadChunk;
ASSERT_SIZE(FpgaLoadChunk, 28);

enum { ZEL_FPGA_FROM_DEVICE, ZEL_FPGA_TO_DEVICE };

typedef struct {
    ZelUserAddress buffer;
    uint32_t length;
    uint32_t timeoutMs; /* for the interrupt before each chunk that is read */
    uint32_t direction;
    uint32_t reserved[16];
} FpgaTransferReq;
ASSERT_SIZE(FpgaTransferReq, 80);

#define ZEL_FPGA_LAMP_COUNT 16u

typedef struct {
    uint32_t portMask; /* a bit for each lamp that gets the value; not 0 */
    uint32_t value;
} FpgaLampSetting;
ASSERT_SIZE(FpgaLampSetting, 8);

#define ZEL_FPGA_PARAM_HALO 0u
#define ZEL_FPGA_REGION_COUNT 5u

/* A region in which halos are suppressed. */
typedef struct {
    uint32_t paramType;   /* ZEL_FPGA_PARAM_HALO */
    uint32_t index;       /* from 1 */
    uint32_t bounds[4];   /* 12 bits each */
    uint32_t coefficient; /* 16 bits */
    uint32_t reserved[3];
} FpgaRegionInfo;
ASSERT_SIZE(FpgaRegionInfo, 40);

typedef struct {
    uint32_t paramType; /* ZEL_FPGA_PARAM_HALO */
    uint32_t bit;       /* of the region in the control register */
    uint32_t reserved0;
    uint32_t enable; /* 0 switches all regions off */
    uint32_t reserved1[6];
} FpgaRegionCtrl;
ASSERT_SIZE(FpgaRegionCtrl, 40);

typedef struct {
    uint8_t id[6];
    uint8_t serial[6]; /* least significant first */
    uint8_t reserved[4];
} FpgaSensorId;
ASSERT_SIZE(FpgaSensorId, 16);

typedef struct {
    uint8_t state;
    uint8_t reserved[15];
} FpgaDdrState;
ASSERT_SIZE(FpgaDdrState, 16);

/* The requests of commands that no supported FPGA acts on. */

typedef struct {
    uint32_t words[3];
} FpgaRawRegister;

typedef struct {
    uint32_t words[17];
} FpgaRgbStatistics;

typedef struct {
    uint32_t words[10];
} FpgaImageParams;

/* ---- Configuration. Pins are GPIO words. ---- */

typedef struct {
    uint32_t busId;
    uint32_t cs;
    uint32_t bitLen;
    uint32_t freq;
    uint32_t mode;
    uint32_t irqPin; /* 0 also means none */
    VEM_PinCfg csPinCfg;
} FpgaSpiCfg;
ASSERT_SIZE(FpgaSpiCfg, 36);

typedef struct {
    uint16_t busId;
    uint16_t address;
    uint32_t mclk;
} FpgaI2cCfg;

enum { ZEL_FPGA_WRITE_BY_SPI, ZEL_FPGA_WRITE_BY_GPIO };

typedef struct {
    uint16_t nStatus;
    uint16_t confDone;
    uint16_t dclk;
    uint16_t data;
    uint16_t nConfig;
    uint16_t reset;
    uint16_t control;
    uint16_t writeMode; /* all but ZEL_FPGA_WRITE_BY_GPIO is SPI */
} FpgaPsCfg;

typedef struct {
    uint16_t auxiliary; /* held high */
    uint16_t initB;
    uint16_t programB;
    uint16_t done;
    uint32_t ownSpi; /* not 0: the bitstream goes to `spi` in place of the register access's device */
    uint32_t reserved;
    FpgaSpiCfg spi;
} FpgaSsCfg;
ASSERT_SIZE(FpgaSsCfg, 52);

enum { ZEL_FPGA_PASSIVE_SERIAL, ZEL_FPGA_ACTIVE_SERIAL, ZEL_FPGA_SLAVE_SERIAL };
enum { ZEL_FPGA_ACCESS_I2C, ZEL_FPGA_ACCESS_SPI };

/* The record of ZEL_MODULE_FPGA. */
typedef struct {
    uint32_t updateMode;
    union {
        FpgaSsCfg slaveSerial;
        FpgaPsCfg passiveSerial;
    } loader;
    uint32_t reserved0[275];
    uint32_t regAccess;
    union {
        FpgaSpiCfg spi;
        FpgaI2cCfg i2c;
    } access;
    uint32_t reserved1[87];
} ZEL_FpgaCfg;
ASSERT_SIZE(ZEL_FpgaCfg, 1544);
ASSERT_OFFSET(ZEL_FpgaCfg, regAccess, 1156);

C_DECLS_BEGIN

/* For kernel modules: the register base of the lamp and sync block, 0 if there is none. -1 off the OMU line. */
int ZEL_getFpgaCfg(uint32_t *base);

C_DECLS_END

#endif
