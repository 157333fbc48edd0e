// I2C and SPI: from a transfer of the driver to its model, and the record of it.
#include "tests/rig/bus.h"

#include <algorithm>
#include <limits>

#include "tests/rig/machine.h"

namespace rig {
namespace {

// Between the CPU's order and the wire's, either way.
void swapWords(std::span<u8> bytes, u32 bitsPerWord)
{
    // Words of 9 to 16 bits take two bytes and longer ones four; up to 8 bits nothing moves.
    // Reversing twice restores the bytes, so transferSpi() can use this in both directions. At 16
    // bits, 12 34 56 becomes 34 12 56: a tail shorter than a word stays as it is.
    const size_t width = bitsPerWord > 16 ? 4 : 2;
    for (size_t at = 0; bitsPerWord > 8 && at + width <= bytes.size(); at += width) {
        std::ranges::reverse(bytes.subspan(at, width));
    }
}

void appendWord(std::string &text, const std::string &word)
{
    // An empty word adds no blank either, so trace() can pass "" for whatever does not apply to a
    // transfer.
    text += text.empty() || word.empty() ? word : " " + word;
}

}  // namespace

Machine::Wiring::Socket<I2cModel> &Machine::i2cSocket(u32 bus, u32 address)
{
    if (bus >= RIG_I2C_BUSES) {
        throw std::out_of_range("the rig has no I2C bus " + std::to_string(bus));
    }
    return wiring.i2c[{bus, address}];
}

Machine::Wiring::Socket<SpiModel> &Machine::spiSocket(u32 bus, u32 chipSelect)
{
    if (bus >= RIG_SPI_BUSES || chipSelect >= RIG_SPI_SELECTS) {
        throw std::out_of_range("the rig has no SPI device " + std::to_string(bus) + "." + std::to_string(chipSelect));
    }
    return wiring.spi[{bus, chipSelect}];
}

// The board's fault counts every transfer, and the port's its own. The kernel names the caller of the board's.
bool Machine::takeFault(Port &port)
{
    // Both counts advance whichever of them fails the transfer, so a port's fault does not shift
    // the board's count. With failingTransfer at 3, the transfer that raises the count to 3 fails.
    const bool boardFault = ++wiring.transfers == wiring.failingTransfer;
    const bool portFault = port.takeFault();
    shared->transfer.injected = boardFault && !portFault;
    return portFault || boardFault;
}

int Machine::transferI2c(Time time)
{
    const std::span parts(shared->transfer.parts, shared->transfer.count);
    // The first part's address picks the model and the port for the whole transaction, so there
    // must be at least one part.
    auto &[model, port] = i2cSocket(shared->transfer.bus, parts[0].address);
    shared->transfer.delay_us = port.delay / 1us;

    Transfer transfer{.time = time};
    u8 *data = shared->data;
    for (const rig_part &part : parts) {
        const bool isRead = part.is_read != 0;
        // The parts lie back to back in the shared data. A read starts out as 0xff, which is what
        // the driver gets where no model fills it in.
        transfer.messages.push_back(
            {part.address, isRead, isRead ? Bytes(part.length, 0xff) : Bytes(data, data + part.length)});
        data += part.length;
    }

    const bool faulted = takeFault(port);
    transfer.ok = !faulted && model != nullptr && model->onTransaction(transfer.messages);
    // Garbling comes before the copy and the record, so the history shows what the driver really
    // got.
    for (I2cMessage &message : transfer.messages) {
        if (message.isRead && transfer.ok) {
            wiring.garbler.apply(message.data);
        }
    }

    data = shared->data;
    for (const I2cMessage &message : transfer.messages) {
        data = std::ranges::copy(message.data, data).out;
        (message.isRead ? transfer.read : transfer.written) += message.data;
    }
    // Worked out before the transfer is moved into the history. If all parts ignore a missing
    // acknowledgement, the driver gets 0 although the record says that the transfer was not ok. An
    // injected fault gives -EIO regardless.
    const bool accepted = transfer.ok || std::ranges::all_of(parts, &rig_part::ignore_nak);
    port.history.push_back(std::move(transfer));
    if (faulted) {
        return -EIO;
    }
    return accepted ? 0 : -ENXIO;
}

void Machine::deselectSpi()
{
    auto &[model, port] = spiSocket(shared->transfer.bus, shared->transfer.chip_select);
    // The exchange makes a second call do nothing. The open cycle must still be the last of the
    // history here, because the model is handed all that was sent in it.
    if (std::exchange(port.selected, false) && model != nullptr) {
        model->onDeselect(port.history.back().written);
    }
}

int Machine::transferSpi(Time time)
{
    auto &[model, port] = spiSocket(shared->transfer.bus, shared->transfer.chip_select);
    shared->transfer.delay_us = port.delay / 1us;
    const bool faulted = takeFault(port);
    if (faulted) {
        // The open cycle is closed before the failed transfer is recorded, since deselectSpi()
        // takes the last entry for the cycle.
        deselectSpi();
        port.history.push_back({.time = time, .ok = false});
    }

    u8 *next = shared->data;
    for (const rig_part &part : std::span(shared->transfer.parts, shared->transfer.count)) {
        const std::span data(std::exchange(next, next + part.length), part.length);
        const SpiSettings settings{shared->transfer.mode, part.hertz, part.bits_per_word};
        swapWords(data, part.bits_per_word);

        if (faulted) {
            port.history.back().written += data;
            continue;
        }

        if (model != nullptr) {
            model->settings = settings;
        }
        // A cycle may span several parts and several calls: it stays open until a part asks for
        // the deselect or a fault ends it.
        if (!std::exchange(port.selected, true)) {
            port.history.push_back({.time = time, .settings = settings});
            if (model != nullptr) {
                model->onSelect();
            }
        }
        Transfer &cycle = port.history.back();
        size_t count = cycle.written.size();
        // The sent bytes are recorded before the loop overwrites them with the replies. The model
        // sees the cycle up to the current byte: after 2 earlier bytes, a part of 3 gives it views
        // of 3, 4 and 5 bytes.
        cycle.written += data;
        for (u8 &byte : data) {
            byte = model != nullptr ? model->onByte({cycle.written.data(), ++count}) : 0xff;
        }
        if (model != nullptr) {
            wiring.garbler.apply(data);
        }
        // Both records are in the wire's order; only then do the replies go back to the CPU's.
        cycle.read += data;
        swapWords(data, part.bits_per_word);

        if (part.deselect != 0) {
            deselectSpi();
        }
    }
    return faulted ? -EIO : 0;
}

std::vector<Transfer> Port::transfers() const
{
    const Lock lock;
    return history;
}

size_t Port::count() const
{
    const Lock lock;
    return history.size();
}

// A long history takes long to free, so it is freed after the lock, which the models would wait for.
void Port::clear()
{
    // Locals are destroyed in reverse order, so this must be declared before the lock to outlive
    // it.
    std::vector<Transfer> dropped;
    const Lock lock;
    dropped.swap(history);
    // An open SPI cycle stays, because transferSpi() and deselectSpi() go on with the last entry.
    if (selected) {
        history.push_back(std::move(dropped.back()));
    }
}

Frames Port::writes() const
{
    const Lock lock;
    Frames list;
    for (const Transfer &transfer : history) {
        // SPI transfers have no messages and so pass the second test. A cycle that is still open
        // appears with what was sent so far.
        if (transfer.ok && std::ranges::none_of(transfer.messages, &I2cMessage::isRead)) {
            list.push_back(transfer.written);
        }
    }
    return list;
}

std::string Port::trace() const
{
    const Lock lock;
    std::string text;
    for (const Transfer &transfer : history) {
        appendWord(text, &transfer == history.data() ? "" : "|");
        appendWord(text, transfer.messages.empty() ? toHex(transfer.written) : "");
        for (const I2cMessage &message : transfer.messages) {
            appendWord(text, message.isRead ? "r" : "w");
            // The bytes of a failed read are left out: "w 10 r !".
            appendWord(text, message.isRead && !transfer.ok ? "" : toHex(message.data));
        }
        appendWord(text, transfer.ok ? "" : "!");
    }
    return text;
}

void Port::failAll() { failNext(std::numeric_limits<size_t>::max()); }

void Port::failNext(size_t count)
{
    const Lock lock;
    passesLeft = 0;
    failuresLeft = count;
}

void Port::failNth(size_t nth, size_t count)
{
    const Lock lock;
    // failNth(3, 2) sets two passes and two failures: the third and fourth transfers from now
    // fail, and the fifth succeeds.
    passesLeft = nth - 1;
    failuresLeft = count;
}

void Port::heal() { failNext(0); }

void Port::slow(Duration delay)
{
    const Lock lock;
    this->delay = delay;
}

bool Port::takeFault()
{
    if (passesLeft > 0) {
        --passesLeft;
        return false;
    }
    if (failuresLeft == 0) {
        return false;
    }
    --failuresLeft;
    return true;
}

void Machine::Wiring::Garbler::apply(std::span<u8> bytes)
{
    for (u8 &byte : bytes) {
        // At 5 per thousand, the draws 0 to 4 out of 0 to 999 replace the byte. At 0 the engine is
        // not advanced at all.
        if (perThousand != 0 && std::uniform_int_distribution<u32>(0, 999)(engine) < perThousand) {
            byte = static_cast<u8>(engine());
        }
    }
}

bool I2cModel::onTransaction(std::span<I2cMessage> messages)
{
    // The first message that is refused ends the transaction, and the model does not see those
    // after it; onStop() runs either way.
    const bool acknowledged = std::ranges::all_of(messages, [this](I2cMessage &message) {
        return message.isRead ? onRead(message.data) : onWrite(message.data);
    });
    onStop();
    return acknowledged;
}

bool I2cRegisterModel::onWrite(ByteView data)
{
    if (data.size() < pointerBytes) {
        return true;
    }
    u32 reg = 0;
    // The register number comes high byte first: 12 34 is 0x1234, wrapped to the size of regs. The
    // pointer outlasts the call, so a read that follows goes on from where this write left it.
    for (const u8 byte : data.first(pointerBytes)) {
        reg = reg << 8 | byte;
    }
    pointer = reg % regs.size();
    for (const u8 byte : data.subspan(pointerBytes)) {
        writeRegister(pointer, byte);
        pointer = nextRegister(pointer);
    }
    return true;
}

bool I2cRegisterModel::onRead(std::span<u8> data)
{
    for (u8 &byte : data) {
        byte = readRegister(pointer);
        pointer = nextRegister(pointer);
    }
    return true;
}

}  // namespace rig
