// Keys on pins that a thread polls.
#include "board/key/key_pin.h"
#include "board/key/zel_key.h"
#include "lib/list.h"
#include "lib/memory.h"
#include "lib/module_state.h"
#include "lib/sync.h"
#include "lib/thread.h"

namespace zel {
namespace {

constexpr u32 kMaxKeys = 60;
constexpr u32 kPollMs = 10;
constexpr u32 kPollsToChange = 3;

struct Key {
    KeyPin pin;
    u32 stableLevel;
    u32 differingPolls;  // in a row
    bool owesFirstReport;
};

struct PolledKeys {
    Mutex mutex;  // guards the keys
    std::array<Box<Key>, kMaxKeys> keys;
    Thread thread;  // from the first key on
};
constinit ModuleState<PolledKeys> gKeyScanObj;

void poll(Key &key)
{
    const std::optional<u32> level = key.pin.gpio().level();
    const u32 polls = std::exchange(key.differingPolls, 0) + 1;
    if (!level) {
        JOQ_logWrite(JOQ_LOG_WARNING, 8, "[zel] WARN  : VEM_gpioGetLevel %u failed!\n", key.pin.gpio().pin());
    } else if (*level == key.stableLevel) {
        if (std::exchange(key.owesFirstReport, false))
            key.pin.report(*level);
    } else if (polls < kPollsToChange) {
        key.differingPolls = polls;
    } else {
        key.stableLevel = *level;
        key.owesFirstReport = false;  // a key that was held from the start is reported once too
        key.pin.report(*level);
    }
}

void pollAll()
{
    const Lock lock(gKeyScanObj->mutex);
    for (const Box<Key> &key : gKeyScanObj->keys) {
        if (key)
            poll(*key);
    }
}

void Key_stateCheckThead()
{
    while (!JOQ_thrShouldStop()) {
        pollAll();
        JOQ_msleep(kPollMs);
    }
}

int KEYSCAN_open(const ZEL_KeyItem &item)
{
    if (!KeyPin::isConfigured(item))
        return -1;
    Box<Key> key;
    if (!key.create())
        return ZEL_FAIL("Mem alloc failed !");
    ZEL_DETAIL("\n keyScanGpio : %x \n", item.gpio);
    key->stableLevel = inverse(item.activeLevel);
    key->owesFirstReport = item.reportMode == 1;
    if (!key->pin.open(item))
        return ZEL_FAIL("Get led pins failed !");

    Thread &thread = gKeyScanObj->thread;
    if (!thread && !thread.start("zelKeyScan", callback<Key_stateCheckThead>(), Priority::lowest(JOQ_SCHED_REALTIME)))
        return ZEL_FAIL("Fail to create led check thread!");

    const Lock lock(gKeyScanObj->mutex);
    Box<Key> *place = findEntry(gKeyScanObj->keys, [](const Box<Key> &each) { return !each; });
    if (!place)
        return ZEL_FAIL("There are %u keys already", kMaxKeys);
    *place = std::move(key);
    return 0;
}

int KEYSCAN_close()
{
    gKeyScanObj->thread.release();
    for (Box<Key> &key : gKeyScanObj->keys)
        key.release();
    return 0;
}

constexpr KeyOps kOps{.open = KEYSCAN_open, .close = KEYSCAN_close};

}  // namespace

int ZEL_keyScanGpioInit()
{
    auto keys = gKeyScanObj.start();
    if (!keys->mutex.create())
        return ZEL_FAIL("JOQ_mutexCreate failed !");
    if (ZEL_keyRegister(ZEL_KEY_SCAN_GPIO, kOps) != 0)
        return ZEL_FAIL("ZEL_keyRegister failed !");
    ZEL_DETAIL("ZEL_keyScanGpioInit OK");
    return keys.commit();
}

int ZEL_keyScanGpioExit()
{
    gKeyScanObj.reset();
    return 0;
}

}  // namespace zel
