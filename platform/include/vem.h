/*
 * vem.ko: the SoC's pins, buses, PWM channels, timers and other peripherals.
 *
 * Unless a call says otherwise it returns 0 or a negative errno, and it may sleep. A failed create leaves the handle
 * untouched; a delete frees the handle even when it reports a failure.
 * Calls marked (SoC) need the operations of vem_soc.h and fail without them.
 */
#ifndef VEM_H
#define VEM_H

#include <vem_records.h>

C_DECLS_BEGIN

/*
 * ---- GPIO ----
 * Every call takes a GPIO word and masks its group flag. Level, direction and interrupt calls work on any valid pin,
 * claimed or not, and level calls work in any context. Only a second claim fails.
 */

enum { VEM_GPIO_OUTPUT = 0, VEM_GPIO_INPUT = 1 };
enum { VEM_TRIGGER_RISING = 4, VEM_TRIGGER_FALLING = 8, VEM_TRIGGER_BOTH = 12 };

typedef struct {
    uint32_t direction;
    uint32_t group;
    uint32_t attribute;
    uint32_t reserved;
} VEM_GpioRequest;

typedef struct {
    uint32_t drive; /* 1 to 15 */
    uint32_t reserved[11];
} VEM_GpioAttribute;

/* A pin that becomes an output keeps its present level, or takes one that was set just before. */
int VEM_gpioGetPin(uint32_t gpio, const VEM_GpioRequest *request);
int VEM_gpioPutPin(uint32_t gpio); /* of a claimed pin; keeps direction and level */
int VEM_gpioSetDirection(uint32_t gpio, uint32_t direction);
int VEM_gpioSetLevel(uint32_t gpio, uint32_t level); /* any level but 0 is high */
int VEM_gpioGetLevel(uint32_t gpio, uint32_t *level);
int VEM_gpioSetAttribute(uint32_t gpio, const VEM_GpioAttribute *attribute); /* (SoC) */

/* (SoC) The data register of the pin's bank, which is not 0 and only names it, and the pin's bit in it. */
int VEM_gpioGetDataRegAndIndex(uint32_t gpio, uintptr_t *dataRegister, uint32_t *bit);
/* (SoC, any context) register = (register | setMask) & keepMask, as one update. */
int VEM_gpioUpdateDataReg(uintptr_t dataRegister, uint32_t setMask, uint32_t keepMask);

typedef struct {
    uint32_t trigger;
    void (*handler)(uint32_t pin, uint32_t trigger, void *argument); /* in an interrupt thread: it may sleep */
    void *argument;
} VEM_GpioIntParams;

/*
 * A pin has one handler, which is called once for each edge, up to 64 edges behind. Registering makes the pin an input,
 * and it must stay one.
 */
int VEM_gpioRegInt(uint32_t gpio, const VEM_GpioIntParams *params); /* off until it is enabled */
int VEM_gpioUnregInt(uint32_t gpio);                                /* waits for the handler */
/*
 * Any context. They neither nest nor wait for the handler. An edge that comes while the interrupt is off is dropped,
 * and so are those still waiting for the handler when it is switched off or gets another trigger.
 */
int VEM_gpioEnableInt(uint32_t gpio);
int VEM_gpioDisableInt(uint32_t gpio);
int VEM_gpioChangeIntType(uint32_t gpio, uint32_t trigger);

/* ---- Pin multiplexing (SoC) ---- */

typedef struct {
    uint32_t function;
    uint16_t attribute;
} VEM_PinmuxValue;

/* Claims the pin, which fails the second time. Only VEM_pinmuxSetVal() routes it. */
int VEM_pinmuxGetPin(uint32_t pin, uint32_t function, uint32_t attribute, uint32_t reserved);
int VEM_pinmuxSetVal(uint32_t pin, const VEM_PinmuxValue *value);
int VEM_pinmuxPutPin(uint32_t pin); /* of a claimed pin */

/* ---- I2C. A device needs its bus initialised. A bus may be initialised, and an address used, more than once. ---- */

