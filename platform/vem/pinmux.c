/* Pin multiplexing. */
#include "internal.h"

/* Only claims: some callers pass zeros here and name the function later, and the pin must not be misrouted meanwhile.
 */
int VEM_pinmuxGetPin(uint32_t pin, uint32_t function, uint32_t attribute, uint32_t reserved)
{
    if (pin >= VEM_GPIO_NONE)
        return -EINVAL;
    if (!vemAdmitClaim(VEM_KIND_MUX_PIN))
        return -EBUSY;
    return VEM_SOC_HAS(pinmuxSet) ? vemClaimExclusive(VEM_KIND_MUX_PIN, pin) : -EOPNOTSUPP;
}
EXPORT_SYMBOL(VEM_pinmuxGetPin);

int VEM_pinmuxSetVal(uint32_t pin, const VEM_PinmuxValue *value)
{
    if (pin >= VEM_GPIO_NONE || !value)
        return -EINVAL;
    return VEM_SOC_CALL(pinmuxSet, pin, value->function, value->attribute);
}
EXPORT_SYMBOL(VEM_pinmuxSetVal);

int VEM_pinmuxPutPin(uint32_t pin) { return vemReleaseExclusive(VEM_KIND_MUX_PIN, pin); }
EXPORT_SYMBOL(VEM_pinmuxPutPin);
