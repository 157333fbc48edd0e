// Serial EEPROMs: a write wraps in its page, and the chip is deaf while it stores that.
#pragma once

#include "tests/rig/rig.h"

namespace rig {

// Models two EEPROMs over shared cells, one on I2C and one on SPI. Both store data through
// writePage, which starts a busy period that isBusy compares with the clock. The I2C chip refuses
// transfers during it, while the SPI chip decides at select whether to ignore the whole
// transaction.
class EepromCells {
public:
    Bytes cells;

protected:
    EepromCells(size_t size, u32 pageSize) : cells(size, 0xff), pageSize(pageSize) {}

    [[nodiscard]] bool isBusy() const { return now() < busyUntil; }

    void writePage(u32 address, ByteView data)
    {
        // With pages of 64, three bytes written at 126 land in 126, 127 and 64, as only the offset
        // within the page advances.
        const u32 page = address % cells.size() / pageSize * pageSize;
        for (const u8 byte : data)
            cells[page + address++ % pageSize] = byte;
        busyUntil = now() + 5ms;
    }

private:
    u32 pageSize;
    Time busyUntil{};
};

class Cat24c256 : public I2cModel, public EepromCells {
public:
    Cat24c256() : EepromCells(32768, 64) {}

    bool onWrite(ByteView data) override
    {
        if (isBusy() || data.size() < 2)
            return false;
        pointer = data[0] << 8 | data[1];
        if (data.size() > 2)
            writePage(pointer, data.subspan(2));
        return true;
    }

    bool onRead(std::span<u8> data) override
    {
        for (u8 &byte : data)
            byte = cells[pointer++ % cells.size()];
        return !isBusy();
    }

private:
    u32 pointer = 0;
};

class Gt25c64 : public SpiModel, public EepromCells {
public:
    Gt25c64() : EepromCells(8192, 32) {}

    void onSelect() override { deaf = isBusy(); }

    u8 onByte(ByteView sent) override
    {
        if (deaf || sent[0] != 0x03 || sent.size() < 4)
            return 0xff;
        // The count includes the byte being exchanged, so the fourth byte returns the addressed
        // cell itself and later ones follow on.
        return cells[((sent[1] << 8 | sent[2]) + sent.size() - 4) % cells.size()];
    }

    void onDeselect(ByteView sent) override
    {
        if (deaf || sent.empty())
            return;
        if (sent[0] == 0x04 || sent[0] == 0x06)
            writeEnabled = sent[0] == 0x06;
        // The exchange comes last, so a write too short to hold data leaves the enable set, and a
        // complete one spends it.
        if (sent[0] != 0x02 || sent.size() < 4 || !std::exchange(writeEnabled, false))
            return;
        if (writesToLose > 0)
            --writesToLose;
        else
            writePage(sent[1] << 8 | sent[2], sent.subspan(3));
    }

    bool writeEnabled = false;
    u32 writesToLose = 0;

private:
    bool deaf = false;
};

}  // namespace rig
