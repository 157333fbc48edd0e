/* The SoC's analogue inputs. */
#include "internal.h"

struct VEM_Adc {
    VEM_AdcParams params;
    bool started;
};

int VEM_adcCreate(const VEM_AdcParams *params, VEM_Adc **adc)
{
    VEM_Adc *created;

    if (!params || !adc)
        return -EINVAL;
    if (!VEM_SOC_HAS(adcRead))
        return -EOPNOTSUPP;
    if (!vemAdmitClaim(VEM_KIND_ADC))
        return -EBUSY;
    created = vemAlloc(VEM_KIND_ADC, sizeof(*created));
    if (!created)
        return -ENOMEM;
    created->params = *params;
    *adc = created;
    return 0;
}
EXPORT_SYMBOL(VEM_adcCreate);

int VEM_adcStart(VEM_Adc *adc, uint32_t setting)
{
    const int result = adc ? VEM_SOC_CALL(adcStart, &adc->params, setting) : -EINVAL;

    if (result == 0)
        adc->started = true;
    return result;
}
EXPORT_SYMBOL(VEM_adcStart);

int VEM_adcGetVolt(VEM_Adc *adc, uint32_t *value)
{
    return adc && value ? VEM_SOC_CALL(adcRead, &adc->params, value) : -EINVAL;
}
EXPORT_SYMBOL(VEM_adcGetVolt);

int VEM_adcStop(VEM_Adc *adc)
{
    int result;

    if (!adc)
        return -EINVAL;
    /* Another handle may have started the same input. */
    if (!adc->started)
        return 0;
    result = VEM_SOC_CALL(adcStop, &adc->params);
    if (result == 0)
        adc->started = false;
    return result;
}
EXPORT_SYMBOL(VEM_adcStop);

int VEM_adcDelete(VEM_Adc *adc)
{
    const int result = VEM_adcStop(adc);
    const int released = vemRelease(VEM_KIND_ADC, adc);

    return result ? result : released;
}
EXPORT_SYMBOL(VEM_adcDelete);
