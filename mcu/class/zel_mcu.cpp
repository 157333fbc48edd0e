// The microcontroller class: /dev/zelMcu and its proc file.
#include "mcu/class/zel_mcu.h"

#include "core/hwid/zel_hwid.h"
#include "core/misc/zel_misc.h"
#include "core/proc_root.h"
#include "lib/counted_opens.h"
#include "mcu/class/mcu_module.h"

namespace zel {

constinit ModuleState<McuModule> gMcuModule;

namespace {

constexpr u32 kRadarBufferSize = 8192;
constexpr u32 kPollFailed = ~0U;  // every condition at once, the error among them
constexpr std::string_view kTargetOption = "-t";

using Event = std::array<u8, ZEL_MCU_EVENT_SIZE>;

void *printable(UserPtr address)
{
    return reinterpret_cast<void *>(address.value());  // NOLINT(performance-no-int-to-ptr): only for the log
}

int MCU_read(DeviceFile, UserPtr buffer, u32 length, s64 &position)
{
    if (buffer.isNull() || length > ZEL_MCU_EVENT_SIZE)
        return ZEL_FAIL("Mcu read input error. p1 = %p, p2 = %p, p3 = %u", printable(buffer), &position, length);

    Event event{};
    const Lock lock(gMcuModule->mutex);
    if (!mcuCurrent().getEvent || mcuCurrent().getEvent(event) != 0)
        return -1;
    return buffer.writeBytes(std::span(event).first(length)) ? static_cast<int>(length) : -1;
}

int MCU_write(DeviceFile, UserPtr buffer, u32 length, s64 &position)
{
    if (buffer.isNull() || length > ZEL_MCU_EVENT_SIZE)
        return ZEL_FAIL("mcu write input error. p1 = %p, p2 = %p, p3 = %u", printable(buffer), &position, length);

    Event storage{};
    const MutableBytes bytes = std::span(storage).first(length);
    if (!buffer.readBytes(bytes))
        return ZEL_FAIL("JOQ_memCopyFromUser failed!");

    const Lock lock(gMcuModule->mutex);
    if (!mcuCurrent().rawWrite || mcuCurrent().rawWrite(0, bytes) < 0)
        return -1;
    return static_cast<int>(length);
}

u32 MCU_poll(DeviceFile file)
{
    u32 ready = 0;
    if (!mcuCurrent().pollEvent || mcuCurrent().pollEvent(file, ready) != 0)
        return kPollFailed;
    return ready != 0 ? JOQ_POLL_IN | JOQ_POLL_RDNORM : 0;
}

int MCU_procRead(ProcOutput out) { return mcuCurrent().procRead ? mcuCurrent().procRead(out) : -1; }

// "-t<n>" anywhere in the text sends it, and what is written later, to entry n.
void chooseProcTarget(std::string_view text)
{
    const u32 option = text.find(kTargetOption);
    const u32 count = mcuCountedEntries().size();
    if (option == std::string_view::npos || count <= 1)
        return;
    const Number target = leadingNumber(tail(text, option + kTargetOption.size()), kAnyBase);
    if (!target.tooLarge && target.value < count)
        gMcuModule->procTarget = target.value;
}

int MCU_procWrite(CommandLine line)
{
    chooseProcTarget(line.text());
    const McuOps &ops = mcuEntries()[gMcuModule->procTarget].ops;
    return ops.procWrite ? ops.procWrite(line) : -1;
}

constexpr DeviceOps gMcuCdevOps{
    .open = countOpen<gMcuModule>,
    .release = countRelease<gMcuModule>,
    .ioctl = MCU_ioctl,
    .read = MCU_read,
    .write = MCU_write,
    .poll = MCU_poll,
};
constexpr ProcOps gMcuProcOps{.read = MCU_procRead, .write = MCU_procWrite};

}  // namespace

int ZEL_mcuInit()
{
    ZEL_miscGetCbParams().OpSyncMcu = MCU_syncMcu;

    auto mcu = gMcuModule.start();
    if (!mcu->mutex.create())
        return ZEL_FAIL("Create mutex failed !");
    if (!mcu->transfer.allocate(productLine() == ZEL_PRDT_LINE_RZ ? kRadarBufferSize : ZEL_MCU_MAX_TRANSFER))
        return ZEL_FAIL("JOQ_memCalloc is Fail!");
    if (!mcu->device.create("zelMcu", gMcuCdevOps))
        return ZEL_FAIL("Create MCU dev failed !");
    if (!mcu->proc.add(ZEL_drvGetProcHandle(), "zelMcu", gMcuProcOps))
        ZEL_ERROR("Create MCU proc failed !");
    ZEL_INFO("MCU init ok!");
    return mcu.commit();
}

int ZEL_mcuStop()
{
    if (!gMcuModule)
        return 0;
    gMcuModule.close();
    gMcuModule->proc.release();
    return gMcuModule->device.release() ? 0 : -1;
}

int ZEL_mcuDeinit()
{
    if (!gMcuModule)
        return 0;
    gMcuModule.close();
    // A device or mutex that cannot be deleted fails the stop; the proc file and the buffer go after them.
    const bool deleted = gMcuModule->device.release();
    const bool unlocked = gMcuModule->mutex.release();
    gMcuModule.reset();
    return deleted && unlocked ? 0 : -1;
}

}  // namespace zel
