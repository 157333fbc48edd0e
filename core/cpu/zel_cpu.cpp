// /dev/zelCpu and the proc file "cpuVer".
#include "core/cpu/zel_cpu.h"

#include <vem.h>
#include <zel/cpu.h>

#include "lib/char_device.h"
#include "lib/module_state.h"
#include "lib/outside_symbol.h"
#include "lib/proc_file.h"

namespace zel {
namespace {

// By revision code; the last stands for all later ones too.
constexpr CpuRevision kRevisions[] = {{"PG1.0"}, {"PG1.1"}, {"PG2.0"}, {"PG2.1"}, {"PG3.0"}};

constexpr u32 kLoggedIdBytes = 64;
constexpr u32 kIdBytesPerLine = 4;
constexpr u32 kDetailLevel = 5;

constexpr CopyErrors kCopyErrors{.toUser = "Copy failed !"};

static_assert(sizeof(CpuId) == VEM_CPU_ID_SIZE);

struct Cpu {
    OutsideSymbol<decltype(VEM_cpuGetVers)> getVers{"VEM_cpuGetVers"};
    OutsideSymbol<decltype(VEM_cpuGetID)> getId{"VEM_cpuGetID"};
    Mutex mutex;  // lets one reader of the proc file ask for the revision at a time
    CharDevice device;
    ProcDir procDir;
    ProcFile procFile;
};
constinit ModuleState<Cpu> gCpuObj;

// Null when the SoC does not tell.
const CpuRevision *findRevision()
{
    u32 code = 0;
    if (!gCpuObj->getVers || gCpuObj->getVers(&code) != 0)
        return nullptr;
    return &kRevisions[std::min<u32>(code, std::size(kRevisions) - 1)];
}

int readId(CpuId &id, Site site)
{
    return gCpuObj->getId && gCpuObj->getId(id.bytes) == 0 ? 0 : ZEL_FAIL_AT(site, "Not support get ID!");
}

// As one number, so the highest byte comes first.
void logId(const CpuId &id)
{
    JOQ_logWrite(JOQ_LOG_INFO, kDetailLevel, "cpu_id : \n");
    for (u32 end = kLoggedIdBytes; end > 0; end -= kIdBytesPerLine) {
        const u8 *line = &id.bytes[end - kIdBytesPerLine];
        JOQ_logWrite(JOQ_LOG_INFO, kDetailLevel, "%02x%02x%02x%02x\n", line[3], line[2], line[1], line[0]);
    }
}

void printRevision(ProcOutput out)
{
    const Lock lock(gCpuObj->mutex);
    if (const CpuRevision *revision = findRevision())
        out.print("%s\n", revision->text);
}

int CPU_procOpRead(ProcOutput out)
{
    printRevision(out);
    if (CpuId id{}; readId(id, __func__) == 0)
        logId(id);
    return 0;
}

int CPU_drcIoctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_CPU_GET_REVISION: {
        const CpuRevision *revision = findRevision();
        return revision ? arg.reply(*revision) : ZEL_FAIL("Not support get Vers!");
    }
    case ZEL_CPU_GET_ID: {
        CpuId id{};
        return readId(id, __func__) == 0 ? arg.reply(id) : -1;
    }
    default:
        return 0;  // unlike the other devices, this one accepts any number
    }
}

constexpr DeviceOps gCpuCdevOps{.ioctl = CPU_drcIoctl};
constexpr ProcOps kProcOps{.read = CPU_procOpRead};

}  // namespace

int ZEL_cpuInit()
{
    auto cpu = gCpuObj.start();
    if (!cpu->mutex.create())
        return ZEL_FAIL("Fail to create mutex!");
    if (!cpu->device.create("zelCpu", gCpuCdevOps))
        return ZEL_FAIL("Create cdev failed !");
    cpu.commit();  // the device is of use without the proc file

    if (!cpu->procDir.create("zelCpu"))
        return ZEL_FAIL("JOQ_kProcCreate failed!");
    if (!cpu->procFile.add(cpu->procDir.get(), "cpuVer", kProcOps))
        return ZEL_FAIL("JOQ_kProcAddFile failed!");
    ZEL_INFO("ZEL_cpuInit.");
    return 0;
}

int ZEL_cpuExit()
{
    gCpuObj.reset();
    return 0;
}

}  // namespace zel
