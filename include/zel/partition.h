/* /dev/zelPartion: how the board's flash is divided. */
#ifndef ZEL_PARTITION_H
#define ZEL_PARTITION_H

#include <zel/types.h>

#define ZEL_PARTITION_GET_TABLE ZEL_IOCTL('X', 0)     /* PartitionTable, out */
#define ZEL_PARTITION_GET_RECORD_63 ZEL_IOCTL('X', 1) /* that configuration record, out */
#define ZEL_PARTITION_GET_RECORD_77 ZEL_IOCTL('X', 3) /* that configuration record, out */
#define ZEL_PARTITION_GET_DETAILS ZEL_IOCTL('X', 6)   /* PartitionListRequest, in and out */

#define ZEL_PARTITION_RECORD_63_SIZE 16u
#define ZEL_PARTITION_RECORD_77_SIZE 32u

#define ZEL_MAX_PARTITIONS 32u
#define ZEL_PARTITION_NAME_SIZE 16

/* Applications get each offset with the index of its flash chip added at this bit. */
#define ZEL_PARTITION_FLASH_SHIFT 24

/* Of the size and the offsets, the low 32 bits. */
typedef struct {
    char name[ZEL_PARTITION_NAME_SIZE];
    uint32_t size;
    uint32_t offset;
    uint32_t flashIndex;
    uint32_t backupOffset;
    uint32_t reserved[4];
} PartitionInfo;
ASSERT_SIZE(PartitionInfo, 48);

typedef struct PartitionTable {
    uint32_t count;
    PartitionInfo partitions[ZEL_MAX_PARTITIONS];
} PartitionTable;
ASSERT_SIZE(PartitionTable, 1540);

typedef struct {
    char name[ZEL_PARTITION_NAME_SIZE];
    uint64_t size;
    uint64_t offset;
    uint32_t reserved0;
    uint32_t flashIndex;
    uint64_t backupOffset;
    uint32_t reserved1[2];
} PartitionDetails;
ASSERT_SIZE(PartitionDetails, 56);
ASSERT_OFFSET(PartitionDetails, backupOffset, 40);

/* Ask first with a null buffer for the count, then again with room for that many PartitionDetails. */
typedef struct {
    uint32_t count; /* out only */
    ZelUserAddress buffer;
} PartitionListRequest;
ASSERT_SIZE(PartitionListRequest, 8);

/* Packed, since the entries follow a single word. */
typedef struct __attribute__((packed, aligned(4))) {
    char name[ZEL_PARTITION_NAME_SIZE];
    uint64_t size;
    uint64_t offset;
    uint32_t reserved0;
    uint32_t flashIndex;
    uint32_t reserved1[2];
    uint64_t backupOffset;
} SysPartition;
ASSERT_SIZE(SysPartition, 56);
ASSERT_OFFSET(SysPartition, backupOffset, 48);

/* What the flash's own driver may export as "sys_mtd_part". */
typedef struct {
    uint32_t count;
    SysPartition partitions[ZEL_MAX_PARTITIONS];
} SysPartitionTable;
ASSERT_SIZE(SysPartitionTable, 1796);

#endif
