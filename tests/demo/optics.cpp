// The default board's lens: an IR-cut filter on a DRV8835 stepper, a DC iris on PWM 0, and a PTZ head.
#include <zel/ircut.h>
#include <zel/iris.h>
#include <zel/ptz.h>

#include "tests/chips/stepper_motor.h"
#include "tests/demo/demo.h"

namespace {

const demo::Fitting kFilter([](rig::Board &board) {
    constexpr rig::u16 kIrCtl = 20;
    constexpr rig::u16 kDetector = 21;
    board.attach<rig::StepperMotor>(rig::StepperMotor::Steps::Half, 16, kIrCtl).addBarrier(kDetector, 0, true);
    board.configure(zel::ModuleId::Ircut, ZEL_IrcutCfg{.type = ZEL_IRCUT_DRV8835,
                                                       .daySteps = 60,
                                                       .nightSteps = 60,
                                                       .fogSteps = 180,
                                                       .homingDirection = 1,
                                                       .bridgeGpios = {16, 17, 18, 19},
                                                       .enableGpio = VEM_GPIO_NONE,
                                                       .controlGpio = VEM_GPIO_NONE,
                                                       .irCtlGpio = kIrCtl,
                                                       .detectorGpios = {kDetector, VEM_GPIO_NONE},
                                                       .speedIndex = 3});
});

const demo::Fitting kIris([](rig::Board &board) {
    ZEL_IrisCfg iris{.irisType = ZEL_IRIS_TYPE_DC, .devType = ZEL_IRIS_DEV_PWM};
    iris.pwm = {.channel = 0, .activeLevel = 1};
    board.configure(zel::ModuleId::Iris, iris);
});

const demo::Fitting kHead([](rig::Board &board) {
    board.configure(zel::ModuleId::PtzType, ZEL_PtzTypeCfg{.type = 1});
});

}  // namespace
