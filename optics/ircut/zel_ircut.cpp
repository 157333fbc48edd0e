// The IR-cut filter class: the registry of drivers, /dev/zelIRCut and the proc file.
#include "optics/ircut/zel_ircut.h"

#include "core/cfg/zel_cfg.h"
#include "core/proc_root.h"
#include "lib/char_device.h"
#include "lib/chip_registry.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "optics/ircut/ircut_filters.h"

namespace zel {
namespace {

// Connects user requests to chip drivers. Drivers enter their tables by type before ZEL_ircutInit,
// which builds the filters from the board's records and then opens the two ways in. The device
// acts on the id that was last selected, while a proc line names its own id; both end in
// filters.run with a motion. One mutex covers both ways, so a move holds up every other command
// until it is done.
constexpr const char *kName = "zelIRCut";
constexpr CopyErrors kCopyErrors{"Failed to copy parameters from user space!",
                                 "Failed to copy parameters to user space!"};

// Kept apart from IrcutModule because drivers register before the class starts, and their entries
// have to survive its exit. The driver table needs no lock, since ZEL_ircutPrivRegister refuses
// changes while the class runs.
struct Registry {
    ChipRegistry<IrcutPrivOps, ZEL_IRCUT_TYPE_COUNT> drivers;
    StaticMutex mutex{"ircut tables"};  // guards the public tables, which another module may replace at any time
    std::array<IrcutOps, ZEL_IRCUT_TYPE_COUNT> publicOps{};
};

// Members are destroyed from the last to the first, so proc and device go before the filters and
// the mutex that their handlers use. Keep that order when adding a member.
struct IrcutModule {
    Mutex mutex;  // guards the two below, for the whole of a move
    IrcutFilters filters;
    // Shared by all open files: a selection made through one of them also redirects the commands
    // of the others.
    u32 currentId = 0;
    CharDevice device;
    ProcFile proc;
};

// Constant initialisation makes both objects usable from any module's Init, whatever the order of
// start-up.
constinit Registry gIRCutCbObjs;
constinit ModuleState<IrcutModule> gIRCutModObj;

struct Mode {
    IrcutMotion motion;
    const char *announcement;
};

constexpr IrcutMotion kDay{&IrcutPrivOps::runDay, true};
constexpr IrcutMotion kNight{&IrcutPrivOps::runNight, true};
constexpr IrcutMotion kZero{&IrcutPrivOps::runZero, false};
constexpr IrcutMotion kFog{&IrcutPrivOps::runFog, false};
constexpr IrcutMotion kCw{&IrcutPrivOps::runCw, false};
constexpr IrcutMotion kCcw{&IrcutPrivOps::runCcw, false};

// ---- The device ----

constexpr Mode kDeviceModes[] = {
    {kDay, "....turn into DAY mode...."},      {kNight, "....turn into NIGHT mode...."},
    {kZero, "....turn into find ZERO....."},   {kFog, "....turn into FOG mode...."},
    {kCw, "....turn into TOQ_ICR_RUN_CW...."}, {kCcw, "....turn into TOQ_ICR_RUN_CCW...."},
};

// The mode is an index into kDeviceModes, so the table has to follow the numbering of the
// ZEL_IRCUT_ modes.
int runCommand(const IrcutDev *first, u32 mode)
{
    if (mode >= std::size(kDeviceModes))
        return ZEL_FAIL("IRcut arg is invalid");

    ZEL_INFO("%s", kDeviceModes[mode].announcement);
    IrcutMotion motion = kDeviceModes[mode].motion;
    // The first member's flag decides for the whole id, and only day and night trade places. With
    // needReverse set, ZEL_IRCUT_DAY logs the DAY text, which is the mode asked for, and then runs
    // kNight.
    if (first && first->needReverse && (mode == ZEL_IRCUT_DAY || mode == ZEL_IRCUT_NIGHT))
        motion = mode == ZEL_IRCUT_DAY ? kNight : kDay;
    return gIRCutModObj->filters.run(gIRCutModObj->currentId, motion);
}

// The word is copied out whatever the driver answers.
int chipStatusCommand(const IrcutDev *first, const IoctlArg &arg)
{
    s32 status = 0;
    int result = 0;
    // An id without members answers status 0 and succeeds. A driver without getChipStatus gives
    // -1, with status 0 still copied out.
    if (first)
        result = first->ops->getChipStatus ? first->ops->getChipStatus(first->handle, status) : -1;
    // Either failure makes the answer nonzero: 0 | -1 is -1.
    return arg.reply(status) | result;
}

int reverseCommand(u32 needReverse)
{
    // Any nonzero word turns reversing on; runCommand looks at the flag when the next day or night
    // is asked for.
    gIRCutModObj->filters.setReverse(gIRCutModObj->currentId, needReverse != 0);
    ZEL_DETAIL("needReverse = %d", needReverse);
    return 0;
}

int selectCommand(u32 id)
{
    // The other commands use currentId without a check of their own, so a bad id has to be stopped
    // here.
    if (id >= gIRCutModObj->filters.idCount())
        return ZEL_FAIL("IRcut DEV ID is invalid");
    gIRCutModObj->currentId = id;
    return 0;
}

// The argument is the value itself for RUN and SELECT_ID, and the user address of a word for the
// other commands. The lock is taken before firstMember, so the member found stays the right one
// for the whole command.
int IRCut_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    const Lock lock(gIRCutModObj->mutex);
    const IrcutDev *first = gIRCutModObj->filters.firstMember(gIRCutModObj->currentId);

