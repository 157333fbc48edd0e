// The access-control microcontroller on SPI.
//
// It cannot start a transfer, so it holds a pin low while it has bytes to send, and the data thread clocks them in.
// What comes in while the host sends belongs to the same stream. Both go into a ring, which the parser thread empties.
#pragma once

#include "lib/gpio.h"
#include "lib/thread.h"
#include "mcu/qe/qe_link.h"
#include "mcu/qe/spi_ports.h"
#include "mcu/spi/mcu_spi.h"

namespace zel {

class QeSpiLink final : public QeLink {
public:
    QeSpiLink();

    [[nodiscard]] int MCUSPIQE_open(const McuInterfaceCfg &cfg);
    [[nodiscard]] bool stop();  // false when something could not be released

    int sendCmd(PackType type, Bytes payload) override;     // skipped, with 0, during an upgrade
    int take(PackType type, MutableBytes buffer) override;  // 0 without a record, -1 for one that is too long
    int getSoftwareVer(Version &version) override;

    int MCUSPIQE_rawRead(u32 addr, MutableBytes bytes);
    int MCUSPIQE_rawWrite(u32 addr, MutableBytes bytes);
    int MCUSPIQE_upgradeStart(u32 size);
    int MCUSPIQE_upgradeEnd();
    void MCUSPIQE_setDevInfo();

    QeSpiPorts ports;
    std::atomic<bool> debug{false};  // logs what is sent and received
    bool firstAlarmRead = true;      // under the class's mutex

private:
    int MCUSPIQE_gpioIntInit(Gpio dataReady);
    int enableInterrupt();
    int powerUp(const McuInterfaceCfg &cfg);
    [[nodiscard]] bool hasData() const { return dataReady_.level() == 0U; }

    void MCUSPIQE_gpio2Isr() { dataWait_.wake(); }
    void MCUSPIQE_getDataPackThead();
    bool clockIn();
    void MCUSPIQE_writeDataToBuf(Bytes bytes);

    void MCUSPIQE_parseDataPackThead();
    u32 MCUSPIQE_readDataFmBuf(MutableBytes bytes);
    void MCUSPIQE_parseMsg(const McuDataPack &pack);
    void file(const McuDataPack &pack);
    void answerDevInfo();
    void MCU_writeErrorCode();
    bool offerDevInfo(u8 value);

    Mutex busLock_;  // holds a transfer and its bytes' way into the ring together, which keeps the stream in order
    McuSpi spi_;
    ByteFifo ring_;
    PackParser parser_;
    WaitObject dataWait_;
    WaitObject parserWait_;
    Pin power_;
    Pin dataReady_;
    PinInterrupt interrupt_;
    Thread dataThread_;
    Thread parserThread_;
};

int MCUSPIQE_getBatteryInfo(QeSpiLink &link, McuBatteryInfo &battery);
int MCUSPIQE_procWrite(QeSpiLink &link, CommandLine line);

}  // namespace zel
