/* The flash's partitions, as the device tree describes them. */
#ifndef ZEL_FLASH_PARTITIONS_H
#define ZEL_FLASH_PARTITIONS_H

#include <zel/partition.h>

C_DECLS_BEGIN

typedef enum {
    ZEL_PARTITIONS_READ,
    ZEL_PARTITIONS_NO_NODE, /* there is no "/flash@0/partitions" */
    ZEL_PARTITIONS_NO_NAME, /* this and the rest: a child's property is missing or too short */
    ZEL_PARTITIONS_NO_OFFSET,
    ZEL_PARTITIONS_NO_SIZE,
    ZEL_PARTITIONS_NO_BACKUP_OFFSET,
} ZelPartitionsResult;

/* Fills a zeroed table with as many partitions as fit. */
ZelPartitionsResult ZEL_readPartitionNodes(SysPartitionTable *table);

C_DECLS_END

#endif