    switch (command) {
    case ZEL_IRCUT_RUN:
        return runCommand(first, argument.value());
    case ZEL_IRCUT_GET_CHIP_STATUS:
        return chipStatusCommand(first, arg);
    case ZEL_IRCUT_SET_REVERSE:
        return arg.in<u32>(reverseCommand);
    case ZEL_IRCUT_GET_CHIP_TYPE:
        return arg.reply(first ? first->cfg.type : 0);
    case ZEL_IRCUT_GET_ID_COUNT:
        return arg.reply(gIRCutModObj->filters.idCount());
    case ZEL_IRCUT_SELECT_ID:
        return selectCommand(argument.value());
    default:
        return ZEL_FAIL("IRcut CMD is invalid");
    }
}

int IRCut_open(DeviceFile)
{
    const Lock lock(gIRCutModObj->mutex);
    return gIRCutModObj->filters.openAll();
}

int IRCut_release(DeviceFile)
{
    const Lock lock(gIRCutModObj->mutex);
    return gIRCutModObj->filters.closeAll();
}

constexpr DeviceOps gIRCutCdevOps{.open = IRCut_open, .release = IRCut_release, .ioctl = IRCut_ioctl};

// ---- The proc file ----

// Not the device's numbering: fog comes last.
constexpr Mode kProcModes[] = {
    {kDay, "**** turn into DAY mode ****"},   {kNight, "**** turn into NIGHT mode ****"},
    {kZero, "**** turn into find ZERO ****"}, {kCw, "**** turn into CW ****"},
    {kCcw, "**** turn into CCW ****"},        {kFog, "**** turn into RUN_FOG ****"},
};
// One past the last mode: the six modes are 0 to 5, so writing 6 prints the usage and counts as
// success.
constexpr u32 kProcModeUsage = std::size(kProcModes);
constexpr u32 kMaxProcLine = 127;

void logUsage()
{
    ZEL_INFO("Useage: \"echo dev [0|1|2|3|4|5] > /dev/xxx\" to change the motor\n"
             "\t0\trun for day mode\n"
             "\t1\trun for night mode\n"
             "\t2\trun zero\n"
             "\t3\trun CW(20 steps)\n"
             "\t4\trun CCW(20 steps)\n"
             "\t5\trun fog");
}

// The mode must not exceed kProcModeUsage, which IRCut_writeStats checks. Unlike runCommand, this
// does not swap day and night for a reversed filter.
int runProcMode(u32 id, u32 mode)
{
    if (mode == kProcModeUsage) {
        logUsage();
        return 0;
    }
    ZEL_INFO("%s", kProcModes[mode].announcement);
    return gIRCutModObj->filters.run(id, kProcModes[mode].motion);
}

// <id> <mode>
int IRCut_writeStats(CommandLine written)
{
    IrcutFilters &filters = gIRCutModObj->filters;
    CommandLine line(head(written.text(), kMaxProcLine));
    // Both numbers are read as hexadecimal, so "10 5" asks for fog on id 16.
    const std::optional<u32> id = line.hex();
    const std::optional<u32> mode = line.hex();
    if (!id || !mode || *id >= filters.idCount() || *mode > kProcModeUsage) {
        logUsage();
        return -1;
    }

    const Lock lock(gIRCutModObj->mutex);
    // The line opens the filter for itself, so it works without anybody holding the device open.
    if (filters.open(*id) != 0)
        return -1;
    // Kept in a variable because the operands of | have no fixed order, and the filter must not be
    // closed before it has moved. The close follows even when the move failed.
    const int result = runProcMode(*id, *mode);
    return filters.close(*id) | result;
}

int IRCut_readStats(ProcOutput)
{
    // The build time goes to the log; the reader of the proc file gets no text.
    ZEL_INFO("Build on %s at %s. ", __DATE__, __TIME__);
    return 0;
}

constexpr ProcOps kProcOps{.read = IRCut_readStats, .write = IRCut_writeStats};

int refuseType(u32 type, Site site = {}) { return ZEL_FAIL_AT(site, "ircutID %u too large! ", type); }

}  // namespace