typedef struct VEM_I2cBus VEM_I2cBus;
typedef struct VEM_I2cDev VEM_I2cDev;

enum {
    VEM_I2C_WRITE = 0,
    VEM_I2C_READ = 1,
    VEM_I2C_WRITE_BEFORE_READ = 2, /* a write that the read follows in one transaction */
    VEM_I2C_WRITE_NO_ACK = 16,     /* a write whose missing acknowledge is no error */
};

#define VEM_I2C_MAX_MESSAGES 4u

typedef struct {
    uint32_t flags;
    uint32_t addressWidth; /* 8 */
    uint32_t timeoutMs;    /* a hint: the adapter's own time-out holds */
    uint8_t *buffer;
    uint32_t length; /* at most 65535 */
    uint16_t reg;    /* describes the message; the register's bytes are in a buffer and never sent from here */
    uint16_t regWidth;
} VEM_I2cMsg;

int VEM_i2cBusInit(const VEM_I2cBusParams *params, VEM_I2cBus **bus);
int VEM_i2cBusDeInit(VEM_I2cBus *bus);
int VEM_i2cDevCreate(const VEM_I2cDevParams *params, VEM_I2cDev **device);
int VEM_i2cDevDelete(VEM_I2cDev *device);
int VEM_i2cTransfer(VEM_I2cDev *device, const VEM_I2cMsg *messages, uint32_t count); /* one transaction */

/* ---- SPI. The same rules hold; several devices may share a chip select, each with its own settings. ---- */

typedef struct VEM_SpiBus VEM_SpiBus;
typedef struct VEM_SpiDev VEM_SpiDev;

#define VEM_SPI_MAX_MESSAGES 4u
#define VEM_SPI_NO_TIMEOUT 0xFFFFFFFFu

/* One buffer may be null, or both may be the same. One that is not DMA-safe is bounced. */
typedef struct {
    const void *tx;
    void *rx;
    uint32_t length; /* not 0 */
    /*
     * The chip always stays selected between the messages of a call. On the last message this keeps it selected for
     * the next call too, and the caller must keep others off the bus meanwhile.
     */
    uint32_t keepCs;
    uint32_t timeoutMs; /* a hint: the controller's own time-out holds */
} VEM_SpiMsg;

int VEM_spiBusInit(const VEM_SpiBusParams *params, VEM_SpiBus **bus);
int VEM_spiBusDeinit(VEM_SpiBus *bus);
int VEM_spiDevCreate(const VEM_SpiDevParams *params, VEM_SpiDev **device);
int VEM_spiDevDelete(VEM_SpiDev *device);
int VEM_spiTransfer(VEM_SpiDev *device, const VEM_SpiMsg *messages, uint32_t count); /* one chip-select cycle */

/* Cycles of one shape: each sends the next request and receives the next reply. Both arrays must be DMA-safe. */
typedef struct {
    const void *requests;
    uint32_t requestLength;
    void *replies;
    uint32_t replyLength;
    uint32_t count;
} VEM_SpiSeries;

/* As that many transfers would, up to the first failure, but prepared only once. */
int VEM_spiTransferSeries(VEM_SpiDev *device, const VEM_SpiSeries *series);
/* The same for one message that is cut into cycles of a length that divides its own. Its buffers must be DMA-safe. */
int VEM_spiTransferChunks(VEM_SpiDev *device, const VEM_SpiMsg *message, uint32_t chunkLength);

/* ---- PWM. Handles on one channel share its state. Frequency and duty are set in any order, also while off. ---- */

typedef struct VEM_Pwm VEM_Pwm;

#define VEM_PWM_FULL_DUTY 10000u

/* A channel starts off, at 1 kHz and duty 0, and has the active level of its first handle. */
int VEM_pwmCreate(const VEM_PwmParams *params, VEM_Pwm **pwm);
int VEM_pwmSetFreq(VEM_Pwm *pwm, uint32_t hertz); /* keeps the duty ratio; 0 is refused */
int VEM_pwmSetDutyRation(VEM_Pwm *pwm, uint32_t duty);
int VEM_pwmEnable(VEM_Pwm *pwm);
int VEM_pwmDisable(VEM_Pwm *pwm);
int VEM_pwmDelete(VEM_Pwm *pwm); /* the channel's last handle switches it off */

