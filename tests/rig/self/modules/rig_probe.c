/* A bit-banging driver, for the rig's own tests. */
#include <linux/module.h>
#include <vem.h>

/* Toggles one pin and reads another straight after. Returns how often that showed the opposite level. */
int probe_count_inversions(u32 output, u32 input, u32 rounds)
{
    int count = 0;

    for (u32 round = 1; round <= rounds; round++) {
        u32 level;

        VEM_gpioSetLevel(output, round % 2);
        if (VEM_gpioGetLevel(input, &level) == 0 && level != round % 2)
            count++;
    }
    return count;
}
EXPORT_SYMBOL_GPL(probe_count_inversions);

MODULE_LICENSE("GPL");
