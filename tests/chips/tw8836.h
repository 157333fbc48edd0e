// A TW8836 video processor: paged registers, the mailbox of its firmware, and the DMA engine with its SPI flash.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

class Tw8836 : public I2cRegisterModel {
public:
    static constexpr u32 kAddress = 0x45;
    static constexpr u32 kNever = ~0U;

    explicit Tw8836(u32 interruptPin) : interrupt(interruptPin) { general[0] = 0x36; }

    void raise() const
    {
        interrupt.drive(true);
        interrupt.drive(false);
    }

    [[nodiscard]] bool halted() const { return cpu[0xEC] == 0; }

    Bytes general = Bytes(256);                   // page 0
    Bytes cpu = Bytes(256).put(0xEC, hex("01"));  // page 4
    Bytes commands;
    bool answers = true;
    Bytes eventBeforeAnswers;  // reported ahead of each acknowledgement, as 07 and the alarm inputs are
    Bytes version = hex("01 02 03 04");

    Bytes flash = Bytes(3 * 4096, 0x5C);  // its start; the rest is not kept
    Bytes flashId = hex("ef 40 15");
    u32 busyReads = 0;    // for which each transfer shows as running
    int stuckOn = -1;     // an SPI command that is not carried out and never ends
    u32 spoiltPages = 0;  // so many of the next lose a byte on their way to the flash

private:
    Bytes &bank() { return page == 4 ? cpu : general; }

    u8 readRegister(u32 reg) override
    {
        if (reg == 0xFF)
            return page;
        if (reg == 0xC2)
            return xmemGranted ? 2 : 0;
        if (page == 4 && reg == 0xF4)
            return busyLeft == 0 ? 0 : (--busyLeft, 1);
        return bank()[reg];
    }

    void writeRegister(u32 reg, u8 value) override
    {
        if (reg == 0xFF)
            page = value;
        else if (reg == 0xC2)
            xmemGranted = value == 1;
        else if (page == 4)
            writeCpuPage(reg, value);
        else
            general[reg] = value;
        if (page == 0 && reg == 0x0F)
            obey(value);
    }

    void obey(u8 command)
    {
        commands.push_back(command);
        if (!answers || halted() || command == 0x02 || command == 0x13)
            return;
        if (!eventBeforeAnswers.empty()) {
            cpu.put(0xD0, eventBeforeAnswers);
            raise();
        }
        after(3ms, [this, command] {
            cpu.put(0xD0, Bytes{static_cast<u8>(command | 0x80)} + version);
            raise();
        });
    }

    void writeCpuPage(u32 reg, u8 value)
    {
        if (reg == 0xED)
            key = key << 8 | value;
        if (reg == 0xEC && std::exchange(key, 0) != 0x55AA)
            return;
        cpu[reg] = value;
        if (reg == 0xDD && xmemGranted)
            xmem[cpu[0xDC]++] = value;
        if (reg == 0xF4)
            transfer(cpu[0xFA], cpu[0xF3], cpu[0xFB] << 16 | cpu[0xFC] << 8 | cpu[0xFD]);
    }

    void transfer(u8 command, u8 mode, u32 address)
    {
        busyLeft = command == stuckOn ? kNever : busyReads;
        if (command == stuckOn)
            return;
        const u32 length = cpu[0xF5] << 16 | cpu[0xF8] << 8 | cpu[0xF9];
        const u32 target = cpu[0xF6] << 8 | cpu[0xF7];
        const bool wholePage = length == 256 && target == 0 && address + 256 <= flash.size() && !xmemGranted;
        const bool writable = std::exchange(writeEnabled, command == 0x06) && halted() && address < flash.size();

        if (command == 0x9F && target == 0x04D0 && length == 3)
            cpu.put(0xD0, flashId);
        if (command == 0x20 && mode == 0x44 && writable)
            flash.put(address & ~0xFFFU, Bytes(4096, 0xFF));
        if (command == 0x02 && mode == 0xC4 && writable && wholePage)
            program(address);
        if (command == 0x0B && mode == 0xE5 && wholePage) {
            xmem = flash.slice(address, 256);
            cpu.put(0xEE, be16(crcOf(xmem)));
        }
    }

    void program(u32 address)
    {
        const bool spoilt = spoiltPages > 0;
        spoiltPages -= spoilt ? 1 : 0;
        for (u32 i = spoilt ? 1 : 0; i < 256; ++i)
            flash[address + i] &= xmem[i];
    }

    // The remainder of the message and sixteen zero bits.
    static u16 crcOf(const Bytes &data)
    {
        u32 remainder = 0;
        for (const u8 byte : data + Bytes(2)) {
            for (int bit = 7; bit >= 0; --bit) {
                remainder = remainder << 1 | (byte >> bit & 1);
                remainder ^= remainder > 0xFFFF ? 0x11021 : 0;
            }
        }
        return remainder;
    }

    Pin interrupt;
    u8 page = 0;
    u16 key = 0;
    Bytes xmem = Bytes(256);
    bool xmemGranted = false;
    bool writeEnabled = false;
    u32 busyLeft = 0;
};

}  // namespace rig
