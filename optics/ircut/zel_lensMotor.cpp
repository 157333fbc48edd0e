// The BU24036 and motor-step drivers. They own no hardware: another module moves these filters along with the lens.
#include "optics/ircut/zel_ircut.h"

namespace zel {
namespace {

// Forwards filter operations to the table that the other module handed to ZEL_ircutRegister.
// Opening copies that table and the parameters in here, so a table replaced later counts from the
// next open on. OpOpen fills outerHandle, which the close and status calls then pass back to the
// other module. The two drivers differ only in how they fill the parameters and in which
// operations they offer.
struct LensMotor {
    const char *name;
    IrcutOps ops;  // as they were at the open
    IrcutOpenParam param;
    u32 outerHandle = 0;
};

// Folds every nonzero result into -1 and logs the driver and the operation with it.
int verdict(const LensMotor &motor, const char *operation, int result, Site site = {})
{
    return result == 0 ? 0 : ZEL_FAIL_AT(site, "%s %s is fail!", motor.name, operation);
}

// The settings are moved into the handle's own object before OpOpen runs, because OpOpen is given
// pointers to param and outerHandle inside it.
int openLensMotor(DriverState &handle, const LensMotor &settings, u32 value, Site site = {})
{
    auto *motor = handle.create<LensMotor>(settings);
    if (!motor)
        return ZEL_FAIL_AT(site, "Fail to malloc memory!");
    // Null as long as no module has registered a table for this type.
    if (!motor->ops.OpOpen)
        return -1;
    return verdict(*motor, "OpOpen", motor->ops.OpOpen(&motor->param, &motor->outerHandle, value), site);
}

int bu24036_open(const IrcutOps &publicOps, const ZEL_IrcutCfg &cfg, DriverState &handle)
{
    const IrcutOpenParam param{.type = ZEL_IRCUT_BU24036, .params = {cfg.lensParam}};
    return openLensMotor(handle, {"bu24036", publicOps, param}, cfg.lensParam);
}

int motorStep_open(const IrcutOps &publicOps, const ZEL_IrcutCfg &cfg, DriverState &handle)
{
    // The casts are needed because a braced list allows no narrowing. They keep the low 16 bits: a
    // count of 65537 would arrive as 1. The fog steps also go uncast to openLensMotor, as its
    // value argument.
    const IrcutOpenParam param{
        .type = ZEL_IRCUT_MOTOR_STEP,
        .params = {cfg.motorParams[0], cfg.motorParams[1], cfg.motorParams[2], static_cast<u16>(cfg.daySteps),
                   static_cast<u16>(cfg.nightSteps), static_cast<u16>(cfg.fogSteps)},
    };
    return openLensMotor(handle, {"motorStep", publicOps, param}, cfg.fogSteps);
}

int closeLensMotor(LensMotor &motor, u32 id)
{
    return motor.ops.OpClose ? verdict(motor, "OpClose", motor.ops.OpClose(motor.outerHandle, id)) : -1;
}

// With the state as a template argument, each instance has the plain signature of a run operation
// and fits straight into the tables below.
template <u32 State>
int setStatus(LensMotor &motor)
{
    return motor.ops.OpSetStatus ? verdict(motor, "OpSetStatus", motor.ops.OpSetStatus(motor.outerHandle, State)) : -1;
}

int getStatus(LensMotor &motor, u32 &state)
{
    return motor.ops.OpGetStatus ? verdict(motor, "OpGetStatus", motor.ops.OpGetStatus(motor.outerHandle, &state)) : -1;
}

// Fog is left out here and zero in the table below. Neither offers getChipStatus, so that ioctl
// answers -1 with status 0.
constexpr IrcutPrivOps kBu24036Ops{
    .open = bu24036_open,
    .close = onState<closeLensMotor>,
    .runDay = onState<setStatus<ZEL_IRCUT_DAY>>,
    .runNight = onState<setStatus<ZEL_IRCUT_NIGHT>>,
    .runZero = onState<setStatus<ZEL_IRCUT_ZERO>>,
    .getStatus = onState<getStatus>,
};

constexpr IrcutPrivOps kMotorStepOps{
    .open = motorStep_open,
    .close = onState<closeLensMotor>,
    .runDay = onState<setStatus<ZEL_IRCUT_DAY>>,
    .runNight = onState<setStatus<ZEL_IRCUT_NIGHT>>,
    .runFog = onState<setStatus<ZEL_IRCUT_FOG>>,
    .getStatus = onState<getStatus>,
};

}  // namespace

int ZEL_bu24036Init() { return registerIrcutDriver({ZEL_IRCUT_BU24036}, kBu24036Ops); }

int ZEL_bu24036Exit() { return 0; }

int ZEL_motorStepInit() { return registerIrcutDriver({ZEL_IRCUT_MOTOR_STEP}, kMotorStepOps); }

int ZEL_motorStepExit() { return 0; }

}  // namespace zel
