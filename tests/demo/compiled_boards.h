// The boards that the driver knows without a peripherals.bin: which products have one, and the chips that each
// board's compiled table names, at the places where the emulated board carries them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tests/chips/ak7755.h"
#include "tests/chips/fpga.h"
#include "tests/chips/inertial.h"
#include "tests/chips/rx_clock.h"
#include "tests/chips/tavro.h"
#include "tests/chips/thermometers.h"
#include "tests/chips/uart_bridges.h"
#include "tests/rig/rig.h"

namespace demo {

// I2C chips as bus and address.
using I2cChips = std::vector<std::pair<rig::u32, rig::u32>>;

// Each attaches the chips of one board and returns those that hear from the driver at load; the codec and the video
// link wait for their devices to be used.
namespace chips {

constexpr rig::u32 kCrovuVersionPin = 8;

inline I2cChips clockAndCodec(rig::Board &board)
{
    board.attach<rig::Rx8010>(1, rig::RxClock::kAddress);
    board.attach<rig::Ak7755>(0, rig::Ak7755::kAddress);
    return {{1, rig::RxClock::kAddress}};
}

inline I2cChips videoLink(rig::Board &board)
{
    board.attach<rig::Tavro>(0, rig::Tavro::kAddress, 0x69);
    return clockAndCodec(board);
}

// The time is kept in the SoC.
inline I2cChips hivra(rig::Board &board)
{
    board.attach<rig::Tavro>(0, rig::Tavro::kAddress, 0x69);
    board.attach<rig::Ak7755>(0, rig::Ak7755::kAddress);
    return {};
}

inline I2cChips jentu(rig::Board &board)
{
    board.attach<rig::Rx8010>(1, rig::RxClock::kAddress);
    board.attach<rig::Tmp75>(6, 0x48).sense(20);
    return {{1, rig::RxClock::kAddress}, {6, 0x48}};
}

inline I2cChips withCodec(rig::Board &board)
{
    board.attach<rig::Ak7755>(0, rig::Ak7755::kAddress);
    return jentu(board);
}

// The FPGA's register and configuration ports on SPI bus 3.
inline I2cChips traffic(rig::Board &board)
{
    board.attach<rig::FpgaRegisters>(3, 0);
    board.attach<rig::FpgaConfigPort>(3, 1, 4096);
    return withCodec(board);
}

inline I2cChips dufra(rig::Board &board)
{
    board.attach<rig::Tavro>(0, rig::Tavro::kAddress, 0x69);
    return traffic(board);
}

// The later hardware version, with the UART bridge on bus 4 and the IMU on bus 7.
inline I2cChips crovu(rig::Board &board)
{
    board.pin(kCrovuVersionPin).drive(true);
    auto found = traffic(board);
    board.attach<rig::OnI2c<rig::Sc16is752>>(4, 0x48, 124);
    board.attach<rig::Mpu6500>(7, 0x68, 192);
    found.insert(found.end(), {{4, 0x48}, {7, 0x68}});
    return found;
}

// Hardware version 0 has both on bus 5.
inline I2cChips crovuVersion0(rig::Board &board)
{
    board.pin(kCrovuVersionPin).drive(false);
    auto found = traffic(board);
    board.attach<rig::OnI2c<rig::Sc16is752>>(5, 0x49, 123);
    board.attach<rig::Mpu6500>(5, 0x68, 193);
    found.insert(found.end(), {{5, 0x49}, {5, 0x68}});
    return found;
}

}  // namespace chips

struct CompiledBoard {
    const char *product;
    rig::u32 line;
    I2cChips (*attach)(rig::Board &board);
};

// One product of each type in the board list. Line and name make the board: see core/boards/.
inline constexpr CompiledBoard kCompiledBoards[] = {
    {"Nepto", rig::Hwid::Qe, chips::clockAndCodec},
    {"Hivra", rig::Hwid::Jy, chips::hivra},
    {"Nolvas", rig::Hwid::Jy, chips::hivra},
    {"Brelo", rig::Hwid::Omu, chips::crovu},
    {"Brelo-M", rig::Hwid::Omu, chips::crovu},
    {"Crovu", rig::Hwid::Omu, chips::crovu},
    {"Crovu-M", rig::Hwid::Omu, chips::crovu},
    {"Mezrat", rig::Hwid::Omu, chips::crovu},
    {"Pravu", rig::Hwid::Omu, chips::crovu},
    {"Varnu", rig::Hwid::Omu, chips::crovu},
    {"Varnu-S3", rig::Hwid::Omu, chips::crovu},
    {"Sulta", rig::Hwid::Omu, chips::crovu},
    {"Sulta-M", rig::Hwid::Omu, chips::crovu},
    {"Harkip", rig::Hwid::Omu, chips::crovu},
    {"Trolva", rig::Hwid::Omu, chips::crovu},
    {"Trolva-M", rig::Hwid::Omu, chips::crovu},
    {"Bunzo", rig::Hwid::Omu, chips::crovu},
    {"Glenvo", rig::Hwid::Omu, chips::crovu},
    {"Wispo", rig::Hwid::Omu, chips::crovu},
    {"Yoltra", rig::Hwid::Omu, chips::crovu},
    {"Zimbor", rig::Hwid::Omu, chips::crovu},
    {"Rimbo", rig::Hwid::Omu, chips::dufra},
    {"Tevro", rig::Hwid::Omu, chips::dufra},
    {"Gorpa", rig::Hwid::Omu, chips::videoLink},
    {"Wazdel-IRLZF", rig::Hwid::Omu, chips::videoLink},
    {"Qesta-LZF", rig::Hwid::Omu, chips::videoLink},
    {"Qesta-IRLZF", rig::Hwid::Omu, chips::videoLink},
    {"Qesta-RIRLZF", rig::Hwid::Omu, chips::videoLink},
    {"Jentu", rig::Hwid::Omu, chips::jentu},
    {"Rendow", rig::Hwid::Omu, chips::jentu},
    {"Sample-OMU", rig::Hwid::Omu, chips::jentu},
    {"Kulva", rig::Hwid::Omu, chips::withCodec},
    {"Lurma-LF4", rig::Hwid::Omu, chips::withCodec},
    {"Lurma-LF4-S", rig::Hwid::Omu, chips::withCodec},
    {"Yundo-LF4", rig::Hwid::Omu, chips::withCodec},
    {"Sample-OMU-FD", rig::Hwid::Omu, chips::withCodec},
    {"Sample-OMU-FE", rig::Hwid::Omu, chips::withCodec},
};

// Identifies the product as its boot parameters would, leaves peripherals.bin out, and wires the board's chips, or
// those that `attach` gives in their place. Throws for a product without a compiled board.
inline I2cChips fitCompiledBoard(rig::Board &board, std::string_view product,
                                 I2cChips (*attach)(rig::Board &board) = nullptr)
{
    for (const CompiledBoard &compiled : kCompiledBoards) {
        if (compiled.product != product)
            continue;
        board.hwid.product = compiled.product;
        board.hwid[rig::Hwid::Line] = compiled.line;
        board.setPeripheralsFile(std::nullopt);
        return (attach ? attach : compiled.attach)(board);
    }
    std::string known;
    for (const CompiledBoard &compiled : kCompiledBoards) {
        known += known.empty() ? "" : ", ";
        known += compiled.product;
    }
    throw std::invalid_argument("no compiled board for the product " + std::string(product) +
                                "; these have one: " + known);
}

}  // namespace demo