/* ---- ADC (SoC) ---- */

typedef struct VEM_Adc VEM_Adc;

int VEM_adcCreate(const VEM_AdcParams *params, VEM_Adc **adc);
int VEM_adcStart(VEM_Adc *adc, uint32_t setting);
int VEM_adcGetVolt(VEM_Adc *adc, uint32_t *value); /* 0 to 0xFFFFFFFF: zero to full scale */
int VEM_adcStop(VEM_Adc *adc);
int VEM_adcDelete(VEM_Adc *adc); /* stops it first */

/* ---- Hardware timers. Start and stop work in any context, the callback's included, and never wait. ---- */

typedef struct VEM_Timer VEM_Timer;
enum { VEM_TIMER_ONE_SHOT = 0, VEM_TIMER_PERIODIC = 1 };

#define VEM_TIMER_MIN_PERIOD_US 50u /* a shorter period is refused */

typedef struct {
    uint32_t mode;
    void (*callback)(void *argument); /* in hard interrupt context */
    void *argument;
} VEM_TimerParams;

/* Each handle is a timer of its own, whatever its number. */
int VEM_timerCreate(uint32_t timerId, const VEM_TimerParams *params, VEM_Timer **timer);
int VEM_timerStart(VEM_Timer *timer, const uint32_t *periodUs); /* a running timer starts anew */
int VEM_timerStop(VEM_Timer *timer);
int VEM_timerDelete(VEM_Timer *timer); /* waits for the callback */

/* ---- Watchdog (SoC, any context) ---- */

int VEM_watchdogSetTimeout(uint32_t ms);
int VEM_watchdogEnable(void);
int VEM_watchdogFeed(void);
int VEM_watchdogDisable(void);
int VEM_watchdogGetRemainingTime(uint32_t *ms);

/* ---- The SoC's clock: the kernel's rtc0 ---- */

typedef struct VEM_Rtc VEM_Rtc;

typedef struct {
    uint32_t baseYear;
    uint32_t reserved[7];
} VEM_RtcParams;

typedef struct {
    uint32_t second, minute, hour, day;
    uint32_t month; /* 1 to 12 */
    uint32_t year;  /* in full */
    uint32_t weekday;
} VEM_RtcTime;

int VEM_rtcCreate(const VEM_RtcParams *params, VEM_Rtc **rtc);
int VEM_rtcGetTime(VEM_Rtc *rtc, VEM_RtcTime *time);
int VEM_rtcSetTime(VEM_Rtc *rtc, const VEM_RtcTime *time);
int VEM_rtcDelete(VEM_Rtc *rtc);

/* ---- What the board is made of (SoC). The words mean what the SoC says; the driver only passes them on. ---- */

typedef struct {
    uint32_t words[4];
} VEM_Attr;

typedef struct {
    uint32_t words[4];
    uint8_t type; /* 1 LPDDR2, 2 DDR2, 3 LPDDR3, … 8 DDR5 */
    uint8_t details[4];
    uint8_t reserved[11];
    uint32_t moreWords[6];
} VEM_DdrAttr;
ASSERT_OFFSET(VEM_DdrAttr, moreWords, 32);

#define VEM_CPU_ID_SIZE 256u

int VEM_GetCPUAttr(VEM_Attr *attr);
int VEM_GetDDRAttr(VEM_DdrAttr *attr);
int VEM_GetFlashAttr(VEM_Attr *attr);
int VEM_GetMMCAttr(VEM_Attr *attr);
int VEM_GetAudioAttr(VEM_Attr *attr);
int VEM_GetNetAttr(VEM_Attr *attr);
/* These two are looked up by name. */
int VEM_cpuGetVers(uint32_t *revision);
int VEM_cpuGetID(uint8_t id[VEM_CPU_ID_SIZE]);

C_DECLS_END

#endif
