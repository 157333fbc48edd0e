// The pins around the serial ports. The data is the UART driver's business.
#include "board/com/zel_com.h"

#include "board/bridge/zel_i2c2uart.h"
#include "core/cfg/zel_cfg.h"
#include "core/hwid/zel_hwid.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/outside_symbol.h"

namespace zel {
namespace {

constexpr u32 kReceiving = 0;
constexpr u32 kNoFunction = 0xFFFFFFFF;
constexpr int kChipWithType3 = 34;
// With these chips, port 0 is only free on a board that boots with the keyboard flag.
constexpr int kEluChipsWithoutPort0[] = {22, 23, 24, 25, 26, 32, 33, 35, 37, 45, 50, 52, 53, 67, 76, 82};
constexpr int kOmuChipWithoutPort0 = 52;

// The UART driver's hold on our hooks.
class UartDriver : Immovable {
public:
    ~UartDriver()
    {
        if (hooked_)
            register_(nullptr);
    }

    void hook(const Uart485Hooks &hooks)
    {
        hooked_ = static_cast<bool>(register_);
        if (hooked_)
            register_(&hooks);
    }

private:
    OutsideSymbol<int(const Uart485Hooks *hooks)> register_{"Uart485_register"};
    bool hooked_ = false;
};

struct PortPins {
    std::array<PinMux, 2> lines;
    Pin direction;
    Pin change;
};

// Nothing in it changes after the Init, so there is no lock.
struct Com {
    ZEL_ComPortCfg cfg{};
    std::array<PortPins, ZEL_COM_MAX_PORTS> pins;
    UartDriver uartDriver;
};
constinit ModuleState<Com> gComObj;

// The first port with this id, when it has the pin.
std::optional<ZEL_ComPort> findPort(u32 portId, u32 ZEL_ComPort::*pin)
{
    const auto com = gComObj.use();
    if (!com)
        return std::nullopt;
    const auto *port = findEntry(comPortsOf(com->cfg), [portId](const auto &port) { return port.portId == portId; });
    return port && Gpio(port->*pin).present() ? std::optional(*port) : std::nullopt;
}

int ZEL_comIs485(const u32 *portId) { return portId && findPort(*portId, &ZEL_ComPort::rs485Gpio) ? 0 : -1; }

int ZEL_comSetRS485(const Rs485Param *request)
{
    if (!request)
        return ZEL_FAIL("Input params is null !");
    const std::optional<ZEL_ComPort> port = findPort(request->portId, &ZEL_ComPort::rs485Gpio);
    if (!port)
        return ZEL_FAIL("No uart is used for Rs485.!!!");
    return Gpio(port->rs485Gpio).set(request->level) ? 0 : -1;
}

constexpr Uart485Hooks kHooks{.is485 = ZEL_comIs485, .setDirection = ZEL_comSetRS485};

int ZEL_comGet485Status(u32 portId, u32 &status)
{
    status = 0;
    const std::optional<ZEL_ComPort> port = findPort(portId, &ZEL_ComPort::changeGpio);
    if (!port)
        return ZEL_FAIL("No GPIO is used for get 485 status!!!");
    const std::optional<u32> level =
        port->changeOnExpander != 0 ? expanderLevel(port->changeGpio) : Gpio(port->changeGpio).level();
    status = level.value_or(0);
    ZEL_INFO("485  status = %s", status == 1 ? "ON" : "OFF");
    return level ? 0 : -1;
}

int ZEL_comMapInfoGet(ZEL_ComPortCfg &cfg)
{
    if (const auto com = gComObj.use()) {
        cfg = com->cfg;
    } else {
        std::ranges::fill(mutableBytesOf(cfg), 0);
        cfg.ports[0].portId = ZEL_COM_PORT_END;
    }
    return 0;
}

bool isIgnored(const ZEL_ComPort &port)
{
    return port.type > ZEL_COM_TYPE_LAST ||
           (port.type == ZEL_COM_TYPE_3 && ZEL_getHwidInfo(HwidInfo::ChipValue) != kChipWithType3);
}

bool isPort0Taken()
{
    const int chip = ZEL_getHwidInfo(HwidInfo::ChipValue);
    return ZEL_getHwidInfo(HwidInfo::Keyboard) == 0 &&
           ((productLine() == ZEL_PRDT_LINE_ELU && contains(kEluChipsWithoutPort0, chip)) ||
            (productLine() == ZEL_PRDT_LINE_OMU && chip == kOmuChipWithoutPort0));
}

// In the store itself, so that every later reader sees the port as it is.
void stripIfTaken(ZEL_ComPort &port)
{
    const bool wanted = (port.function == ZEL_COM_FUNCTION_PTZ && port.type != ZEL_COM_TYPE_2) ||
                        Gpio(port.rs485Gpio).present() || port.function == ZEL_COM_FUNCTION_4;
    if (port.portId != 0 || !wanted || !isPort0Taken())
        return;
    std::ranges::fill(port.lines, ZEL_ComLineCfg{VEM_GPIO_NONE, kNoFunction});
    port.rs485Gpio = VEM_GPIO_NONE;
    port.changeGpio = VEM_GPIO_NONE;
    port.function = ZEL_COM_FUNCTION_NONE;
    port.type = 0;
}

int ZEL_comPinInit(PinMux &mux, const ZEL_ComLineCfg &line, u16 attribute)
{
    if (!mux.claim(line.pin, line.function, attribute))
        return ZEL_FAIL("pinmuxGetPin %d  failed !!", line.pin);
    if (!mux.select(line.function, attribute))
        return ZEL_FAIL("pinmuxSetVal %d  failed !!", line.pin);
    return 0;
}

int setUpChangeLine(Pin &pin, const ZEL_ComPort &port, u32 attribute)
{
    if (port.changeOnExpander != 0 || !Gpio(port.changeGpio).present())
        return 0;
    const bool fixed = port.changeIsFixed == 1;
    if (fixed)
        ZEL_miscGetCbParams().OpSetComChange = nullptr;  // for all ports
    if (!pin.claim(Gpio(port.changeGpio), fixed ? VEM_GPIO_INPUT : VEM_GPIO_OUTPUT, attribute))
        return ZEL_FAIL("Get 485gpio %x failed !", port.changeGpio);
    if (!fixed)
        pin.set(1);
    return 0;
}

int setUpPort(PortPins &pins, const ZEL_ComPort &port, u32 attribute)
{
    ZEL_INFO("Get comPort Cfg ok changeGio=%d !", port.changeGpio);
    for (const u32 i : {1, 0}) {
        if (port.lines[i].pin != VEM_GPIO_NONE && ZEL_comPinInit(pins.lines[i], port.lines[i], attribute) != 0)
            return ZEL_FAIL("ZEL_comPinInit: %d  failed!", port.lines[i].pin);
    }
    if (const Gpio direction(port.rs485Gpio); direction.present()) {
        if (!pins.direction.claimOutput(direction, attribute))
            return ZEL_FAIL("Get 485gpio %x failed !", port.rs485Gpio);
        gComObj->uartDriver.hook(kHooks);
        direction.set(kReceiving);
    }
    return setUpChangeLine(pins.change, port, attribute);
}

int releasePort(PortPins &pins, const ZEL_ComPort &port)
{
    int result = 0;
    for (Pin *pin : {&pins.direction, &pins.change}) {
        if (!pin->release())
            result = ZEL_FAIL("Put 485gpio %x failed !", pin->word());
    }
    for (const u32 i : {0, 1}) {
        if (!pins.lines[i].release())
            result = ZEL_FAIL("pinmuxPutPin: %x failed !", port.lines[i].pin);
    }
    return result;
}

}  // namespace

extern "C" int ZEL_comSetChange(const ComChangeParam *request)
{
    if (!request)
        return ZEL_FAIL("Input params is null !");
    const std::optional<ZEL_ComPort> port = findPort(request->portId, &ZEL_ComPort::changeGpio);
    if (!port) {
        ZEL_INFO("No GPIO is used for change 485/232.!!!");
        return -1;
    }

    const bool high = (request->mode != ZEL_COM_MODE_RS485) != (port->changeInverted == 1);
    if (port->changeOnExpander != 0 ? !setExpanderPin(port->changeGpio, high) : !Gpio(port->changeGpio).set(high))
        return -1;
    ZEL_INFO("485/232 change to %s", request->mode == ZEL_COM_MODE_RS232 ? "232Port" : "485Port");
    return 0;
}

extern "C" int ZEL_getComPortCfg(ZEL_ComPortCfg *cfg)
{
    const auto *stored = cfgRecord<ZEL_ComPortCfg>(ModuleId::ComPort);
    if (!stored || !cfg) {
        ZEL_WARN("Fail to get comport configure.");
        return -1;
    }
    *cfg = *stored;
    return 0;
}

int ZEL_comInit()
{
    ZelMiscCbTable &slots = ZEL_miscGetCbParams();
    slots.OpSetRS485 = [](const Rs485Param &request) { return ZEL_comSetRS485(&request); };
    slots.OpGetComMapInfo = ZEL_comMapInfoGet;
    slots.OpSetComChange = [](const ComChangeParam &request) { return ZEL_comSetChange(&request); };
    slots.OpGet485Status = ZEL_comGet485Status;

    auto *cfg = cfgRecord<ZEL_ComPortCfg>(ModuleId::ComPort);
    if (!cfg)
        return ZEL_FAIL("Get comPort Cfg failed !");

    auto com = gComObj.start();
    const auto ports = comPortsOf(*cfg);
    for (u32 i = 0; i < ports.size(); ++i) {
        if (isIgnored(ports[i]))
            continue;
        stripIfTaken(ports[i]);
        if (setUpPort(com->pins[i], ports[i], cfg->pinAttribute) != 0)
            return -1;
    }
    com->cfg = *cfg;
    ZEL_INFO("ZEL_comInit OK!");
    return com.commit();
}

int ZEL_comExit()
{
    if (!gComObj)
        return 0;
    gComObj.close();
    int result = 0;
    for (u32 i = 0; i < ZEL_COM_MAX_PORTS; ++i)
        result |= releasePort(gComObj->pins[i], gComObj->cfg.ports[i]);
    gComObj.reset();
    return result;
}

}  // namespace zel
