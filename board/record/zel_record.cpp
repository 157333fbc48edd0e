// The device record: run time, update time and MAC history in an SRAM file, offered as /dev/zelRecord.
#include "board/record/zel_record.h"

#include <zel/record.h>

#include <algorithm>

#include "board/sram/zel_sramFile.h"
#include "core/proc_root.h"
#include "core/zel_bootpara.h"
#include "lib/char_device.h"
#include "lib/file.h"
#include "lib/module_state.h"
#include "lib/proc_file.h"
#include "lib/thread.h"

namespace zel {
namespace {

constexpr const char *kPath = "/mnt/mtd/recordSramFile";
constexpr const char *kBackupPath = "/mnt/mtd/recordSramFileBackUp";
constexpr u32 kSavePeriodMs = 900000;
constexpr u32 kBootLoaderSeconds = 10;  // the device has run this long when the kernel starts counting

constexpr ZelMac kNoMac{};
constexpr std::array<ZelMac, 3> gInvalidMac{{
    kNoMac,
    {{0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}},
    {{0x00, 0x12, 0x34, 0x56, 0x78, 0x91}},
}};

struct Interface {
    const char *name;
    ZelMac RecordData::*firstMac;
    const u8 (&bootMac)[ZEL_MAC_SIZE];
};

// In the order of the histories.
constexpr std::array<Interface, ZEL_RECORD_INTERFACE_COUNT> kInterfaces{{
    {"ethmac0", &RecordData::ethMac, bootpara.ethaddr},
    {"ethmac1", &RecordData::eth1Mac, bootpara.eth1addr},
    {"wifimac", &RecordData::wifiMac, bootpara.wifiaddr},
}};

struct DeviceRecord {
    SramFile file;
    Mutex mutex;  // guards the next three, and is held over a save so that no half-made change is stored
    RecordData data;
    u32 countedUpTo;  // the uptime that data.runTime includes
    bool macsChecked;
    bool taskHasRun;
    Task task;
    CharDevice device;
    ProcFile proc;
};
constinit ModuleState<DeviceRecord> gRecordObj;

u32 uptimeSeconds() { return JOQ_divide(JOQ_getOsTicks(), JOQ_TICKS_PER_SECOND); }

u32 totalRunTime(const RecordData &data) { return data.earlierRunTime + data.runTime; }

int save(Site site = {})
{
    if (ZEL_sramWrite(gRecordObj->file, 0, bytesOf(gRecordObj->data)) != 0)
        return ZEL_FAIL_AT(site, "Fail to write record!");
    return 0;
}

void RECORD_task()
{
    // A task first runs at once, when the Init has only just saved.
    if (!std::exchange(gRecordObj->taskHasRun, true))
        return;

    const Lock lock(gRecordObj->mutex);
    const u32 now = uptimeSeconds();
    gRecordObj->data.runTime += now - std::exchange(gRecordObj->countedUpTo, now);
    save();
}

// ---- MAC addresses ----

bool same(const ZelMac &a, const ZelMac &b) { return std::ranges::equal(a.bytes, b.bytes); }

bool RECORD_isValidMac(const ZelMac &mac)
{
    return std::ranges::none_of(gInvalidMac, [&](const ZelMac &invalid) { return same(mac, invalid); });
}

ZelMac bootMac(u32 interface) { return std::bit_cast<ZelMac>(kInterfaces[interface].bootMac); }

void enterChange(MacHistory &history, const RtcTime &time, ZelMac from, ZelMac to)
{
    const u32 entry = history.next % ZEL_MAC_HISTORY_LENGTH;  // the index comes from a file
    history.times[entry] = time;
    history.macs[entry] = from;
    history.next = (entry + 1) % ZEL_MAC_HISTORY_LENGTH;
    history.current = to;
}

// ---- The device. Commands run under the mutex. ----

int markUpdate(RecordData &data, Site site = {})
{
    JOQ_TimeOfDay now{};
    if (JOQ_getTimeOfDay(&now) != 0)
        return ZEL_FAIL_AT(site, "Fail to get time of day!");
    data.updatePending = 1;
    data.pendingUpdateTime = now.seconds;
    return save(site);
}

// The MAC that this boot had goes into the history, whatever the record takes for the current one.
int changeMac(RecordData &data, const MacChange &change, Site site = {})
{
    if (change.interface < ZEL_RECORD_INTERFACE_COUNT)
        enterChange(data.history[change.interface], change.time, bootMac(change.interface), change.mac);
    return save(site);
}

int checkMacs(RecordData &data, const RtcTime &time, Site site = {})
{
    if (std::exchange(gRecordObj->macsChecked, true))
        return 0;

    bool changed = false;
    for (u32 i = 0; i < ZEL_RECORD_INTERFACE_COUNT; ++i) {
        MacHistory &history = data.history[i];
        if (!same(history.current, bootMac(i))) {
            enterChange(history, time, history.current, bootMac(i));
            changed = true;
        }
    }
    return changed ? save(site) : 0;
}

// Copies the values to the request's addresses in turn, and goes on after a failure.
int reply(const RecordRequest &request, const Record auto &...values)
{
    const ZelUserAddress *address = request.replies;
    bool copied = true;
    ((copied &= UserPtr(*address++).write(values)), ...);
    return copied ? 0 : -1;
}

int RECORD_drvIoctl(DeviceFile, u32 command, UserPtr argument)
{
    RecordRequest request{};
    if (!argument.isNull() && !argument.read(request))
        return ZEL_FAIL("Params copy failed !");

    const Lock lock(gRecordObj->mutex);
    RecordData &data = gRecordObj->data;
    switch (command) {
    case ZEL_RECORD_GET_RUN_TIME:
        return reply(request, totalRunTime(data));
    case ZEL_RECORD_MARK_UPDATE:
        return markUpdate(data);
    case ZEL_RECORD_GET_UPDATE_TIME:
        return reply(request, data.updateTime);
    case ZEL_RECORD_GET_MACS:
        return reply(request, data.ethMac, data.wifiMac);
    case ZEL_RECORD_GET_MAC_HISTORY:
        return reply(request, data.history[ZEL_RECORD_ETH], data.history[ZEL_RECORD_ETH1],
                     data.history[ZEL_RECORD_WIFI]);
    case ZEL_RECORD_CHANGE_MAC:
        return changeMac(data, request.change);
    case ZEL_RECORD_CHECK_MACS:
        return checkMacs(data, request.change.time);
    default:
        return 0;
    }
}

constexpr DeviceOps gRecordFops{.ioctl = RECORD_drvIoctl};

// ---- The proc file ----

void printMac(ProcOutput out, const char *label, const ZelMac &mac)
{
    const auto &b = mac.bytes;
    out.print(" %s %02x:%02x:%02x:%02x:%02x:%02x", label, b[0], b[1], b[2], b[3], b[4], b[5]);
}

void printHistory(ProcOutput out, const char *name, const MacHistory &history)
{
    for (u32 i = 0; i < ZEL_MAC_HISTORY_LENGTH; ++i) {
        if (same(history.macs[i], kNoMac))
            continue;
        const RtcTime &t = history.times[i];
        out.print("%s  time:  %d.%02d.%02d-%02d:%02d:%02d     ", name, t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
        printMac(out, "Mac", history.macs[i]);
        out.print("\n");
    }
}

int RECORD_procRead(ProcOutput out)
{
    const Lock lock(gRecordObj->mutex);
    const RecordData &data = gRecordObj->data;
    out.print("runTime %d  updateTime %d", totalRunTime(data), data.updateTime);
    printMac(out, "ethmac", data.ethMac);
    printMac(out, "ethmac1", data.eth1Mac);
    printMac(out, "wifimac", data.wifiMac);
    out.print("\n");
    for (u32 i = 0; i < ZEL_RECORD_INTERFACE_COUNT; ++i)
        printHistory(out, kInterfaces[i].name, data.history[i]);
    return 0;
}

constexpr ProcOps kProcOps{.read = RECORD_procRead};

// ---- Starting ----

void beginBoot(RecordData &data, u32 uptime, bool isFirst)
{
    data.earlierRunTime += std::exchange(data.runTime, uptime + kBootLoaderSeconds);
    if (data.updatePending == 1) {
        data.updateTime = data.pendingUpdateTime;
        data.updatePending = 0;
    }
    for (u32 i = 0; i < ZEL_RECORD_INTERFACE_COUNT; ++i) {
        if (isFirst)
            data.history[i].current = bootMac(i);
        ZelMac &stored = data.*kInterfaces[i].firstMac;
        if (RECORD_isValidMac(bootMac(i)) && !RECORD_isValidMac(stored))
            stored = bootMac(i);
    }
}

}  // namespace

int ZEL_recordInit()
{
    // The create makes both files. A lookup that failed must not pass for no file, or a fresh record would be written
    // over the stored one.
    const Presence file = presenceOf(kPath);
    const Presence backup = presenceOf(kBackupPath);
    const bool stored = file == Presence::Present || backup == Presence::Present;
    if (!stored && (file == Presence::Unknown || backup == Presence::Unknown))
        return ZEL_FAIL("Fail to read record!");

    auto record = gRecordObj.start();
    const SramFileSettings settings{.path = kPath, .mode = SramMode::FileOnly, .dataLength = sizeof(RecordData)};
    if (ZEL_sramCreate(settings, record->file) != 0)
        return ZEL_FAIL("Fail to create sram file %s", kPath);
    if (stored && ZEL_sramRead(record->file, 0, mutableBytesOf(record->data)) != 0)
        return ZEL_FAIL("Fail to read record!");
    record->countedUpTo = uptimeSeconds();
    beginBoot(record->data, record->countedUpTo, !stored);
    if (save() != 0)
        return -1;

    if (!record->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (!record->task.start("recordTsk", callback<RECORD_task>(), kSavePeriodMs, Priority::highest().value - 1))
        return ZEL_FAIL("Fail to create record task!");
    if (!record->device.create("zelRecord", gRecordFops))
        return ZEL_FAIL("Record cdev init failed!");
    if (!record->proc.add(ZEL_drvGetProcHandle(), "record", kProcOps))
        return ZEL_FAIL("JOQ_kProcAddFile failed!");
    return record.commit();
}

int ZEL_recordExit()
{
    gRecordObj.reset();
    return 0;
}

}  // namespace zel
