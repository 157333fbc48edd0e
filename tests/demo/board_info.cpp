// The default board's front panel, channel map, and pins that go by purpose: 48 to 53.
#include <zel/board_info.h>
#include <zel/maps.h>

#include "tests/demo/demo.h"

namespace {

const demo::Fitting kBoardInfo([](rig::Board &board) {
    board.configure(zel::ModuleId::FaceBoard,
                    ZEL_FaceBoardCfg{.mode = 1, .alarmInCnt = 2, .alarmOutCnt = 1, .ledExCnt = 1});
    board.configure(zel::ModuleId::ChnMap, ZEL_ChnMapCfg{.productLine = rig::Hwid::Elu});
    board.configure<ZEL_GpioStateCfg>(zel::ModuleId::GpioState, {
                                                                    {ZEL_GPIO_STATE_SWITCH_INPUT, 48},
                                                                    {ZEL_GPIO_STATE_SWITCH_INPUT, 49},
                                                                    {ZEL_GPIO_STATE_FIRST_INPUT, 50, 1},
                                                                    {ZEL_GPIO_STATE_SECOND_INPUT, 51, 1},
                                                                    {ZEL_GPIO_STATE_SPI_CONTROL, 52},
                                                                    {ZEL_GPIO_STATE_SPEAKER_VOLUME, 53},
                                                                    {.gpio = VEM_GPIO_NONE},
                                                                });
});

}  // namespace
