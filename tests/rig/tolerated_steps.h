// The one list of steps whose failure the driver passes over without a word, as it should, and the one table of those
// that it logs and goes past: the failed-start sweep and the classes' start tables both go by them. Any other failure
// must leave a trace, a start that fails with an error or the driver's own line for the step that it did without.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <string_view>

namespace rig {

struct SilentStep {
    std::string_view function;  // the function of zel.ko that made the failed call, or the start that made it
    std::string_view kind;      // the kind of handle whose creation failed (Board::resources()); empty for any failure
    std::string_view why;
};

// clang-format off
inline constexpr SilentStep kSilentSteps[] = {
    {"ZEL_PartionInit", "mutex", "a mutex that cannot be made has no line; the start gives -1 and publishes nothing"},
    {"ZEL_commMapInit", "device", "the map's device is the whole class; its failure gives -1 and no line"},
    {"loadCfgFile", "", "a sensor or video file that cannot be loaded leaves its record absent, as when the board has "
                        "no such file, and the configuration goes on without it; a peripherals file that cannot be "
                        "loaded leaves the board on its compiled tables"},
    {"SwitchBus::SMI_read", "", "a failed switch access gives -1, and its caller goes on with the next register"},
    {"SwitchBus::SMI_write", "", "the same"},
    {"waitWhileBusy", "", "the same, for the switch's wait until it is no longer busy"},
    {"ZEL_SFPCheck", "", "the module's rate byte is read again, and kept at 0x30 when never read; of the "
                         "transmitter's restart only the last write gives the check its result"},
    // Pins whose claim may be refused, as another module may hold them.
    {"ZEL_wifiInit", "pin claim", "the power pin's claim is not checked; the power-on thread drives the pin all the "
                                  "same"},
    {"bridge::start", "pin claim", "the interrupt pin's claim is not checked; the interrupt works without it"},
    {"ZEL_GpioStateInit", "pin claim", "a pin that cannot be claimed is noted at information level only, and kept"},
    {"ZEL_mixAlarmInit", "pin claim", "an output that cannot be claimed is noted at information level only, and "
                                      "marked as another module's; later requests still drive it"},
};
// clang-format on

// The steps whose failure the driver logs and then goes past, as it should: the class starts all the same. Any other
// failure that a class logs must fail its start with the class's own error.
//
// A row is keyed by the step: the function of the class whose failure it is, as the failed call's stack shows it,
// never a helper that logs its own line on every failure, as a register write does. So a helper's line counts only
// where the failure went through the step that gives it. A step that chips share names the chip's start after it,
// innermost first ("step < start"), or, where no function of the chip's own is on that stack, the chip's start and
// functions that only that chip's start calls before the step (`chip`): a class's start table knows its start, and a
// traced load the calls before the failure.
//
// A row also says what the start does next. One that ends returns 0 there, and none of the places that its class
// reached later in a clean load is reached. One that goes on reaches all of them but those that depend on the failed
// step: a later place depends on it where its stack holds a function that the failure returned through on its way to
// the class's start (the rest of a chip's open, say), or one that the row skips (by function, or every later call of a
// kind, as the enabling of an interrupt that was not registered), or where it is one of the class's next calls that the
// row counts as needing the step: a start's own later lines, which its stack cannot tell apart (the proc file of a proc
// folder that could not be made).
enum class Then { GoesOn, Ends };
using enum Then;

struct LoggedStep {
    std::string_view step;  // the functions on the failed call's stack, innermost first, with " < " between them
    std::string_view line;  // a part of the line that the class logs for it
    Then then;
    std::string_view why;
    std::string_view skips = {};  // the later steps that need the failed one, by function or by kind of call ("Soc"),
                                  // with spaces between them
    std::string_view chip = {};   // functions of the one chip that the row is for, its start among them
    std::size_t next = 0;         // the class's next calls that need the failed one, made by the start's own lines
};

// clang-format off
inline constexpr LoggedStep kLoggedSteps[] = {
    // The entry and the configuration.
    {"ZEL_initBootParameter", "get boot para from file failed", Ends, "the boot parameters stay zero, and the "
                                                                             "file is read no further"},
    {"ZEL_drvInit", "JOQ_kProcCreate error", GoesOn, "without the proc root the load goes on; the classes' proc files fail"},
    {"HWID_vinCfgInit", "JOQ_memCalloc error", GoesOn, "the video-in descriptors are freed and the video-out set-up still runs"},
    {"ZEL_binSenDrvInfoInit", "alloc pSenDrvInfo failed!", GoesOn, "a sensor file that cannot be loaded leaves its record to the "
                                                            "compiled tables"},
    {"ZEL_binSenDrvExtInfoInit", "alloc pSenDrvInfo failed!", GoesOn, "the same, for the extended sensor file"},
    {"ZEL_binSenDrvInfoLoad", "ZEL_binLoadSensorInfo failed!", GoesOn, "the same, for a sensor list that cannot be held"},
    {"ZEL_UsbdevProcInit", "creat usb proc failed !", GoesOn, "the misc device starts without the USB devices' proc file"},
    {"ZEL_vencCopyOperations", "creat vencmem failed !", GoesOn, "the misc device starts without the encoder's memory "
                                                                 "device"},
    {"ZEL_vencRegisterMajor", "use dynamic major device num", GoesOn, "a usual major that is taken is logged, and any "
                                                                      "other is asked for"},
    {"ZEL_vencRegisterMajor", "creat vencmem failed !", GoesOn, "the misc device starts without the encoder's memory device"},
    {"ZEL_vencCreateClass", "creat vencmem failed !", GoesOn, "the same"},
    {"ZEL_vencCreateNode", "creat vencmem failed !", GoesOn, "the same"},
    {"ZEL_cmemInit", "Create Battary dev failed !", GoesOn, "the memory device is only logged; the start gives 0"},
    // Proc files, whose failure only the start logs.
    {"RTC_procInit", "JOQ_kProcAddFile error", GoesOn, "the clock runs without its proc file"},
    {"ZEL_heatInit", "JOQ_kProcAddFile error", GoesOn, "the heaters run without their proc file"},
    {"ZEL_SVACInit", "JOQ_kProcAddFile error", GoesOn, "the coprocessor's pins are kept without their proc file"},
    {"addFlashProcFile", "JOQ_kProcAddFile error", GoesOn, "the flash is probed and kept without its proc file"},
    {"FpgaProcFile::add", "Fpgarw proc init fail", GoesOn, "the FPGA is reached without its proc file"},
    {"ZEL_wdtInit", "JOQ_kProcAddFile error", GoesOn, "the watchdog runs without its proc file, which is only warned of"},
    {"bridge::start", "Fail to I2C2UART_procInit!", GoesOn, "the SC16IS752's channels run without the proc file, "
                                                            "where the WK2168's start fails",
     {}, "ZEL_i2c2uartInit bridge::sc16is752::I2C2UART_setTermios"},
    {"ZEL_ledExInit", "Failed to create proc entry aud", GoesOn, "the extended LEDs run without their proc file"},
    {"ZEL_gt25c64Init", "JOQ_kProcAddFile error", GoesOn, "the EEPROMs are kept without their proc file"},
    {"ZEL_beepInit", "JOQ_kProcAddFile error", GoesOn, "the buzzer runs without its proc file"},
    {"ZEL_doorInit", "JOQ_kProcAddFile error", GoesOn, "the door locks are kept without their proc file"},
    {"ZEL_volInit", "JOQ_kProcAddFile error", GoesOn, "the supply is measured without its proc file"},
    {"ZEL_keyInit", "JOQ_kProcAddFile error", GoesOn, "the keys are polled without their proc file"},
    {"ZEL_adcInit", "JOQ_kProcAddFile error", GoesOn, "the ADC runs without its proc file"},
    {"ZEL_smartIrInit", "JOQ_kProcAddFile error", GoesOn, "the IR lamps run without their proc file"},
    {"ZEL_tempInit", "JOQ_kProcCreate failed!", GoesOn, "the temperature class runs without its proc directory and "
                                                        "file", {}, {}, 1},
    {"ZEL_tempInit", "JOQ_kProcAddFile failed!", GoesOn, "the same"},
    {"ZEL_compassInit", "JOQ_kProcCreate failed!", GoesOn, "the compass runs without its proc directory and file", {},
     {}, 1},
    {"ZEL_compassInit", "JOQ_kProcAddFile failed!", GoesOn, "the same"},
    {"ZEL_ircutInit", "JOQ_kProcAddFile error", GoesOn, "the IR-cut filter runs without its proc file"},
    {"startClass", "JOQ_kProcAddFile error", GoesOn, "the iris runs without its proc file"},
    {"ZEL_tavroInit", "Fail to init I2C", GoesOn, "the step that makes the proc file, the chip's I2C device and its "
                                                  "buffers undoes only itself, and the Init goes on; without the "
                                                  "device the proc file is not added", {}, {}, 1},
    {"ZEL_tavroInit", "JOQ_kProcAddFile error", GoesOn, "the same"},
    {"ZEL_nau8822lInit", "Failed to create proc entry aud", GoesOn, "the codec device runs without its proc file"},
    {"ZEL_mcuInit", "Create MCU proc failed !", GoesOn, "the microcontroller runs without its proc file"},
    {"ZEL_fingerInit", "Create FINGER proc failed!", GoesOn, "the fingerprint module runs without its proc file"},
    {"ZEL_rfcardInit", "JOQ_kProcAddFile error", GoesOn, "the RFID reader runs without its proc file"},
    // A chip or a part that the class does without.
    {"RX8010_open", "Can't get the rtc", GoesOn, "no clock chip answered; the class starts without one"},
    {"RX8010_readRtc", "Can't get the rtc", GoesOn, "the same"},
    {"ZEL_sramCreate", "Can't get the rtc", GoesOn, "the chip's check fails without its SRAM file; the class starts without "
                                            "a chip"},
    {"SramMirror::join", "Can't get the rtc", GoesOn, "the same"},
    {"SRAM_writeFile", "Can't get the rtc", GoesOn, "the same"},
    {"openOrCreate", "Can't get the rtc", GoesOn, "the same"},
    {"AK09915C_open", "Open compass failed !", GoesOn, "a compass that cannot be opened is left out"},
    {"IST8308_open", "Open compass failed !", GoesOn, "the same"},
    {"connect", "Open temperature failed !", GoesOn, "a temperature sensor that cannot be opened is left out"},
    {"tmp75::open", "Open temperature failed !", GoesOn, "the same"},
    {"FT5X0X_init", "init Fail", GoesOn, "a touch controller that cannot be started is left out, and the next is started"},
    {"TOUCHPANEL_chipInit", "Fail to init touchpanelObj", GoesOn, "the same, for its input device"},
    {"TOUCHPANEL_chipInit", "Fail to create Touchpanel kWorkque!", GoesOn, "the same, for its work queue"},
    {"TOUCHPANEL_chipInit", "Create spinlock error !", GoesOn, "the same, for its lock"},
    {"TOUCHPANEL_chipInit", "Fail to create touchpanel ft5x0x check thread!", GoesOn, "the same, for its state check"},
    {"ZEL_inputAllocate", "Fail to init touchpanelObj", GoesOn, "the same, for its input device's allocation"},
    {"ZEL_inputRegister", "Fail to init touchpanelObj", GoesOn, "the same, for its input device's registration"},
    {"FT5X0X_enable", "enable Fail", GoesOn, "the same, for its interrupt and its mode"},
    {"KEYGPIO_open", "OpKeyOpen this KeyItem failed !", GoesOn, "a key that cannot be opened is left out"},
    {"ADC_ldrCreate", "OpCreate failed!", GoesOn, "a light sensor that cannot be created is left out"},
    {"TEMP_heatCreate", "heat OpCreate failed!", GoesOn, "a heater that cannot be created stays without its driver"},
    {"COIL_setTrigerCfg", "Fail to request irq for Gpio", GoesOn, "the coil's start sets each pin's trigger and goes on; a "
                                                         "later configuration sets it again"},
    {"SerialReader::init", "VEM_pinmuxGetPin failed !", GoesOn, "no failure of the reader's pin multiplexing stops its start"},
    {"SerialReader::init", "VEM_pinmuxSetVal !", GoesOn, "the same"},
    {"SerialReader::pulseReset", "VEM_gpioGetPin failed", GoesOn, "the FM17550's reset pulse is given even when its "
                                                                  "pin cannot be claimed"},
    {"KeyPin::open", "OpKeyOpen this KeyItem failed !", GoesOn, "a key whose pin cannot be claimed is left out"},
    {"DOORGPIO_init", "OpDoorInit err", GoesOn, "a door whose pin cannot be claimed is left out, and the walk goes on"},
    {"ZEL_fanInit", "_init failed !", GoesOn, "a fan whose pin cannot be claimed is left out, and the walk goes on; the "
                                              "start gives 0"},
    {"ZEL_wifiInit", "VEM_gpioGetPin:", GoesOn, "the Init goes on without the WPS key's pin"},
    {"claim", "VEM_gpioGetPin:", GoesOn, "a USB port's power pin that cannot be claimed is logged, and the start goes "
                                         "on"},
    {"ZEL_SWInit", "VEM_gpioGetPin", GoesOn, "the switch's pin failures are logged and its start goes on"},
    {"ZEL_SWInit", "Failed to get switch reset pin!", GoesOn, "the same, for its reset pin"},
    {"ZEL_3gPwrOnThr", "failed when do 3g init", Ends, "a modem pin that cannot be claimed ends the start-up thread; "
                                                       "the class has started"},
    {"ZEL_SWInit", "VEM_gpioRegInt failed!", GoesOn, "the switch's pin failures are logged and its start goes on; an "
                                                     "interrupt that was not registered is not enabled", "Soc"},
    {"ZEL_SWInit", "Fail to init I2C", GoesOn, "the switch starts without the SFP module's I2C devices, at either "
                                               "address, and its check of the module reads no type and sets the "
                                               "ports up for 100M", "ZEL_SFPCheck"},
    {"ZEL_SWInit", "JOQ_thrCreate ZEL_SwitchPthread failed!", GoesOn, "the switch starts without its polling thread"},
    {"MLX9064X_readI2C", "Fail to set resolution!", GoesOn, "the array stays at its resolution, and its open goes on"},
    {"MLX9064X_readI2C", "Fail to read 240a", GoesOn, "the array's identity is read again, up to five times"},
    {"MLX9064X_writeI2C", "Fail to set resolution!", GoesOn, "the same"},
    {"MLX9064X_readI2C", "Fail to set RefreshRate!", GoesOn, "the array stays at its refresh rate, and its open goes on"},
    {"MLX9064X_writeI2C", "Fail to set RefreshRate!", GoesOn, "the same"},
    // Threads and helpers that are only logged.
    {"ZEL_rebootInit", "Reboot wdt Create spinlock error !", GoesOn, "the reboot's lock and mutex are only logged"},
    {"ZEL_keyInit", "Fail to create led check thread!", Ends, "without the keys' wait object the start deletes what it "
                                                              "made and gives 0, with no key opened"},
    {"ZEL_keyInit", "Fail to JOQ_queCreate!", Ends, "the same for the keys' queue"},
    {"ZEL_keyInit", "JOQ_mutexCreate failed !", Ends, "the same for the keys' mutex"},
    {"ZEL_wifiInit", "wifi thread create failed!", GoesOn, "the Wi-Fi module is left unpowered"},
    {"ZEL_3gInit", "3g thread create failed!", Ends, "the modem is left unpowered; the start gives 0 without "
                                                           "its start-up thread"},
    {"ZEL_spiFlashInit", "spi device create error!", GoesOn, "without its device the flash is not probed; the start gives 0"},
    // Transfers that the class retries, logs or does without.
    {"SwitchBus::SMI_read", "SFP tick!", GoesOn, "a read of the fibre link's state that fails reads as no link, and "
                                                 "the switch's thread checks the module again at its next tick"},
    {"SwitchBus::SMI_write", "SFP tick!", GoesOn, "the same, for the write that selects the register"},
    {"waitWhileBusy", "SFP tick!", GoesOn, "the same"},
    {"bridge::Access::read", "read IIR reg fail !", GoesOn, "the bridge's service of that channel ends until the next interrupt"},
    {"bridge::Access::write", "clear read FIFO fail !", GoesOn, "a FIFO that cannot be cleared is logged and not reported"},
    {"bridge::Access::write", "clear write FIFO fail !", GoesOn, "the same"},
    {"QeSpiLink::MCUSPIQE_rawWrite", "GetSoftwareVer failed !", GoesOn, "the microcontroller's version stays unknown"},
    {"QeSpiLink::clockIn", "Fail to read!", GoesOn, "the data thread stores nothing and reads again"},
    {"McuI2cLink::exchange", "send cmd 47 fail", GoesOn, "the reset status of the DSP is only logged"},
    {"McuI2cLink::exchange", "mcu feed wdt err!", GoesOn, "the keep-alive counts the failure, and gives up after the fourth"},
    {"FT5X0X_statecheck", "Fail to read", GoesOn, "the touch controller's state check fails, and the class resets "
                                                  "the chip"},
    {"FT5X0X_reset", "Fail to read", GoesOn, "the reset reads the chip's mode again, up to three times"},
    {"ImuSampler::readAxes", "Fail to read", GoesOn, "the sampler drops that sample and takes the next"},
    {"nau8822l::NAU8822L_open", "Failed to configure reg", GoesOn, "a register of the codec's reset that cannot be written is "
                                                         "logged, and the table after it sets every register"},
    {"nau8822l::NAU8822L_open", "Failed to write reg", GoesOn, "a register of the codec's first table that cannot be written is "
                                                     "logged by the write alone, as the table's own line is "
                                                     "information; the fifth such failure ends the open"},
    {"nau8822l::NAU8822L_open", "fail to set MIC in chanl1", GoesOn, "the codec's open goes past an input that cannot be routed"},
    {"nau8822l::NAU8822L_setFormat", "NAU8822L_setFormat fail", GoesOn, "the codec's format and volume are only warned of"},
    {"nau8822l::NAU8822L_setInVol < ZEL_nau8822lInit", "NAU8822L_setVolume fail", GoesOn, "the same"},
    {"nau8822l::NAU8822L_setOutVol < ZEL_nau8822lInit", "NAU8822L_setVolume fail", GoesOn, "the same"},
    {"nau8822l::NAU8822L_setInVol < nau8822l::NAU8822L_startCodec", "Failed to set mic cap volume!", GoesOn, "starting playback applies "
                                                                                        "the remembered input volume, "
                                                                                        "and plays even when that "
                                                                                        "fails"},
    {"nau8822l::NAU8822L_setInVol < nau8822l::NAU8822L_startCodec", "Failed to set mic cap volume1!", GoesOn, "the same, for the second "
                                                                                         "channel's gain"},
    {"GT25_protectCtl", "Fail to VEM_spiTransfer", GoesOn, "the EEPROM's write protection is only logged"},
    {"Tw88xxMailbox::fetchReply", "VEM_i2cTransfer addr=", GoesOn, "a reply that cannot be fetched is lost, and the "
                                                                    "request that waits for it fails with its own "
                                                                    "error"},
    {"Tw88xxMailbox::fetchReply", "VEM_i2cTransfer failed, addr=", GoesOn, "the same"},
    {"Tw88xxRegisters::MCUI2C_TW8825RegWriteAndCheck", "VEM_i2cTransfer addr=", GoesOn, "a register write is checked "
                                                                                       "and tried again"},
    {"Tw88xxRegisters::MCUI2C_TW8825RegWriteAndCheck", "VEM_i2cTransfer failed, addr=", GoesOn, "the same, for the "
                                                                                               "read that checks it"},
};
// clang-format on

// The steps of a class's stop that go past a failure, as they should: the stop logs the line, goes on and gives no
// failure for it. A row without a line is a step whose failure the stop passes over without a word, and it says
// whether the stop then gives its failure. Any other failure in a stop must be logged by the class and given as its
// stop's failure, which the entry then reports for the whole unload.
struct StopStep {
    std::string_view function;  // the function of zel.ko that made the failed call
    std::string_view line;      // a part of the line that the stop logs for it; empty where it logs none
    std::string_view kind;      // without a line: the kind of handle whose release failed; empty for any failure
    bool fails;                 // without a line: the stop gives its failure all the same
    std::string_view why;
};

// clang-format off
inline constexpr StopStep kStopSteps[] = {
    // Steps that the stop logs and goes past.
    {"ZEL_compassExit", "JOQ_kProcDelFile failed!", "", false, "the compass's stop goes on past its proc file"},
    {"ZEL_tempExit", "JOQ_kProcDelFile failed!", "", false, "the temperature class's stop goes on past its proc file"},
    {"ZEL_ircutExit", "JOQ_kProcDelFile error", "", false, "the IR-cut filter's stop goes on past its proc file"},
    {"ZEL_platExit", "Fail to deinit spi Bus", "", false, "each bus that cannot be given back is logged, and the "
                                                          "platform's stop goes on with the next"},
    {"ZEL_platExit", "Fail to deinit i2c Bus", "", false, "the same"},
    {"DOORGPIO_close", "OpDoorExit err", "", false, "a door backend that does not close is warned of, and the doors' "
                                                    "stop goes on"},
    {"KeyPin::~KeyPin", "VEM_gpioGetPin:", "", false, "a key's pin that cannot be given back is logged, in the words "
                                                       "of its claim, and the keys' close goes on"},
    {"IrisDev::close", "VEM_pwmDelete failed!", "", false, "the iris's PWM close fails, and the stop closes the next"},
    {"QeSpiLink::stop", "Sync MCU failed !", "", false, "the microcontroller's link that does not close is logged; the "
                                                        "stop gives 0"},
    {"tavro::releasePins", "Put resetPin failed!", "", false, "each of the video link's pins that cannot be given back "
                                                              "is logged, and the stop goes on"},
    {"tavro::releasePins", "Put voutSwitchGpio failed!", "", false, "the same"},
    {"tavro::releasePins", "Put lightSenGpio failed!", "", false, "the same"},
    {"tavro::releasePins", "UnregInt failed!", "", false, "the same"},
    {"tavro::releasePins", "PutPin failed!", "", false, "the same"},
    {"tavro::releasePins", "Put adaptGpio failed!", "", false, "the same"},
    {"ZEL_tavroDeinit", "UnregInt failed!", "", false, "the same"},
    {"ZEL_tavroDeinit", "i2c DevDelete failed!", "", false, "the same, for the chip's I2C device"},
    {"ZEL_ledExExit", "Get gpio failed", "", false, "each of the extended LEDs' pins that cannot be given back is "
                                                   "logged, in the words of its claim, and the stop goes on"},
    {"FT5X0X_exit", "Fail to put pin", "", false, "the touch controller's exit logs its reset pin and gives 0"},
    {"ZEL_nau8822lExit", "JOQ_kCdevDelete fail", "", false, "the codec's stop goes on past its device"},
    {"bridge::stop", "JOQ_kProcDelFile error", "", false, "the bridge's stop goes on past its proc file, and gives a "
                                                         "failure only for its interrupt"},
    {"tearDown", "GpioUnregInt failed!", "", false, "each part of the FPGA's register access that cannot be given back "
                                                    "is only logged"},
    {"tearDown", "GpioPutPin failed!", "", false, "the same"},
    {"tearDown", "kWaitDelete hReadWait failed!", "", false, "the same"},
    {"tearDown", "mutexDelete Lock failed!", "", false, "the same"},
    {"FpgaProcFile::remove", "Fpgarw procDeinit failed!", "", false, "the same"},
    {"FpgaSpi::close", "Fpgarw Spi DevDelete failed!", "", false, "the same"},
    {"MPU6500_setInt", "set Int failed", "", false, "the IMU's close writes the interrupt off, logs a failure and goes "
                                                    "on"},
    {"MPU6500_setInt", "enable Int failed", "", false, "the same"},
    {"nau8822l::Port::write", "Failed to set state", "", false, "the codec's close powers it down, logs a failure and "
                                                               "goes on"},
    {"nau8822l::Port::write", "NAU8822L_codecStop fail", "", false, "the codec's stop goes on past playback and "
                                                                   "capture that cannot be stopped"},
    {"nau8822l::Port::read", "NAU8822L_codecStop fail", "", false, "the same"},
    // Steps that the stop passes over without a word, and gives its failure for.
    {"ZEL_GpioStateExit", "", "pin", true, "the kept pins are given back, and the stop gives the OR of their results"},
    {"ZEL_powerBackExit", "", "pin", true, "the stop gives the result of its pin's release"},
    {"ZEL_powerOnExit", "", "device", true, "the stop gives the OR of its device's and mutex's deletes; only its pins are logged"},
    {"ZEL_powerOnExit", "", "mutex", true, "the same"},
    {"ZEL_beepExit", "", "pin", true, "the stop gives the result of its pin's release"},
    {"ZEL_ledExit", "", "thread", true, "the stop gives the OR of its thread's and pins' releases"},
    {"ZEL_ledExit", "", "pin", true, "the same"},
    {"ZEL_mcuDeinit", "", "device", true, "the stop gives the OR of its device's and mutex's deletes"},
    {"ZEL_mcuDeinit", "", "mutex", true, "the same"},
    {"ZEL_mcuStop", "", "device", true, "the same, where the microcontroller's stop takes its deinit in"},
    {"ZEL_mcuStop", "", "mutex", true, "the same"},
    {"RfidLink::release", "", "", true, "the stop gives the OR of the results of all that the link's open made"},
    // Steps that the stop passes over without a word, and gives 0 for.
    {"ZEL_ledExit", "", "mutex", false, "its mutex's delete is not looked at"},
    {"ZEL_mcuDeinit", "", "proc_file", false, "its proc file's removal is not looked at"},
    {"ZEL_beepExit", "", "proc_file", false, "its proc file's removal and its PWM's delete are not looked at"},
    {"ZEL_beepExit", "", "pwm", false, "the same"},
    {"ZEL_beepExit", "", "mutex", false, "the same, for its mutex"},
    {"ZEL_wifiExit", "", "thread", false, "the power-on thread's delete is not looked at; only the WPS key's pin gives "
                                          "the stop a failure, with its line"},
    {"ZEL_wifiExit", "", "pin", false, "the same for the power pins, which the stop gives back with the class's "
                                       "record; the WPS key's pin logs its line"},
    {"ZEL_spfExit", "", "pin", false, "the stop gives its codec's result; its control pin's release is not looked at"},
    {"ZEL_3gExit", "", "thread", false, "the start-up thread's delete is not looked at; only the pins are logged"},
    {"ZEL_drvDeinit", "", "proc_dir", false, "the proc root is deleted after the steps whose results the unload gives"},
    {"ZEL_compassExit", "", "", false, "the stop gives 0 whatever the platform answers, but for the proc file, which is "
                                       "logged"},
    {"ZEL_ircutExit", "", "", false, "the same"},
    {"ZEL_tempExit", "", "", false, "the same"},
    {"ZEL_3gExit", "", "wait", false, "the same, but for the pins, which are logged"},
    {"ZEL_rebootExit", "", "mutex", false, "the same, but for the pins and the lock, which fail the stop with a line"},
    {"bridge::stop", "", "", false, "the same, but for the interrupt, which fails the stop with a line"},
};
// clang-format on

// The stops that delete what they hold and give 0 whatever the platform answers, so that any failure of theirs may
// pass without a word.
// clang-format off
inline constexpr std::string_view kStopsThatGiveZero[] = {
    "FT5X0X_exit", "GpioHeater::~GpioHeater", "IST8308_close", "IrLights::~IrLights", "KEYGPIO_close",
    "MCUI2C_MultAlarmClose", "MCUI2C_TW8825Close", "MCUI2C_close", "MPU6500_close", "QeSpiLink::~QeSpiLink",
    "RTC_procExit", "SnapIo::~SnapIo", "TOUCHPANEL_chipDeinit", "WDTHARDWARE_close", "ZEL_FM17550Exit",
    "ZEL_FlashExit", "ZEL_FpgaSsExit", "ZEL_MLX9064XExit", "ZEL_PartionExit", "ZEL_SVACExit", "ZEL_SWExit",
    "ZEL_adcDeinit", "ZEL_chnMapExit", "ZEL_cmemDeinit", "ZEL_coilExit", "ZEL_cpuExit", "ZEL_dacDeinit",
    "ZEL_doorExit", "ZEL_doorMcuExit", "ZEL_extendAlarmExit", "ZEL_fingerDeinit", "ZEL_fpgaExit", "ZEL_gt25c64Exit",
    "ZEL_heatDeinit", "ZEL_imuExit", "ZEL_irisExit", "ZEL_keyExit", "ZEL_keyScanGpioExit", "ZEL_lampExit",
    "ZEL_ldrDeinit", "ZEL_ledExExit", "ZEL_mcuStop", "ZEL_mcuUartExit", "ZEL_miscExit", "ZEL_nau8822lExit",
    "ZEL_pcmExit", "ZEL_radioMetryModuleExit", "ZEL_rainSensorExit", "ZEL_recordExit", "ZEL_rfcardExit", "ZEL_rtcExit",
    "ZEL_shutDownByGpioClose", "ZEL_shutDownExit", "ZEL_sil9022Deinit", "ZEL_smartIrDeinit", "ZEL_sramFileDeinit",
    "ZEL_tavroDeinit", "ZEL_touchpanelExit", "ZEL_volDeinit", "ZEL_wdtExit", "removeFlashProcFile", "unmapIfDone",
    "ZEL_sramDelete", "AK09915C_close", "ZEL_eepromExit", "FT5X0X_disable",
};
// clang-format on

// Whether a failure in a stop, where `function` made the call, may be logged by one of these lines and gone past.
template <class Lines>
bool isGonePastAtStop(std::string_view function, const Lines &lines)
{
    return std::ranges::any_of(kStopSteps, [&](const StopStep &step) {
        return step.function == function && !step.line.empty() &&
               std::ranges::any_of(
                   lines, [&step](std::string_view line) { return line.find(step.line) != std::string_view::npos; });
    });
}

// Whether a failure in a stop, where `function` made the call, may pass without a word, with this result of the stop.
// The kind is that of a handle whose release failed, or empty for a transfer or an operation.
inline bool isSilentAtStop(std::string_view function, std::string_view kind, bool stopFailed)
{
    return (!stopFailed && std::ranges::find(kStopsThatGiveZero, function) != std::end(kStopsThatGiveZero)) ||
           std::ranges::any_of(kStopSteps, [&](const StopStep &step) {
               return step.function == function && step.line.empty() && (step.kind.empty() || step.kind == kind) &&
                      step.fails == stopFailed;
           });
}

// Whether a stack, innermost first, holds the functions of a row's step in their order.
template <class Callers>
bool holdsStep(const Callers &callers, std::string_view step)
{
    auto caller = std::ranges::begin(callers);
    for (size_t from = 0; from <= step.size();) {
        const size_t to = std::min(step.find(" < ", from), step.size());
        const std::string_view function = step.substr(from, to - from);
        caller = std::ranges::find_if(caller, std::ranges::end(callers),
                                      [function](std::string_view name) { return name == function; });
        if (caller == std::ranges::end(callers))
            return false;
        ++caller;
        from = to + 3;
    }
    return true;
}

// Whether the start had called one of these functions, with spaces between them.
template <class Reached>
bool reachedAny(std::string_view functions, const Reached &reached)
{
    for (size_t from = 0; from < functions.size();) {
        const size_t to = std::min(functions.find(' ', from), functions.size());
        if (reached(functions.substr(from, to - from)))
            return true;
        from = to + 1;
    }
    return false;
}

// The row that lets a failure whose call had these callers be logged by one of these lines and gone past; null if none
// does. `reached` tells whether the start had called a function before the failure.
template <class Callers, class Lines, class Reached>
const LoggedStep *loggedAndGonePast(const Callers &callers, const Lines &lines, const Reached &reached,
                                    std::span<const LoggedStep> rows = kLoggedSteps)
{
    const auto row = std::ranges::find_if(rows, [&](const LoggedStep &step) {
        return holdsStep(callers, step.step) && (step.chip.empty() || reachedAny(step.chip, reached)) &&
               std::ranges::any_of(
                   lines, [&step](std::string_view line) { return line.find(step.line) != std::string_view::npos; });
    });
    return row == rows.end() ? nullptr : &*row;
}

// Whether a failure where `function` made the call may pass without a word. A row with a kind covers only the failed
// creation of that kind of handle; one without covers any failure there, so a caller that cannot tell the kind (the
// whole-board sweep) passes an empty one, which only such rows match.
inline bool isSilentByDesign(std::string_view function, std::string_view kind = {})
{
    return std::ranges::any_of(kSilentSteps, [&](const SilentStep &step) {
        return step.function == function && (step.kind.empty() || step.kind == kind);
    });
}

}  // namespace rig
