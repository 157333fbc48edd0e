// vem.ko: I2C and SPI.
#include "tests/platform/vem_fixture.h"

namespace rig {
namespace {

// Drives the module's I2C and SPI calls against chip models attached to the rig's bus, and checks
// both the return codes and the trace of what crossed the wire. Message records hold kernel
// addresses, so payloads go through kernelCopy() first and replies come back through peek(). In
// the two fixtures, open() yields device handles that VemTest deletes after the test body, while
// transfer() hands over a list of messages as one call. The last test works without open(),
// because it releases its claims by hand in a different order each round.
constexpr u32 kBus = 1;

class VemI2c : public VemTest {
protected:
    // Each call initialises the bus again, so opening two devices on one bus needs the repeated
    // init to succeed, or create() throws. The device is registered after its bus and is therefore
    // deleted before it.
    Address open(u32 bus, u32 address)
    {
        own("VEM_i2cBusInit", "VEM_i2cBusDeInit", in(VEM_I2cBusParams{bus}));
        return own("VEM_i2cDevCreate", "VEM_i2cDevDelete", in(VEM_I2cDevParams{bus, 1, address}));
    }

    // For a read, the bytes only size and prefill the buffer: Bytes(2) asks for two bytes.
    static VEM_I2cMsg message(u32 flags, const Bytes &bytes)
    {
        return {flags, 8, 1000, kernelPointer<u8 *>(kernelCopy(bytes)), bytes.size(), 0x55, 8};
    }

    int transfer(Address device, const std::vector<VEM_I2cMsg> &messages)
    {
        return board.call("VEM_i2cTransfer", device, in(messages), messages.size());
    }
};

TEST_F(VemI2c, RunsACallAsOneTransactionAndSendsOnlyTheBuffers)
{
    auto &chip = board.attach<I2cRegisterModel>(kBus, 0x32);
    const Address first = open(kBus, 0x32);
    const Address second = open(kBus, 0x32);

    EXPECT_EQ(transfer(first, {message(VEM_I2C_WRITE, hex("10 59 23"))}), 0);
    // Kept in a variable because its buffer address is needed again for the peek below.
    const VEM_I2cMsg read = message(VEM_I2C_READ, Bytes(2));
    EXPECT_EQ(transfer(second, {message(VEM_I2C_WRITE_BEFORE_READ, hex("10")), read}), 0);
    // The bar separates transactions. The first write puts 59 23 at register 10; in the second
    // call the register number and the read share one transaction, although they come from another
    // handle.
    EXPECT_EQ(chip.port().trace(), "w 10 59 23 | w 10 r 59 23");
    EXPECT_EQ(peek(reinterpret_cast<Address>(read.buffer), 2), hex("59 23"));

    chip.port().clear();
    EXPECT_EQ(transfer(first, {message(VEM_I2C_WRITE, noise(20483))}), 0);
    // Even a write this long has to arrive as one frame. The comparison relies on noise() giving
    // the same bytes for the same length.
    EXPECT_EQ(chip.port().writes(), Frames{noise(20483)});
}

TEST_F(VemI2c, ForgivesAMissingAcknowledgeOnlyWhenAsked)
{
    for (const u32 bus : {kBus, 8U}) {  // the rig's controller and the emulator's
        // Creating a device succeeds though no chip answers at the address; the absence shows only
        // in a transfer.
        const Address nobody = open(bus, 0x21);
        EXPECT_LT(transfer(nobody, {message(VEM_I2C_WRITE, hex("01"))}), 0) << bus;
        EXPECT_EQ(transfer(nobody, {message(VEM_I2C_WRITE_NO_ACK, hex("01"))}), 0) << bus;
    }
}

TEST_F(VemI2c, ReadsTheEmulatorsOwnThermometer)
{
    const VEM_I2cMsg read = message(VEM_I2C_READ, Bytes(2));
    EXPECT_EQ(transfer(open(8, 0x48), {message(VEM_I2C_WRITE, hex("00")), read}), 0);
    // The two bytes are a signed big-endian number in 1/256 degree: 0xf380 is -3200, and -3200 /
    // 256 = -12.5.
    EXPECT_EQ(peek(reinterpret_cast<Address>(read.buffer), 2), hex("f3 80"));  // -12.5 degrees
}

TEST_F(VemI2c, RefusesAbsurdRecordsAndMessages)
{
    // 0x10001 would become the valid bus 1 if it were cut to 16 bits.
    for (const u32 bus : {99U, 0x10001U, 0xFFFFFFFFU})
        EXPECT_TRUE(refuses("VEM_i2cBusInit", in(VEM_I2cBusParams{bus}))) << bus;
    // Has to come before open(), which keeps the bus initialised until the test ends.
    EXPECT_TRUE(refuses("VEM_i2cDevCreate", in(VEM_I2cDevParams{kBus, 1, 0x32})));  // the bus is not initialised
    const Address device = open(kBus, 0x32);
    // 0x80 is the first value beyond a 7-bit address.
    EXPECT_TRUE(refuses("VEM_i2cDevCreate", in(VEM_I2cDevParams{kBus, 1, 0x80})));

    const VEM_I2cMsg good = message(VEM_I2C_WRITE, hex("01"));
    EXPECT_EQ(transfer(0, {good}), -EINVAL);
    // Each of the five messages is valid, so only their number can be the reason for the refusal.
    EXPECT_EQ(transfer(device, std::vector(5, good)), -EINVAL);
    // The length would shrink to 1, which fits the buffer, if it were cut to 16 bits.
    EXPECT_EQ(transfer(device, {good, {.buffer = good.buffer, .length = 0x10001}}), -EINVAL);
    EXPECT_EQ(transfer(device, {{.length = 1}}), -EINVAL);
    EXPECT_EQ(transfer(device, {message(4, hex("01"))}), -EINVAL);
    // Two of the refused lists began with a good message, so a count of zero shows that a list is
    // checked whole before anything is sent.
    EXPECT_EQ(board.i2c(kBus, 0x32).count(), 0U);
}

struct Inverter : SpiModel {
    // The reply is the complement of the latest byte sent, so 01 gives fe, and the 00 clocked out
    // during a plain read gives ff.
    u8 onByte(ByteView sent) override { return ~sent.back(); }
};

class VemSpi : public VemTest {
protected:
    // Registered before any device, so the bus is released after all that open() created.
    void SetUp() override { own("VEM_spiBusInit", "VEM_spiBusDeinit", in(VEM_SpiBusParams{kBus})); }

