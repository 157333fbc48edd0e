// I2C register access that logs its failures.
#include "lib/logged_registers.h"

#include <algorithm>

namespace zel {
namespace {

// Gives false so that it can stand behind ||, where it runs and logs only after the access on the
// left has failed.
bool fail(Site site, const char *error)
{
    ZEL_ERROR_AT(site, "%s", error);
    return false;
}

}  // namespace

bool LoggedRegisters::create(u32 bus, u32 address, Site site)
{
    if (regs_.create(bus, address))
        return true;
    ZEL_ERROR_AT(site, "Fail to init I2C%d Device%d", bus, address);
    return false;
}

bool LoggedRegisters::read(u8 reg, MutableBytes values, Site site) const
{
    return regs_.read(reg, values) || fail(site, "Fail to read");
}

std::optional<u8> LoggedRegisters::read8(u8 reg, Site site) const
{
    u8 value = 0;
    // Goes through this class's read(), which has already logged a failure under the caller's
    // site.
    return read(reg, mutableBytesOf(value), site) ? std::optional(value) : std::nullopt;
}

bool LoggedRegisters::receive(MutableBytes bytes, Site site) const
{
    return regs_.receive(bytes) || fail(site, "Fail to read");
}

bool LoggedRegisters::write(u8 reg, Bytes values, Site site) const
{
    return regs_.write(reg, values) || fail(site, "Fail to write");
}

bool LoggedRegisters::run(const SetUpStep &step, Site site) const
{
    // A failure leaves two lines in the log: the general "Fail to write" from write8(), then the
    // step's own text. The pause is skipped.
    if (!write8(step.reg, step.value, site))
        return fail(site, step.error);
    if (step.pauseMs != 0)
        JOQ_msleep(step.pauseMs);
    return true;
}

bool LoggedRegisters::run(std::span<const SetUpStep> steps, Site site) const
{
    // The site is handed on explicitly; a default argument here would name the lambda instead of
    // the caller. Steps written before a failure stay in effect.
    return std::ranges::all_of(steps, [&](const SetUpStep &step) { return run(step, site); });
}

}  // namespace zel
