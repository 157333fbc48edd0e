// The key class: opens the board's keys and its reset button, and queues their events for applications.
#include "board/key/zel_key.h"

#include <zel/reset.h>

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "core/proc_root.h"
#include "lib/chip_registry.h"
#include "lib/gpio.h"
#include "lib/list.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "lib/sync.h"

namespace zel {
namespace {

constexpr u32 kMaxEvents = 100;
constexpr u32 kWordsPerEvent = 2;
constexpr u32 kMaxCommandLength = 127;

constexpr u32 kFiveWayCodes[] = {ZEL_KEY_CODE_ENTER, ZEL_KEY_CODE_LEFT, ZEL_KEY_CODE_UP, ZEL_KEY_CODE_RIGHT,
                                 ZEL_KEY_CODE_DOWN};

constinit ChipRegistry<KeyOps, ZEL_KEY_TYPE_COUNT> gKeyBackends;

// The keys belong to their backends, and are closed when this goes.
struct OpenKeys : Immovable {
    ~OpenKeys()
    {
        for (u32 type = 0; type < ZEL_KEY_TYPE_COUNT; ++type) {
            const KeyOps *ops = gKeyBackends.find(type);
            if (ops && ops->close)
                ops->close();
        }
    }

    u32 count = 0;
    u32 longestWaitMs = 0;
    bool hasFiveWay = false;
    std::optional<u32> touchChip;
};

struct KeyModule {
    Semaphore pending;  // counts the events in the queue
    Queue<u32> words;   // the code and the state of each
    Mutex mutex;        // keeps those two together
    OpenKeys keys;
    AnnouncedProcFile proc;
};
constinit ModuleState<KeyModule> gKeyModuleObj;

// ---- The misc device's commands ----

int ZEL_getKeyState(KeyEvent &event)
{
    const auto module = gKeyModuleObj.use();
    if (!module)
        return ZEL_FAIL("Para: keyQueHdl is Null");
    if (!module->pending.take(module->keys.longestWaitMs))
        return -1;

    const Lock lock(module->mutex);
    event.code = module->words.take().value_or(0);
    event.state = module->words.take().value_or(0);
    return 0;
}

int ZEL_getFiveDiectKeyState(u32 &present)
{
    const auto module = gKeyModuleObj.use();
    present = module && module->keys.hasFiveWay ? 1 : 0;
    return 0;
}

int ZEL_getKeyCfg(u16 &count)
{
    const auto module = gKeyModuleObj.use();
    count = module ? module->keys.count : 0;
    return 0;
}

int ZEL_getTouchKeyVersion(MutableBytes version)
{
    const auto module = gKeyModuleObj.use();
    if (!module || module->keys.touchChip != 0U)
        return -1;
    const KeyOps *ops = gKeyBackends.find(ZEL_KEY_TOUCH);
    if (!ops || !ops->getVersion)
        return ZEL_FAIL("OpKeyGet_version IS NULL");
    return ops->getVersion(version, 0) == 0 ? 0 : -1;
}

// ---- The proc file ----

int KEY_procRead(ProcOutput)
{
    ZEL_WARN("no support");
    return 0;
}

// <code> <state>
int KEY_procWrite(CommandLine line)
{
    if (line.text().size() > kMaxCommandLength) {
        ZEL_WARN("command too long");
        return -1;
    }
    CommandLine words(head(line.text(), line.text().find('\n')));
    const std::string_view code = words.word();
    const std::string_view state = words.word();
    ZEL_INFO("%.*s %.*s", static_cast<int>(code.size()), code.data(), static_cast<int>(state.size()), state.data());
    KEY_report(leadingNumber(code, kAnyBase).value, leadingNumber(state, kAnyBase).value);
    JOQ_msleep(1);
    return 0;
}

constexpr ProcOps kProcOps{.read = KEY_procRead, .write = KEY_procWrite};

// ---- Starting ----

bool isOnPin(const ZEL_KeyCfg &key) { return key.type == ZEL_KEY_GPIO || key.type == ZEL_KEY_SCAN_GPIO; }

bool canOpen(u32 type)
{
    const KeyOps *ops = gKeyBackends.find(type);
    return ops && ops->open;
}

bool open(u32 type, const ZEL_KeyItem &item, Site site = {})
{
    const bool opened = gKeyBackends.find(type)->open(item) == 0;
    if (!opened)
        ZEL_WARN_AT(site, "OpKeyOpen this KeyItem failed !");
    return opened;
}

// A key whose type has no backend counts all the same.
void addKey(OpenKeys &keys, const ZEL_KeyCfg &key, Site site = {})
{
    if (key.type >= ZEL_KEY_TYPE_COUNT)
        return ZEL_WARN_AT(site, "Unknown  KeyType has been registered!");
    if (key.type == ZEL_KEY_TOUCH)
        keys.touchChip = key.item.code;

    ZEL_KeyItem item = key.item;
    if (isOnPin(key))
        item.claim = 1;
    if (canOpen(key.type) && !open(key.type, item, site))
        return;
    keys.longestWaitMs = std::max(keys.longestWaitMs, key.waitMs);
    keys.hasFiveWay |= contains(kFiveWayCodes, item.code);
    ++keys.count;
}

void ZEL_resetKeyInit(OpenKeys &keys, std::span<const ZEL_KeyCfg> configured, const ZEL_RstStateCfg &button)
{
    // The reset-pin module holds the pins on a board that starts it and has no key record.
    const bool claim = cfgPresent(ModuleId::Key) || !cfgPresent(ModuleId::ResetSystem);
    const auto add = [&](Gpio gpio, u32 level) {
        const bool isKeyAlready = std::ranges::any_of(
            configured, [&](const ZEL_KeyCfg &key) { return isOnPin(key) && Gpio(key.item.gpio).pin() == gpio.pin(); });
        if (!isKeyAlready && canOpen(ZEL_KEY_GPIO) &&
            open(ZEL_KEY_GPIO, {ZEL_KEY_CODE_RESET, gpio.word(), level, claim}, "ZEL_resetKeyInit"))
            ++keys.count;
    };
    add(Gpio(button.gpio), button.level);
    if (button.mode == ZEL_RESET_TWO_PINS)
        add(Gpio(button.gpio2), button.level2);
}

void openKeys(OpenKeys &keys, Site site = {})
{
    if (!cfgPresent(ModuleId::Key))
        ZEL_INFO("Dev has No Key Cfg!");
    const auto configured = untilEndMark(cfgEntries<const ZEL_KeyCfg>(ModuleId::Key),
                                         [](const ZEL_KeyCfg &key) { return key.type == ZEL_KEY_END; });
    for (const ZEL_KeyCfg &key : configured)
        addKey(keys, key, site);

    if (const auto *button = cfgRecord<ZEL_RstStateCfg>(ModuleId::ResetState))
        ZEL_resetKeyInit(keys, configured, *button);
    else
        ZEL_INFO("Get reset state cfg failed !");
}

int createQueue(KeyModule &module, Site site = {})
{
    if (!module.pending.create())
        return ZEL_FAIL_AT(site, "Fail to create led check thread!");
    if (!module.words.create(kMaxEvents * kWordsPerEvent))
        return ZEL_FAIL_AT(site, "Fail to JOQ_queCreate!");
    return module.mutex.create() ? 0 : ZEL_FAIL_AT(site, "JOQ_mutexCreate failed !");
}

}  // namespace

void KEY_report(u32 code, u32 state)
{
    const KeyModule &module = *gKeyModuleObj;
    const Lock lock(module.mutex);
    if (module.words.put(code) && module.words.put(state))  // there is room for both or for neither
        module.pending.post();
}

int ZEL_keyRegister(u32 type, const KeyOps &ops)
{
    return gKeyBackends.add(type, &ops) ? 0 : ZEL_FAIL("keyTypeId %u too large !", type);
}

// It never fails the load: a board without its keys still works.
int ZEL_keyInit()
{
    ZelMiscCbTable &slots = ZEL_miscGetCbParams();
    slots.OpGetKeyState = ZEL_getKeyState;
    slots.OpGetFiveDirectKeyState = ZEL_getFiveDiectKeyState;
    slots.OpGetKeyCfg = ZEL_getKeyCfg;
    slots.OptouchKey_getVersion = ZEL_getTouchKeyVersion;

    auto module = gKeyModuleObj.start();
    if (createQueue(*module) != 0)
        return 0;
    openKeys(module->keys);
    module->proc.add(ZEL_drvGetProcHandle(), "zelKey", kProcOps);
    ZEL_INFO("key num = %d", module->keys.count);
    return module.commit();
}

int ZEL_keyExit()
{
    gKeyModuleObj.reset();
    return 0;
}

}  // namespace zel
