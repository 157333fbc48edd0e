// The pin of a key.
#include "board/key/key_pin.h"

#include "board/key/zel_key.h"

namespace zel {

bool KeyPin::isConfigured(const ZEL_KeyItem &item)
{
    const bool present = Gpio(item.gpio).present();
    if (!present)
        ZEL_INFO("pKeyGpioCfg->keyGpio:ZEL_CFG_GPIO_INVA");
    return present;
}

KeyPin::~KeyPin()
{
    if (!claim_.release())
        ZEL_ERROR("VEM_gpioGetPin: %u failed !", gpio().pin());
}

bool KeyPin::open(const ZEL_KeyItem &item, Site site)
{
    item_ = item;
    if (item.claim != 1 || claim_.claimInput(gpio()))
        return true;
    ZEL_ERROR_AT(site, "VEM_gpioGetPin: %u failed !", gpio().pin());
    return false;
}

void KeyPin::report(u32 level) const
{
    KEY_report(item_.code, level == item_.activeLevel ? ZEL_KEY_PRESSED : ZEL_KEY_RELEASED);
}

}  // namespace zel
