// Resets the crypto chip, and tells the interface language.
#include "board/crypt/zel_crypt.h"

#include "core/cfg/zel_cfg.h"
#include "core/misc/zel_misc.h"
#include "lib/gpio.h"
#include "lib/log.h"
#include "lib/module_state.h"
#include "lib/text.h"

namespace zel {
namespace {

constexpr u32 kResetMs = 800;

struct Crypt {
    ZEL_CryptCfg cfg;
    Pin pin;
};
constinit ModuleState<Crypt> gCryptObj;

int ZEL_cryptGetLanguage(std::span<char> name)
{
    const auto crypt = gCryptObj.use();
    if (!crypt)
        return -1;

    u32 language = crypt->cfg.language;
    if (crypt->cfg.mode != ZEL_CRYPT_NONE) {
        const std::optional<u32> level = Gpio(crypt->cfg.gpio).level();
        if (!level)
            return ZEL_FAIL("VEM_gpioGetLevel %d failed!", crypt->cfg.gpio);
        language = *level == crypt->cfg.level ? ZEL_LANGUAGE_SIMP_CHINESE : ZEL_LANGUAGE_ENGLISH;
    }
    if (language == ZEL_LANGUAGE_SIMP_CHINESE)
        storeText(name, "SimpChinese");
    else if (language == ZEL_LANGUAGE_ENGLISH)
        storeText(name, "English");
    return 0;
}

int setUpPin(Pin &pin, const ZEL_CryptCfg &cfg)
{
    const Gpio gpio(cfg.gpio);
    switch (cfg.mode) {
    case ZEL_CRYPT_CHIP:
        if (!pin.claimOutput(gpio))
            return ZEL_FAIL("get pin %d failed!", gpio.pin());
        pin.pulse(inverse(cfg.level), kResetMs);
        return 0;
    case ZEL_CRYPT_LANGUAGE_PIN:
        return pin.claimInput(gpio) ? 0 : ZEL_FAIL("VEM_gpioGetPin: %u failed !", cfg.gpio);
    case ZEL_CRYPT_NONE:
        ZEL_INFO("No crypt, get the language by hwid!");
        return 0;
    default:
        return 0;
    }
}

}  // namespace

int ZEL_cryptInit()
{
    ZEL_miscGetCbParams().OpGetLanguage = ZEL_cryptGetLanguage;
    const auto *cfg = cfgRecord<ZEL_CryptCfg>(ModuleId::Crypt);
    if (!cfg) {
        ZEL_WARN("%s", cfgPresent(ModuleId::Crypt) ? "  this device does not  have pCryptCfg cfg !!"
                                                   : "Get crypt cfg failed! ");
        return 0;
    }
    ZEL_INFO("sclGpio = [%d], sdaGpio = [%d]", cfg->sclGpio, cfg->sdaGpio);

    // A pin that another module holds can still be read, so the language is told after a failure too.
    auto crypt = gCryptObj.start(*cfg);
    const int result = setUpPin(crypt->pin, *cfg);
    crypt.commit();
    return result;
}

int ZEL_cryptExit()
{
    gCryptObj.reset();
    return 0;
}

}  // namespace zel
