/* The reserved memory region "memlimit", as the device tree describes it. */
#include "core/linux/reserved_memory.h"

#include <linux/of.h>

/* The size is taken to have as many cells as the address. The low cell of each comes last. */
static ZelMemlimitResult read_region(const struct device_node *node, u32 cells, ZelMemoryRegion *region)
{
    if (!of_find_property(node, "reg", NULL))
        return ZEL_MEMLIMIT_NO_REG;
    if (cells != 1 && cells != 2)
        return ZEL_MEMLIMIT_BAD_CELLS;
    if (of_property_read_u32_index(node, "reg", cells - 1, &region->base) ||
        of_property_read_u32_index(node, "reg", 2 * cells - 1, &region->size))
        return ZEL_MEMLIMIT_NO_REG;
    return ZEL_MEMLIMIT_FOUND;
}

ZelMemlimitResult ZEL_findMemlimitNode(ZelMemoryRegion *region)
{
    struct device_node *parent = of_find_node_by_path("/reserved-memory");
    if (!parent)
        return ZEL_MEMLIMIT_NO_PARENT;

    u32 cells;
    if (of_property_read_u32(parent, "#address-cells", &cells))
        cells = 1;

    struct device_node *node = of_get_child_by_name(parent, "memlimit");
    const ZelMemlimitResult result = node ? read_region(node, cells, region) : ZEL_MEMLIMIT_NO_NODE;
    of_node_put(node);
    of_node_put(parent);
    return result;
}
