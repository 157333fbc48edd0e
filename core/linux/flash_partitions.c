/* The flash's partitions, as the device tree describes them. */
#include "core/linux/flash_partitions.h"

#include <linux/of.h>
#include <linux/string.h>

/* Sizes and offsets alike have as many cells as a size. */
static bool read_number(struct device_node *node, const char *property, u64 *number)
{
    u32 cell = 0;

    if (of_n_size_cells(node) == 2)
        return of_property_read_u64(node, property, number) == 0;
    const bool found = of_property_read_u32(node, property, &cell) == 0;
    *number = cell;
    return found;
}

static ZelPartitionsResult read_partition(struct device_node *node, SysPartition *partition)
{
    const char *name;
    u64 offset, size, backup_offset;

    if (of_property_read_string(node, "part_name", &name))
        return ZEL_PARTITIONS_NO_NAME;
    if (!read_number(node, "part_offset", &offset))
        return ZEL_PARTITIONS_NO_OFFSET;
    if (!read_number(node, "part_size", &size))
        return ZEL_PARTITIONS_NO_SIZE;
    if (!read_number(node, "part_backupOffset", &backup_offset))
        return ZEL_PARTITIONS_NO_BACKUP_OFFSET;

    *partition = (SysPartition){.size = size, .offset = offset, .backupOffset = backup_offset};
    memcpy(partition->name, name, strnlen(name, sizeof(partition->name) - 1));
    return ZEL_PARTITIONS_READ;
}

ZelPartitionsResult ZEL_readPartitionNodes(SysPartitionTable *table)
{
    struct device_node *parent = of_find_node_by_path("/flash@0/partitions");
    if (!parent)
        return ZEL_PARTITIONS_NO_NODE;

    ZelPartitionsResult result = ZEL_PARTITIONS_READ;
    struct device_node *node = of_get_next_child(parent, NULL);
    while (node && result == ZEL_PARTITIONS_READ && table->count < ZEL_MAX_PARTITIONS) {
        result = read_partition(node, &table->partitions[table->count++]);
        node = of_get_next_child(parent, node);
    }
    of_node_put(node);
    of_node_put(parent);
    return result;
}
