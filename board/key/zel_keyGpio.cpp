// Keys on pins with an interrupt.
#include "board/key/key_pin.h"
#include "board/key/zel_key.h"
#include "lib/list.h"
#include "lib/memory.h"
#include "lib/module_state.h"

namespace zel {
namespace {

constexpr u32 kMaxKeys = 61;
constexpr u32 kBounceTicks = 9;

struct Key {
    KeyPin pin;
    PinInterrupt interrupt;
};

struct Edge {
    u32 pin;
    u32 ticks;
};

struct InterruptKeys {
    std::atomic<Edge> lastEdge{Edge{VEM_GPIO_NONE, 0}};  // of any key; each has a handler thread of its own
    std::array<Box<Key>, kMaxKeys> keys;
};
constinit ModuleState<InterruptKeys> gKeyObj;

// A dropped edge starts the time anew, so a very short press loses its release.
bool isBounce(u32 pin)
{
    const u32 now = JOQ_getTimeOfJiffies();
    const Edge last = gKeyObj->lastEdge.exchange({pin, now});
    return last.pin == pin && now - last.ticks <= kBounceTicks;
}

void ZEL_keyGpioIntIsr(const KeyPin &key)
{
    if (isBounce(key.gpio().pin()))
        return;
    const std::optional<u32> level = key.gpio().level();
    if (!level)
        return;
    if (key.item().activeLevel != ZEL_KEY_LEVEL_ANY_EDGE)
        return key.report(*level);
    KEY_report(key.item().code, ZEL_KEY_PRESSED);
    KEY_report(key.item().code, ZEL_KEY_RELEASED);
}

int listen(Key &key, Site site = {})
{
    const Gpio gpio = key.pin.gpio();
    if (!key.interrupt.attach(gpio, VEM_TRIGGER_BOTH, callback<ZEL_keyGpioIntIsr>(key.pin)))
        return ZEL_FAIL_AT(site, "Fail to VEM_gpioRegInt %d !", gpio.pin());
    return key.interrupt.enable() ? 0 : ZEL_FAIL_AT(site, "Fail to enable gpio irq.");
}

int KEYGPIO_open(const ZEL_KeyItem &item)
{
    if (!KeyPin::isConfigured(item))
        return -1;
    Box<Key> *place = findEntry(gKeyObj->keys, [](const Box<Key> &key) { return !key; });
    if (!place)
        return ZEL_FAIL("There are %u keys already", kMaxKeys);

    Box<Key> key;
    if (!key.create())
        return ZEL_FAIL("Mem alloc failed !");
    ZEL_INFO("keyGpio : %x, pKeyItemTmp: %p", item.gpio, key.get());
    if (!key->pin.open(item) || listen(*key) != 0)
        return ZEL_FAIL("Get led pins failed !");
    *place = std::move(key);
    return 0;
}

int KEYGPIO_close()
{
    for (Box<Key> &key : gKeyObj->keys)
        key.release();
    return 0;
}

constexpr KeyOps kOps{.open = KEYGPIO_open, .close = KEYGPIO_close};

}  // namespace

int ZEL_keyGpioInit()
{
    auto keys = gKeyObj.start();
    return ZEL_keyRegister(ZEL_KEY_GPIO, kOps) == 0 ? keys.commit() : ZEL_FAIL("ZEL_keyRegister failed !");
}

int ZEL_keyGpioExit()
{
    gKeyObj.reset();
    return 0;
}

}  // namespace zel
