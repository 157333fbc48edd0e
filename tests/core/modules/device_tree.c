/* Alters the board's device tree, and puts it back when it unloads. */
#include <linux/of.h>
#include <linux/string.h>

#include "tests/rig/kernel/rig.h"

#define MAX_CHANGES 16

static struct change {
    struct device_node *node;
    const char *name;
    const char *full_name;
    struct property *property;
    struct property was;
    u8 value[32] __aligned(4);
} changes[MAX_CHANGES];
static int change_count;

static struct change *begin_change(const char *path, const char *property)
{
    struct device_node *node = of_find_node_by_path(path);
    struct property *found = property ? of_find_property(node, property, NULL) : NULL;

    of_node_put(node); /* the nodes that the board boots with are never freed */
    if (!node || (property && !found) || change_count == MAX_CHANGES)
        return NULL;
    changes[change_count] = (struct change){node, node->name, node->full_name, found};
    if (found)
        changes[change_count].was = *found;
    return &changes[change_count++];
}

/* The property, or without one the node itself. */
int tree_hide(const char *path, const char *property)
{
    struct change *change = begin_change(path, property);

    if (!change)
        return -ENOENT;
    if (property) {
        change->property->name = "hidden";
    } else {
        change->node->name = "hidden";
        change->node->full_name = "/hidden";
    }
    return 0;
}
EXPORT_SYMBOL_GPL(tree_hide);

int tree_set(const char *path, const char *property, const void *value, u32 length)
{
    struct change *change = length <= sizeof(change->value) ? begin_change(path, property) : NULL;

    if (!change)
        return -ENOENT;
    change->property->value = memcpy(change->value, value, length);
    change->property->length = length;
    return 0;
}
EXPORT_SYMBOL_GPL(tree_set);

void tree_restore(void)
{
    while (change_count > 0) {
        const struct change *change = &changes[--change_count];

        change->node->name = change->name;
        change->node->full_name = change->full_name;
        if (change->property)
            *change->property = change->was;
    }
}
EXPORT_SYMBOL_GPL(tree_restore);

static void __exit device_tree_exit(void) { tree_restore(); }
module_exit(device_tree_exit);

MODULE_LICENSE("GPL");
