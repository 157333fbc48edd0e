// /dev/zelPartion: the flash's partitions, from the flash's own driver or else from the device tree.
#include "core/partition/zel_partition.h"

#include "core/cfg/zel_cfg.h"
#include "core/linux/flash_partitions.h"
#include "lib/char_device.h"
#include "lib/counted_opens.h"
#include "lib/list.h"
#include "lib/memory.h"
#include "lib/module_state.h"
#include "lib/outside_symbol.h"
#include "lib/text.h"

namespace zel {
namespace {

constexpr CopyErrors kCopyErrors{"Copy from user failed !", "Copy data to user failed !"};

struct PartitionModule {
    OutsideSymbol<const SysPartitionTable> exported{"sys_mtd_part"};
    SysPartitionTable scanned;  // in its place
    PartitionTable table;
    Mutex mutex;  // guards the open count and nothing else
    OpenCount opens;
    CharDevice device;
};
constinit ModuleState<PartitionModule> gPartionCtlObj;

std::span<const SysPartition> sysMtdPart()
{
    const SysPartitionTable &table = gPartionCtlObj->exported ? *gPartionCtlObj->exported : gPartionCtlObj->scanned;
    return atMost(table.partitions, table.count);
}

int ZEL_PartionScanDt(SysPartitionTable &table)
{
    switch (ZEL_readPartitionNodes(&table)) {
    case ZEL_PARTITIONS_READ:
        break;
    case ZEL_PARTITIONS_NO_NODE:
        return ZEL_FAIL("open flashNode failed, parent_onde is NULL.");
    case ZEL_PARTITIONS_NO_NAME:
        return ZEL_FAIL("partition scan dt, get part_name failed");
    case ZEL_PARTITIONS_NO_OFFSET:
        return ZEL_FAIL("partition scan dt, read part_offset failed");
    case ZEL_PARTITIONS_NO_SIZE:
        return ZEL_FAIL("partition scan dt, read part_size failed");
    case ZEL_PARTITIONS_NO_BACKUP_OFFSET:
        return ZEL_FAIL("partition scan dt, read offset failed");
    }
    return 0;
}

// As a PartitionInfo, which keeps the low words, or as PartitionDetails.
template <class Entry>
Entry forApplications(const SysPartition &partition)
{
    const u32 flashBase = partition.flashIndex << ZEL_PARTITION_FLASH_SHIFT;
    Entry entry{};
    storeText(entry.name, textOf(partition.name));
    entry.size = partition.size;
    entry.offset = partition.offset + flashBase;
    entry.flashIndex = partition.flashIndex;
    entry.backupOffset = partition.backupOffset + flashBase;
    return entry;
}

int replyWithRecord(const IoctlArg &arg, ModuleId id, u32 size)
{
    const Bytes record = cfgBytes(id);
    return record.size() >= size && arg.writeBytes(record.first(size)) ? 0 : -1;
}

int listDetails(const IoctlArg &arg, PartitionListRequest &request)
{
    const auto partitions = sysMtdPart();
    request.count = partitions.size();
    if (request.buffer == 0)
        return 0;

    Buffer<PartitionDetails> details;
    if (!details.allocate(partitions.size()))
        return ZEL_FAIL("malloc fail");
    std::ranges::transform(partitions, details.begin(), forApplications<PartitionDetails>);
    return arg.at(request.buffer).writeBytes(bytesOfAll(details.span())) ? 0 : -1;
}

int Partion_ioctl(DeviceFile, u32 command, UserPtr argument)
{
    const IoctlArg arg(argument, kCopyErrors);
    switch (command) {
    case ZEL_PARTITION_GET_TABLE:
        return arg.reply(gPartionCtlObj->table);
    case ZEL_PARTITION_GET_RECORD_63:
        return replyWithRecord(arg, ModuleId{63}, ZEL_PARTITION_RECORD_63_SIZE);
    case ZEL_PARTITION_GET_RECORD_77:
        return replyWithRecord(arg, ModuleId{77}, ZEL_PARTITION_RECORD_77_SIZE);
    case ZEL_PARTITION_GET_DETAILS:
        return arg.inOut<PartitionListRequest>([&](auto &request) { return listDetails(arg, request); });
    default:
        ZEL_INFO("The cmd %u is invalid", command);
        return -1;
    }
}

constexpr DeviceOps gPzrtionCdevOps{
    .open = countOpen<gPartionCtlObj>, .release = countRelease<gPartionCtlObj>, .ioctl = Partion_ioctl};

}  // namespace

int ZEL_PartionInit()
{
    auto module = gPartionCtlObj.start();
    if (!module->exported && ZEL_PartionScanDt(module->scanned) != 0)
        return ZEL_FAIL("ZEL_PartionScanDt failed !");
    if (!module->mutex.create())
        return -1;

    const auto partitions = sysMtdPart();
    module->table.count = partitions.size();
    std::ranges::transform(partitions, module->table.partitions, forApplications<PartitionInfo>);

    if (!module->device.create("zelPartion", gPzrtionCdevOps))
        return ZEL_FAIL("Create Partion dev failed !");
    ZEL_DETAIL("ZEL_PartionInit ok!!");
    return module.commit();
}

int ZEL_PartionExit()
{
    gPartionCtlObj.reset();
    return 0;
}

int ZEL_PartionInfoGet(PartitionTable &table)
{
    const auto module = gPartionCtlObj.use();
    if (!module)
        return -1;
    table = module->table;
    return 0;
}

}  // namespace zel
