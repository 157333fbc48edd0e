// The table of the flash's partitions.
#pragma once

#include <zel/partition.h>

namespace zel {

int ZEL_PartionInit();
int ZEL_PartionExit();

int ZEL_PartionInfoGet(PartitionTable &table);  // -1 on a board that describes none

}  // namespace zel