    // The fields are bus, chip select, bits per word, hertz and mode. Chip select 2 is where the
    // Inverter sits.
    Address open(const VEM_SpiDevParams &params = {kBus, 2, 8, 1000000, 0})
    {
        return own("VEM_spiDevCreate", "VEM_spiDevDelete", in(params));
    }

    // A nonzero keepCs on the last message of a call leaves the chip selected for the next call.
    static VEM_SpiMsg write(const Bytes &bytes, u32 keepCs = 0)
    {
        return {kernelPointer<void *>(kernelCopy(bytes)), nullptr, bytes.size(), keepCs};
    }

    int transfer(Address device, const std::vector<VEM_SpiMsg> &messages)
    {
        return board.call("VEM_spiTransfer", device, in(messages), messages.size());
    }

    // Attached while the fixture is constructed, hence before SetUp() initialises the bus.
    Inverter &chip = board.attach<Inverter>(kBus, 2);
};

TEST_F(VemSpi, ACallIsOneCycleWhichItsLastMessageMayLeaveOpen)
{
    const Address device = open();
    const Address reply = kernelCopy(Bytes(2));

    // The second message has no tx, so zeros go out while it receives. keepCs on a message that is
    // not the last does not hold the cycle open past the call.
    EXPECT_EQ(transfer(device, {write(hex("9f"), 1), {.rx = kernelPointer<void *>(reply), .length = 2}}), 0);
    // Here the last message sets keepCs, so the 03 of the next call joins the same cycle: 01 02
    // 03.
    EXPECT_EQ(transfer(device, {write(hex("01")), write(hex("02"), 1)}), 0);
    EXPECT_EQ(transfer(device, {write(hex("03"))}), 0);
    EXPECT_EQ(chip.port().trace(), "9f 00 00 | 01 02 03");
    EXPECT_EQ(peek(reply, 2), hex("ff ff"));
    EXPECT_FALSE(board.pin(0).isClaimed());  // which the zeroed chip-select pin of the record names
    EXPECT_EQ(board.pin(0).levels(), "");
}

TEST_F(VemSpi, DevicesOnOneChipSelectKeepTheirOwnSettings)
{
    const Address slow = open({kBus, 2, 8, 100000, 3});
    // Made with create() because the test deletes it itself; own() would delete it a second time
    // at the end.
    const Address wide = create("VEM_spiDevCreate", in(VEM_SpiDevParams{kBus, 2, 16, 2000000, 1}));
    const auto settingsOf = [&](Address device) {
        // Two bytes are a whole number of words at 8 bits as well as at 16.
        EXPECT_EQ(transfer(device, {write(hex("01 02"))}), 0);
        return std::array{chip.settings.bitsPerWord, chip.settings.hertz, chip.settings.mode};
    };

    EXPECT_EQ(settingsOf(slow), (std::array{8U, 100000U, 3U}));
    EXPECT_EQ(settingsOf(wide), (std::array{16U, 2000000U, 1U}));
    EXPECT_EQ(board.call("VEM_spiDevDelete", wide), 0);
    // Deleting one device must not disturb the other on the same chip select.
    EXPECT_EQ(settingsOf(slow), (std::array{8U, 100000U, 3U}));
}

TEST_F(VemSpi, CarriesBuffersOnTheStackAndInModuleData)
{
    board.provide("vem_probe");
    const Address device = open();
    for (const size_t length : {1, 384, 385, 2048}) {
        SCOPED_TRACE(length);
        const Bytes sent = noise(length);
        Bytes data = sent;
        chip.port().failNext();
        EXPECT_LT(board.call("Probe_exchange", device, out(data), length), 0);
        // A failed exchange leaves the caller's buffer as it was, which also lets the second call
        // send the same data again.
        EXPECT_EQ(data, sent);

        // Drops what the failed attempt recorded, so that writes() holds just the frame of the
        // next call.
        chip.port().clear();
        EXPECT_EQ(board.call("Probe_exchange", device, out(data), length), 0);
        EXPECT_EQ(chip.port().writes(), Frames{hex("9f 01") + sent});
        // A byte and its complement differ in every bit: 59 comes back as a6, and 59 ^ a6 = ff.
        EXPECT_TRUE(std::ranges::equal(data, sent, [](u8 got, u8 given) { return (got ^ given) == 0xff; }));
    }
}

// Each cycle is a chip-select cycle of its own, and the first that fails ends the call.
TEST_F(VemSpi, SeriesAndChunksAreCyclesUpToTheFirstFailure)
{
    const Address device = open();
    const auto series = [&](Address replies) {
        // Three commands of one byte, each followed by two reply bytes, so the replies fill 3 * 2
        // = 6 bytes back to back.
        const VEM_SpiSeries shape{kernelPointer<const void *>(kernelCopy(hex("01 02 03"))), 1,
                                  kernelPointer<void *>(replies), 2, 3};
        return board.call("VEM_spiTransferSeries", device, in(shape));
    };
    const auto chunks = [&](Address replies) {
        VEM_SpiMsg message = write(hex("01 02 03 04 05 06"));
        message.rx = kernelPointer<void *>(replies);
        // Six bytes in chunks of 2 make three cycles. Each byte is answered as it is sent, so 01
        // 02 returns fe fd.
        return board.call("VEM_spiTransferChunks", device, in(message), 2);
    };
    const struct {
        std::function<int(Address)> call;
        std::string cycles;
        Bytes replies;
    } cases[] = {
        {series, "01 00 00 | 02 00 00 | 03 00 00", hex("ff ff ff ff ff ff")},
        {chunks, "01 02 | 03 04 | 05 06", hex("fe fd fc fb fa f9")},
    };
    for (const auto &[call, cycles, replies] : cases) {
        SCOPED_TRACE(cycles);
        // 0xEE occurs in neither list of expected replies, so an unwritten byte can be told from a
        // received one.
        const Address whole = kernelCopy(Bytes(6, 0xEE));
        chip.port().clear();
        EXPECT_EQ(call(whole), 0);
        EXPECT_EQ(chip.port().trace(), cycles);
        EXPECT_EQ(peek(whole, 6), replies);

        const Address cut = kernelCopy(Bytes(6, 0xEE));
        chip.port().clear();
        chip.port().failNth(2);
        EXPECT_LT(call(cut), 0);
        // Cutting at the last bar removes the third cycle, which leaves 01 02 | 03 04 ! for the
        // chunks: the failing cycle is traced, the one after it never starts.
        EXPECT_EQ(chip.port().trace(), cycles.substr(0, cycles.rfind(" | ")) + " !");
        // Only the first cycle delivers its two bytes; the failing one writes nothing to the
        // caller's buffer.
        EXPECT_EQ(peek(cut, 6), replies.slice(0, 2) + Bytes(4, 0xEE));
    }
}

TEST_F(VemSpi, RefusesAbsurdRecordsAndMessages)
{
    for (const u32 bus : {99U, 0x10001U, 0xFFFFFFFFU})
        EXPECT_TRUE(refuses("VEM_spiBusInit", in(VEM_SpiBusParams{bus}))) << bus;
    // Uses 16-bit words so that a length of 1 below is not a whole word.
    const Address device = open({kBus, 2, 16, 1000000, 0});
    // Each record spoils one field. 0x102 and 0x108 would turn into the valid 2 and 8 if cut to a
    // byte, and SPI modes end at 3.
    const VEM_SpiDevParams records[] = {
        {0, 2, 8, 1000, 0},     {kBus, 4, 8, 1000, 0},     {kBus, 0x102, 8, 1000, 0},
        {kBus, 2, 33, 1000, 0}, {kBus, 2, 0x108, 1000, 0}, {kBus, 2, 8, 1000, 4},
    };
    for (const VEM_SpiDevParams &record : records)
        EXPECT_TRUE(refuses("VEM_spiDevCreate", in(record))) << bytesOf(record);

    const VEM_SpiMsg good = write(hex("01 02"));
    EXPECT_EQ(transfer(0, {good}), -EINVAL);
    EXPECT_EQ(transfer(device, std::vector(5, good)), -EINVAL);
    // 0xFFFFFFFE is even, so the whole-word rule lets it through and only its size can get it
    // refused.
    for (const u32 length : {0U, 1U, 0xFFFFFFFEU})  // 1 is half a word
        EXPECT_EQ(transfer(device, {good, {.tx = good.tx, .length = length}}), -EINVAL) << length;
    EXPECT_EQ(transfer(device, {{.length = 2}}), -EINVAL);
    EXPECT_EQ(chip.port().count(), 0U);
}

// Buses and multiplexer pins are numbered apart: a claim of one kind neither blocks nor releases one of another kind.
using VemClaims = VemTest;

TEST_F(VemClaims, ClaimsOfDifferentKindsWithOneNumberAreHeldApart)
{
    constexpr u32 kNumber = kBus;
    board.attach<SpiModel>(kBus, 2);
    // A device can be created only while its bus is initialised, so a successful create proves the
    // claim. It is deleted at once and leaves nothing behind.
    const auto i2cHeld = [&] {
        Address device = 0;
        if (board.call("VEM_i2cDevCreate", in(VEM_I2cDevParams{kNumber, 1, 0x32}), out(device)) != 0)
            return false;
        EXPECT_EQ(board.call("VEM_i2cDevDelete", device), 0);
        return true;
    };
    const auto spiHeld = [&] {
        Address device = 0;
        if (board.call("VEM_spiDevCreate", in(VEM_SpiDevParams{kNumber, 2, 8, 1000000, 0}), out(device)) != 0)
            return false;
        EXPECT_EQ(board.call("VEM_spiDevDelete", device), 0);
        return true;
    };
    // This probe has a side effect: if the pin is free, the call claims it and the result is
    // false.
    const auto muxHeld = [&] { return board.call("VEM_pinmuxGetPin", kNumber, 0, 0, 0) == -EBUSY; };

    for (const std::string released : {"i2c", "spi", "mux"}) {
        // The pin last, so that the buses' claims are there to be mistaken for it.
        const Address i2c = create("VEM_i2cBusInit", in(VEM_I2cBusParams{kNumber}));
        const Address spi = create("VEM_spiBusInit", in(VEM_SpiBusParams{kNumber}));
        ASSERT_EQ(board.call("VEM_pinmuxGetPin", kNumber, 0, 0, 0), 0) << released;
        // All three are held here, so muxHeld() meets -EBUSY and takes nothing.
        EXPECT_TRUE(i2cHeld() && spiHeld() && muxHeld()) << released;

        if (released == "i2c") {
            EXPECT_EQ(board.call("VEM_i2cBusDeInit", i2c), 0);
        } else if (released == "spi") {
            EXPECT_EQ(board.call("VEM_spiBusDeinit", spi), 0);
        } else {
            EXPECT_EQ(board.call("VEM_pinmuxPutPin", kNumber), 0);
        }
        // Only the kind released in this round may report false; the other two must have survived
        // it.
        EXPECT_EQ(i2cHeld(), released != "i2c") << released;
        EXPECT_EQ(spiHeld(), released != "spi") << released;
        EXPECT_EQ(muxHeld(), released != "mux") << released;

        // Releases what is left, skipping the bus already released above, so that the next round
        // starts with everything free.
        if (released != "i2c") {
            EXPECT_EQ(board.call("VEM_i2cBusDeInit", i2c), 0);
        }
        if (released != "spi") {
            EXPECT_EQ(board.call("VEM_spiBusDeinit", spi), 0);
        }
        EXPECT_EQ(board.call("VEM_pinmuxPutPin", kNumber), 0) << released;  // held still, or taken again by muxHeld()
    }
}

}  // namespace
}  // namespace rig
