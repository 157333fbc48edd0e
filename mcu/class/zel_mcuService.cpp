// The MCU_ functions, by which other modules reach a microcontroller.
#include "lib/byte_order.h"
#include "mcu/class/mcu_module.h"

namespace zel {
namespace {

constexpr u32 kCardNumberSize = 12;
constexpr u32 kFirstThresholdOffset = 4;
constexpr u32 kSecondThresholdOffset = 5;

// How an entry of the LED module's record begins.
struct LedEntryHead {
    u16 number;
    u16 reserved;
    u16 type;
};

// `choose` runs only once the class is known to be running: before that the registry is still being filled.
int call(auto choose, auto slot, auto &&...arguments)
{
    const auto mcu = gMcuModule.use();
    if (!mcu)
        return -1;
    const auto operation = choose().*slot;
    const Lock lock(mcu->mutex);
    return operation ? operation(arguments...) : -1;
}

int callCurrent(auto slot, auto &&...arguments) { return call(mcuCurrent, slot, arguments...); }

int callRouted(u32 function, auto slot, auto &&...arguments)
{
    return call([=]() -> const McuOps & { return mcuRouted(function); }, slot, arguments...);
}

int callOfType(u32 type, u32 index, auto slot, auto &&...arguments)
{
    return call([=]() -> const McuOps & { return mcuOfType(type, index); }, slot, arguments...);
}

int callIfRunning(auto slot, auto &&...arguments)
{
    const auto running = gMcuModule.use();
    return running ? callCurrent(slot, arguments...) : 0;
}

int nullInput(Site site = {}) { return ZEL_FAIL_AT(site, "Input params is null !"); }

int noBytes(Site site = {}) { return ZEL_FAIL_AT(site, "Params is NULL"); }

}  // namespace

int MCU_heaterOpen(u32 channel) { return callCurrent(&McuOps::heaterOpen, channel); }

int MCU_heaterClose(u32 channel) { return callCurrent(&McuOps::heaterClose, channel); }

int MCU_syncMcu() { return callIfRunning(&McuOps::syncMcu); }

int MCU_icCardSetEncrpt(u32 flag) { return callIfRunning(&McuOps::setIccardEncrpt, flag); }

extern "C" {

int MCU_readTemp(TempValue *value) { return value ? callCurrent(&McuOps::readTemp, *value) : nullInput(); }

int MCU_wdtStart(u32 argument) { return callCurrent(&McuOps::wdtStart, argument); }

int MCU_wdtStop() { return callCurrent(&McuOps::wdtStop); }

int MCU_wdtFeed() { return callCurrent(&McuOps::wdtFeed); }

int MCU_wdtGetRemainTime(u32 argument) { return callCurrent(&McuOps::wdtGetRemainTime, argument); }

int MCU_getSdPortStatus(u32 port, u32 *state)
{
    return state ? callCurrent(&McuOps::getLinkState, port, *state) : nullInput();
}

int MCU_getAdcVavlue(u32 *value) { return value ? callCurrent(&McuOps::getAdcValue, *value) : nullInput(); }

int MCU_shutdown() { return callCurrent(&McuOps::shutdownHost); }

int MCU_powerCtrl(u32 pin, u32 level)
{
    const auto running = gMcuModule.use();
    return running && mcuCurrent().powerCtrl ? mcuCurrent().powerCtrl(pin, level) : -1;
}

int MCU_openDoor(u32 door, u32 open)
{
    const u8 request = door << 1 | (open != 0 ? 1 : 0);
    return callCurrent(&McuOps::lockOperate, bytesOf(request));
}

int MCU_extPower(u32, u32 value) { return callCurrent(&McuOps::extPower, bytesOf(byteOf(value, 0))); }

int MCU_getAlarm(u8 *bits)
{
    if (!bits)
        return nullInput();
    return callCurrent(&McuOps::readAlarm, MutableBytes(bits, ZEL_MCU_ALARM_SIZE)) >= 1 ? 0 : -1;
}

int MCU_setAlarm(const u8 *bits)
{
    return bits ? callCurrent(&McuOps::writeAlarm, Bytes(bits, ZEL_MCU_ALARM_SIZE)) : nullInput();
}

int MCU_setAlarmPirThr(const u8 *record)
{
    if (!record)
        return nullInput();
    return callCurrent(&McuOps::setAlarmPirThr, bytesOf(record[kFirstThresholdOffset]), record[kSecondThresholdOffset]);
}

int MCU_getKey(McuKeyInfo *key)
{
    return key ? callRouted(ZEL_MCU_ROUTE_KEY, &McuOps::getKey, *key) : ZEL_FAIL("pKeyParams is NULL");
}

int MCU_readCard(RfcardCardInfo *card)
{
    if (!card)
        return nullInput();
    const MutableBytes number(card->number, kCardNumberSize);
    const int length = callRouted(ZEL_MCU_ROUTE_READ_CARD, &McuOps::readCard, number, card->kind);
    if (length >= 0)
        card->length = length;
    return length;
}

int MCU_ledSet(const void *ledEntry, u32 state)
{
    if (!ledEntry)
        return nullInput();
    LedEntryHead led;
    std::memcpy(&led, ledEntry, sizeof(led));
    const std::array request{byteOf(led.number, 0), byteOf(state, 0)};
    return callRouted(ZEL_MCU_ROUTE_LED, &McuOps::ledOperate, Bytes(request), led.type);
}

int ZEL_MCUSetBL(u16 led, u32 state)
{
    const LedEntryHead entry{.number = led};
    return MCU_ledSet(&entry, state) == 0 ? 0 : ZEL_FAIL("ZEL_MCUSetBL error!");
}

int MCU_FingerWrite(u32 type, u32 index, u8 *bytes, u32 length)
{
    if (!bytes || length == 0)
        return noBytes();
    return callOfType(type, index, &McuOps::rawWrite, 0U, MutableBytes(bytes, length));
}

int MCU_FingerRead(u32 type, u32 index, u8 *bytes, u32 length)
{
    if (!bytes || length == 0)
        return noBytes();
    return callOfType(type, index, &McuOps::getFingerMsg, MutableBytes(bytes, length));
}

int MCU_LcdWrite(u32 type, u32 index, const u8 *bytes, u32 length)
{
    return bytes && length != 0 ? callOfType(type, index, &McuOps::lcdUpdate, Bytes(bytes, length)) : noBytes();
}

}  // extern "C"

}  // namespace zel
