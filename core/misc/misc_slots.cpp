// The misc commands whose slots do not take the command's record as it is.
#include <zel/board_info.h>
#include <zel/com.h>

#include "core/misc/misc_handlers.h"

namespace zel::misc {
namespace {

const ZelMiscCbTable &slots() { return ZEL_miscGetCbParams(); }

int getGpioState(const MiscCall &call, u32 type)
{
    u32 value = 0;
    return call.ask(value, slots().OpGetGpioState, type, value);
}

}  // namespace

int reboot(const MiscCall &call)
{
    if (slots().OpSyncMcu)
        slots().OpSyncMcu();
    return call.tell(slots().OpReboot);
}

int getComPorts(const MiscCall &call)
{
    ZEL_ComPortCfg ports{};
    return call.ask(ports, slots().OpGetComMapInfo, ports);
}

int openDoor(const MiscCall &call)
{
    DoorParam request;
    return call.read(request) ? call.tell(slots().OpOpenDoor, request.door, request.open) : -1;
}

int getLanguage(const MiscCall &call)
{
    LanguageInfo language{};
    return call.ask(language, slots().OpGetLanguage, std::span(language.name));
}

int getFan(const MiscCall &call)
{
    FanCtrlParam fan;
    return call.argument().read(fan) ? call.ask(fan, slots().OpGetFanCtrlState, fan) : -1;
}

int getBridgePins(const MiscCall &call)
{
    if (!slots().OpChangeI2C2UARTState)
        return call.absent();
    u8 pins = 0;
    if (call.tell(slots().OpGetI2C2UARTState, pins) != 0)
        return -1;
    return call.reply(slots().OpChangeI2C2UARTState(pins));
}

int getPtzType(const MiscCall &call)
{
    PtzTypeInfo ptz{.type = ZEL_PTZ_TYPE_QV};
    if (slots().OpGetPtzType)
        return call.ask(ptz, slots().OpGetPtzType, ptz.type);
    call.logAbsence();
    return call.reply(ptz);
}

int getRs485Status(const MiscCall &call)
{
    u32 portId = 0;
    u32 status = 0;
    return call.read(portId) ? call.ask(status, slots().OpGet485Status, portId, status) : -1;
}

int getBootMode(const MiscCall &call)
{
    BootModeInfo boot{};
    return call.ask(boot, slots().OpGetBootmode, boot.mode);
}

int getKeyCount(const MiscCall &call)
{
    KeyCountInfo keys{};
    return call.ask(keys, slots().OpGetKeyCfg, keys.count);
}

int setLcd(const MiscCall &call)
{
    LcdParam request;
    return call.read(request) ? call.tell(slots().OpSetlcd, request.first, request.second) : -1;
}

int setAmplifier(const MiscCall &call)
{
    AmplifierParam request;
    return call.read(request) ? call.tell(slots().OpPAOper, request.enable) : -1;
}

int getHwVersion(const MiscCall &call)
{
    HwVersionInfo hardware{};
    return call.ask(hardware, slots().OpGetHwVer, hardware.version);
}

int getFirstInput(const MiscCall &call) { return getGpioState(call, ZEL_GPIO_STATE_FIRST_INPUT); }

int getSecondInput(const MiscCall &call) { return getGpioState(call, ZEL_GPIO_STATE_SECOND_INPUT); }

int getSwitchInputs(const MiscCall &call) { return getGpioState(call, ZEL_GPIO_STATE_SWITCH_INPUT); }

int setSpiControl(const MiscCall &call)
{
    u32 level = 0;
    return call.read(level) ? call.tell(slots().OpSetGpioState, ZEL_GPIO_STATE_SPI_CONTROL, level) : -1;
}

}  // namespace zel::misc
