// What a link to a microcontroller offers to the class, and how it registers.
#pragma once

#include "lib/char_device.h"
#include "lib/log.h"
#include "lib/proc_file.h"
#include "mcu/class/zel_mcu.h"

namespace zel {

// A link fills what its microcontroller can do. An operation returns 0 for success unless its line says otherwise;
// "count" is a number of bytes, at most the span's size, or a negative failure. A span's size may be anything from 0.
//
// The class calls them one at a time, but for powerCtrl, pollEvent, procWrite and procRead.
struct McuOps {
    int (*open)(const McuInterfaceCfg &cfg);  // the link's own Init and Exit call these two
    int (*close)();
    int (*rawRead)(u32 addr, MutableBytes bytes);   // count
    int (*rawWrite)(u32 addr, MutableBytes bytes);  // negative for failure; a full-duplex link leaves what came back
    int (*readTemp)(TempValue &value);
    int (*wdtStart)(u32 argument);
    int (*wdtStop)();
    int (*wdtFeed)();
    int (*wdtGetRemainTime)(u32 argument);
    int (*heaterOpen)(u32 channel);
    int (*heaterClose)(u32 channel);
    int (*powerCtrl)(u32 pin, u32 level);
    int (*syncMcu)();
    int (*setMcuTime)(const McuTimeRecord &time);
    int (*writeLcd)(const McuLcdRecord &record);
    int (*upgradeStart)(u32 sizeOrTarget);
    int (*upgradeEnd)();
    int (*pollEvent)(DeviceFile file, u32 &ready);  // calls file.pollOn(), and sets ready when an event waits
    int (*getEvent)(MutableBytes event);            // of ZEL_MCU_EVENT_SIZE bytes
    int (*getBatteryInfo)(McuBatteryInfo &battery);
    int (*getKey)(McuKeyInfo &key);
    int (*getSoftwareVer)(MutableBytes version);  // not called by the class
    int (*shutdownHost)();
    int (*procWrite)(CommandLine line);  // the whole text, with the class's "-t<n>" if it has one
    int (*procRead)(ProcOutput out);
    int (*readAlarm)(MutableBytes bits);  // count, of ZEL_MCU_ALARM_SIZE bytes
    int (*writeAlarm)(Bytes bits);
    int (*uartCfg)(u8 port, Bytes settings);          // negative for failure
    int (*uartSend)(u8 port, Bytes bytes);            // negative for failure
    int (*uartGet)(u8 port, MutableBytes bytes);      // count
    int (*canSend)(Bytes bytes);                      // negative for failure
    int (*canGet)(MutableBytes bytes);                // count
    int (*readCard)(MutableBytes number, u32 &kind);  // count
    int (*updateModule)(u32 &count);
    int (*readModule)(McuModuleRecord &module);
    int (*lockOperate)(Bytes request);              // one byte: door << 1 | open
    int (*ledOperate)(Bytes request, u16 ledType);  // two bytes: LED, state
    int (*lcdUpdate)(Bytes bytes);
    int (*extPower)(Bytes request);  // one byte
    int (*resetIP)(u8 &requested);   // negative for failure
    int (*resetMcu)();
    int (*readMcuValue)(u32 &value);
    int (*getMcuVertion)(MutableBytes version);  // at least 10 bytes; a text is cut to fit, with its NUL
    int (*GetAnalog)(McuAnalogRecord &record);
    int (*GetPowerState)(McuPowerRecord &record);
    int (*CtrlPowerSwitch)(const McuPowerRecord &record);
    int (*AckRevAdapter)();
    int (*InitSpiConfig)(Bytes config);
    int (*readShutdownFlag)(u32 &flag);
    int (*getMcuCaps)(McuCapsInfo &caps);
    int (*writeRfid)(u32 addr, MutableBytes bytes);  // leaves as much of the reply as fits in the bytes
    int (*getLinkState)(u32 port, u32 &state);
    int (*getAdcValue)(u32 &value);
    int (*setWiegandConfig)(Bytes config);
    int (*readWiegandCard)(MutableBytes message);  // count
    int (*putCardNo)(Bytes request);
    int (*setCardStatus)(u32 status);
    int (*readPassword)(MutableBytes buffer, u32 &length);  // a buffer of at least ZEL_MCU_MAX_TRANSFER bytes
    int (*getFingerMsg)(MutableBytes message);              // count
    int (*setAlarmPirThr)(Bytes data, u8 channel);
    int (*closeThread)();
    int (*upgradeWireless)();
    int (*setIccardEncrpt)(u32 flag);
    int (*clearComExtFifo)(u8 port);
};

// A table stays registered when its link fails to open. So every slot but open and close holds its function as
//     .readTemp = whileOpen<gLink, LINK_readTemp>,
// which gives -1 unless that ModuleState is running.
template <auto &Link, auto Operation, class... Arguments>
int whileOpen(Arguments... arguments)
{
    const auto open = Link.use();
    return open ? Operation(arguments...) : -1;
}

// The same for a member function of that state, or for a function that takes the state first.
template <auto &Link, auto Operation, class... Arguments>
int onOpenLink(Arguments... arguments)
{
    const auto open = Link.use();
    if constexpr (std::is_member_function_pointer_v<decltype(Operation)>)
        return open ? ((*open).*Operation)(arguments...) : -1;
    else
        return open ? Operation(*open, arguments...) : -1;
}

// Copies the table to the entry of the descriptor at that position. Only from the walk, before the class's Init.
[[nodiscard]] int ZEL_mcuRegister(u32 mcuNo, u32 type, const McuOps &ops);

// ---- Steps of a link's Init. Each logs its failure in its caller's name. ----

[[nodiscard]] std::optional<McuDescriptors> mcuDescriptors(Site site = {});

// Registers the table and calls its open, if it has one. `openError` is what to log when that fails.
[[nodiscard]] int mcuStartLink(u32 mcuNo, const McuInterfaceCfg &cfg, const McuOps &ops, const char *openError,
                               Site site = {});

// The same for the first descriptor with that interface. Gives 0 when there is none.
[[nodiscard]] int mcuStartFirstLink(McuDescriptors descriptors, u32 interface, const McuOps &ops, const char *openError,
                                    Site site = {});

}  // namespace zel