// ---- The registry ----

const IrcutPrivOps *findIrcutDriver(u32 type) { return gIRCutCbObjs.drivers.find(type); }

// Hands out a copy made under the lock, so the caller keeps a whole table even if another module
// replaces it meanwhile. The type has to be below ZEL_IRCUT_TYPE_COUNT.
IrcutOps ircutPublicOps(u32 type)
{
    const Lock lock(gIRCutCbObjs.mutex);
    return gIRCutCbObjs.publicOps[type];
}

int ZEL_ircutPrivRegister(u32 type, const IrcutPrivOps &ops)
{
    if (gIRCutModObj)
        return -1;
    // Only the address is stored, so the table has to live as long as the registry, as a
    // namespace-scope constant does.
    if (!gIRCutCbObjs.drivers.add(type, &ops))
        return refuseType(type);
    ZEL_INFO("ircut types = [%d]", type);
    return 0;
}

int registerIrcutDriver(std::initializer_list<u32> types, const IrcutPrivOps &ops, Site site)
{
    int result = 0;
    // A refused type does not stop the loop; the others are still registered, and the call as a
    // whole fails.
    for (const u32 type : types)
        result |= ZEL_ircutPrivRegister(type, ops);
    return result == 0 ? 0 : ZEL_FAIL_AT(site, "Fail to register ircut!");
}

// Called by the module that moves the filter, after the chip driver of that type has registered.
// The table is copied, so the caller need not keep its own, and a later call replaces it.
extern "C" int ZEL_ircutRegister(u32 type, const IrcutOps *ops)
{
    if (type >= ZEL_IRCUT_TYPE_COUNT)
        return refuseType(type);
    if (!findIrcutDriver(type))
        return ZEL_FAIL("Please register ircut priv opts [%d]!", type);
    if (!ops)
        return ZEL_FAIL("Input params is null !");

    ZEL_INFO("ircut types = [%d]", type);
    const Lock lock(gIRCutCbObjs.mutex);
    gIRCutCbObjs.publicOps[type] = *ops;
    return 0;
}

int ZEL_ircutInit()
{
    // A board without an IR-cut filter is no error: nothing is created and Init still succeeds.
    if (!cfgPresent(ModuleId::Ircut)) {
        ZEL_WARN("Fail to get ircut configure!");
        return 0;
    }

    auto ircut = gIRCutModObj.start();
    if (ircut->filters.create(cfgEntries<const ZEL_IrcutCfg>(ModuleId::Ircut)) != 0)
        return -1;
    if (!ircut->mutex.create())
        return ZEL_FAIL("JOQ_mutexCreate failed!");
    // Comes after the filters and the mutex, because a command may arrive as soon as the device
    // exists.
    if (!ircut->device.create(kName, gIRCutCdevOps))
        return ZEL_FAIL("Fail to create ircut cdev!");
    // The proc file is optional, so its failure is logged and the class starts all the same.
    if (!ircut->proc.add(ZEL_drvGetProcHandle(), kName, kProcOps))
        ZEL_ERROR("JOQ_kProcAddFile error");
    return ircut.commit();
}

int ZEL_ircutExit()
{
    // The state is empty if Init found no record. The proc file goes first, while the state that
    // its handlers use is still there.
    if (gIRCutModObj && gIRCutModObj->proc) {
        if (gIRCutModObj->proc.release())
            ZEL_INFO("IRcut proc Del File ok!");
        else
            ZEL_ERROR("JOQ_kProcDelFile error");
    }
    gIRCutModObj.reset();
    return 0;
}

}  // namespace zel
