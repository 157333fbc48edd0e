// The rig's own promises, on which the other tests rest. They use vem.ko as the driver would.
#include <joq.h>
#include <vem.h>

#include "tests/rig/rig.h"

namespace {

using namespace rig;

// Keeps the driver handles that a test makes and gives them back in TearDown(). That runs before
// the destructor of BoardTest, which unloads the driver, so the delete calls still find it loaded.
class Rig : public BoardTest {
protected:
    // The handle is deleted when the test ends.
    template <typename Params>
    u32 create(const char *maker, const char *deleter, const Params &params)
    {
        u32 handle = 0;
        EXPECT_EQ(board.call(maker, in(params), out(handle)), 0);
        // Newest first, so TearDown() deletes in the reverse order of creation: a device goes
        // before the bus that it was made on.
        handles.emplace(handles.begin(), deleter, handle);
        return handle;
    }

    void TearDown() override
    {
        for (const auto &[deleter, handle] : handles) {
            EXPECT_EQ(board.call(deleter, handle), 0);
        }
    }

    // An output that a model echoes, inverted, to an input.
    void expectModelsAnswerBeforeTheNextRead()
    {
        // Answers from change.level, the level of the change being told, since Pin(10).level() may
        // already be some changes ahead. It doesn't look at which pin changed: the driver moves
        // only pin 10 here.
        struct Inverter : Model {
            void onPin(const PinChange &change) override { Pin(11).drive(!change.level); }
        };
        board.attach<Inverter>();
        board.call("VEM_gpioSetDirection", 10, VEM_GPIO_OUTPUT);
        board.provide("rig_probe");
        // The loop runs inside the kernel, so the read follows the write with no system call in
        // between. Levels alternate from high in round 1 to low in round 200. A single answer that
        // came late would show the level of the round before and lower the count.
        EXPECT_EQ(board.call("probe_count_inversions", 10, 11, 200), 200);
        // One entry for each of the 200 toggles, so none was lost or merged, and one more that is
        // not a toggle.
        EXPECT_EQ(board.pin(10).history().size(), 201U);
    }

private:
    std::vector<std::pair<const char *, u32>> handles;
};
using RigRace = Rig;

// The result is an address in the kernel, for the driver to use. The test must not dereference it,
// and reads it back with contents().
u8 *kernelBuffer(ByteView bytes)
{
    return reinterpret_cast<u8 *>(kernelCopy(bytes));  // NOLINT(performance-no-int-to-ptr)
}

Bytes contents(const void *buffer, size_t length) { return peek(reinterpret_cast<Address>(buffer), length); }

TEST_F(Rig, CarriesI2cTransactionsAndFailsThoseAskedFor)
{
    auto &chip = board.attach<I2cRegisterModel>(2, 0x32);
    chip.regs.put(0x10, hex("59 23"));
    create("VEM_i2cBusInit", "VEM_i2cBusDeInit", VEM_I2cBusParams{.busId = 2});
    const u32 device = create("VEM_i2cDevCreate", "VEM_i2cDevDelete", VEM_I2cDevParams{2, 1, 0x32});
    const u32 absent = create("VEM_i2cDevCreate", "VEM_i2cDevDelete", VEM_I2cDevParams{2, 1, 0x33});
    // Two messages make one transaction: the write sets the register pointer to 0x10, and the read
    // then takes two bytes from there.
    const std::array read{VEM_I2cMsg{VEM_I2C_WRITE, 8, 100, kernelBuffer(hex("10")), 1},
                          VEM_I2cMsg{VEM_I2C_READ, 8, 100, kernelBuffer(Bytes(2)), 2}};
    // Starts at the last register, so 01 lands in 0xff and the pointer wraps, (0xff + 1) % 256 =
    // 0, which puts 02 in register 0.
    const VEM_I2cMsg write{VEM_I2C_WRITE, 8, 100, kernelBuffer(hex("ff 01 02")), 3};

    // Counts transactions from here: the read is the first and passes, the first write is the
    // second and fails, and its repeat passes.
    chip.port().failNth(2);
    EXPECT_EQ(board.call("VEM_i2cTransfer", device, in(read), 2), 0);
    EXPECT_NE(board.call("VEM_i2cTransfer", device, in(write), 1), 0);
    // The failed write never reached the chip's registers.
    EXPECT_EQ(chip.regs[0xff], 0);
    EXPECT_EQ(board.call("VEM_i2cTransfer", device, in(write), 1), 0);
    EXPECT_NE(board.call("VEM_i2cTransfer", absent, in(read), 2), 0);

    EXPECT_EQ(contents(read[1].buffer, 2), hex("59 23"));
    EXPECT_EQ(chip.regs.slice(0xff) + chip.regs.slice(0, 1), hex("01 02"));
    // The trace keeps the failed write, marked with an exclamation mark. writes() leaves it out,
    // and also the pointer write that belongs to a read.
    EXPECT_EQ(chip.port().trace(), "w 10 r 59 23 | w ff 01 02 ! | w ff 01 02");
    EXPECT_EQ(chip.port().writes(), frames("ff 01 02"));
    // No model sits at 0x33, yet its port has recorded the attempt.
    EXPECT_EQ(board.i2c(2, 0x33).trace(), "w 10 r !");

    chip.port().clear();
    // The second argument is how many fail in a row: of the four writes below, the second and the
    // third.
    chip.port().failNth(2, 2);
    for (const bool fails : {false, true, true, false})
        EXPECT_EQ(board.call("VEM_i2cTransfer", device, in(write), 1) != 0, fails);
    EXPECT_EQ(chip.port().trace(), "w ff 01 02 | w ff 01 02 ! | w ff 01 02 ! | w ff 01 02");
}

TEST_F(Rig, CarriesSpiCyclesInTheOrderOfTheWire)
{
    struct ShiftRegister : SpiModel {
        // Gives back each byte one place late, as a shift register does, and 0xa5 in place of the
        // first, which has none before it.
        u8 onByte(ByteView sent) override { return sent.size() > 1 ? sent[sent.size() - 2] : 0xa5; }
        void onDeselect(ByteView /*sent*/) override { ++cycles; }
        int cycles = 0;
    };
    auto &chip = board.attach<ShiftRegister>(1, 3);
    create("VEM_spiBusInit", "VEM_spiBusDeinit", VEM_SpiBusParams{.busId = 1});
    const u32 wide = create("VEM_spiDevCreate", "VEM_spiDevDelete", VEM_SpiDevParams{1, 3, 16, 500000, 3});
    const u32 narrow = create("VEM_spiDevCreate", "VEM_spiDevDelete", VEM_SpiDevParams{1, 3, 8, 500000, 0});

    u8 *word = kernelBuffer(le16(0x1234));
    // The last field of the message, 1, keeps the chip selected after the transfer, so
    // onDeselect() has not run yet. The same buffer serves for sending and receiving.
    EXPECT_EQ(board.call("VEM_spiTransfer", wide, in(VEM_SpiMsg{word, word, 2, 1}), 1), 0);
    // 0x1234 goes out as 12 34, and the chip answers a5 12. Read as one 16-bit word with its high
    // byte first, that is 0xa512.
    EXPECT_EQ(contents(word, 2), le16(0xa512));
    EXPECT_EQ(chip.cycles, 0);
    // Without a send buffer zeros go out. They join the cycle still open, so the trace shows four
    // bytes with no break.
    EXPECT_EQ(board.call("VEM_spiTransfer", wide, in(VEM_SpiMsg{nullptr, word, 2, 0}), 1), 0);
    EXPECT_EQ(chip.cycles, 1);
    EXPECT_EQ(chip.port().trace(), "12 34 00 00");
    EXPECT_EQ(chip.settings.mode, 3U);
    EXPECT_EQ(chip.settings.hertz, 500000U);

    const Bytes image = noise(1 << 20);
    u8 *buffer = kernelBuffer(image);
    EXPECT_EQ(board.call("VEM_spiTransfer", narrow, in(VEM_SpiMsg{buffer, buffer, image.size()}), 1), 0);
    // What came back is the image one byte late, so everything but its last byte is compared, from
    // the second byte of the buffer on.
    EXPECT_TRUE(contents(buffer + 1, image.size() - 1) == image.slice(0, image.size() - 1));
}

TEST_F(Rig, ModelsAnswerOnAPinBeforeTheNextRead) { expectModelsAnswerBeforeTheNextRead(); }

// The alias gives the same fixture a second suite name, so a test filter can pick this run by
// itself.
TEST_F(RigRace, ModelsAnswerOnAPinBeforeTheNextRead) { expectModelsAnswerBeforeTheNextRead(); }

TEST_F(Rig, ScheduledEdgesInterruptOnlyWhileEnabled)
{
    const StandIn handler("handler");
    const Pin pin(200);
    ASSERT_EQ(board.call("VEM_gpioRegInt", 200, in(words({VEM_TRIGGER_RISING, handler.callback(), 77}))), 0);
    // Captures the pin by value: the dropped handle leaves the action running until the test ends,
    // when the local variables are gone.
    every(10ms, [pin] { pin.drive(!pin.level()); });

    sleep(45ms);
    board.call("VEM_gpioEnableInt", 200);
    sleep(60ms);
    board.call("VEM_gpioUnregInt", 200);

    const std::vector<Call> calls = handler.calls();
    // Enabled from about 45 to 105 ms. With the pin low at first, edges rise at 10, 30, 50, 70 and
    // 90 ms, and the last three count. With it high, they rise at 20, 40, 60, 80 and 100 ms, again
    // three. Edges before the enabling are not made up for.
    ASSERT_EQ(calls.size(), 3U);
    EXPECT_EQ(calls[0].args[2], 77U);
    // A rising edge is every second toggle, hence twice the 10 ms.
    EXPECT_TRUE(near(calls[2].time - calls[1].time, 20ms));
}

// Either way of failing it, and the kernel's report of the failure is no warning.
TEST_F(Rig, FailsAnInterruptRequestAsAskedAndTheNextOneSucceeds)
{
    const StandIn handler("handler");
    const auto request = [this, &handler] {
        return board.call("VEM_gpioRegInt", 200, in(words({VEM_TRIGGER_RISING, handler.callback(), 0})));
    };
    board.soc.fail(Soc::Op::InterruptRequest, 1);
    EXPECT_NE(request(), 0);
    ASSERT_EQ(request(), 0);
    // Frees the interrupt again for the second half, which requests it anew.
    board.call("VEM_gpioUnregInt", 200);

    const u32 before = board.socOperationCount();
    // Counts operations of every kind from here. The three pinmux calls below make up one
    // operation between them, so the interrupt request is the second and fails.
    board.failSocOperation(2);
    ASSERT_EQ(board.call("VEM_pinmuxGetPin", 200, 0, 0, 0), 0);
    EXPECT_EQ(board.call("VEM_pinmuxSetVal", 200, in(VEM_PinmuxValue{3, 0})), 0);
    EXPECT_EQ(board.call("VEM_pinmuxPutPin", 200), 0);
    EXPECT_NE(request(), 0);
    // The failed operation is counted as well.
    EXPECT_EQ(board.socOperationCount() - before, 2U);
    ASSERT_EQ(request(), 0);
    board.call("VEM_gpioUnregInt", 200);
}

TEST(RigNames, AreThoseOfTheDriversFunctionsWithoutTheirNamespacesOrParameters)
{
    // Each length belongs to the name after it: 5Lx1004open is Lx100, five characters, then open,
    // four. Unlike the function of the same name local to module_file.cpp, this one keeps the
    // class, accepts a suffix after a dot, and names a lambda after the function around it.
    const std::array<std::pair<std::string, std::string>, 7> kNames{{
        {"_ZN3zel12_GLOBAL__N_15Lx1004openEv", "Lx100::open"},
        {"_ZN3zel13ZEL_lightInitEv", "ZEL_lightInit"},
        {"_ZN3zel12_GLOBAL__N_113waitWhileBusyIZNS0_10waitForSmiERKNS_9SwitchBusEjEUlvE_EENS0_4WaitET_",
         "waitWhileBusy"},
        {"_ZZN3zel13ZEL_lightInitEvENKUlvE_clEv", "ZEL_lightInit"},
        {"ZEL_drvInit", "ZEL_drvInit"},
        {"_ZN3zel11ZEL_cfgInitEv.constprop.0", "ZEL_cfgInit"},
        // A thread's function, inlined into lib/'s trampoline, names it.
        {"_ZZN3zel8callbackIXadL_ZNS_12_GLOBAL__N_114ZEL_3gPwrOnThrERNS1_6ModemsEEES2_EENS_8CallbackERT0_ENUlPvE_4_"
         "FUNES7_",
         "ZEL_3gPwrOnThr"},
    }};
    for (const auto &[symbol, name] : kNames) {
        EXPECT_EQ(plainName(symbol), name) << symbol;
    }
    EXPECT_TRUE(isLibHelper("ModuleState<Light>::start"));
    EXPECT_FALSE(isLibHelper("ZEL_lightInit"));
    // A source file of lib/ may keep a helper of its own under a name that a driver's function has too.
    EXPECT_FALSE(isLibHelper("show"));
    EXPECT_FALSE(isLibHelper("route"));
}

// A traced stack gives the offset of each of the driver's frames, which tells call sites apart. One as deep as the
// trace may have been cut and lost the frames that name its class, so it is refused.
TEST(RigTrace, GivesEachFramesOffsetAndRefusesAStackAsDeepAsTheTrace)
{
    // Plays the part of the module's symbol table: one function starts at 0xbf000000, the next at
    // 0xbf000100, and anything lower is outside the driver. The low byte serves as the offset, so
    // bf000124 is ZEL_drvInit + 0x24.
    const FunctionAt zel = [](Address address) -> std::optional<Frame> {
        if (address < 0xbf000000) {
            return std::nullopt;
        }
        return Frame{address < 0xbf000100 ? "_ZN3zel13ZEL_lightInitEv" : "ZEL_drvInit", address & 0xff};
    };
    const auto traced = [](size_t depth) {
        std::string line = "joq: an allocation traced, at 80001000";
        // Starts at 1 because 80001000 in the line above is already the first frame.
        for (size_t frame = 1; frame < depth; ++frame) {
            line += frame % 2 != 0 ? " bf000010" : " bf000124";
        }
        return line + "\n";
    };
    const std::vector<TracedCall> calls = tracedCalls(traced(kTracedFrames - 1), zel);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].kind, TracedCall::Allocation);
    // One fewer than the frames in the line, as 80001000 is not the driver's and is dropped.
    ASSERT_EQ(calls[0].callers.size(), kTracedFrames - 2);
    EXPECT_EQ(calls[0].callers[0], "ZEL_lightInit");
    EXPECT_EQ(calls[0].callers[1], "ZEL_drvInit");
    EXPECT_EQ(calls[0].offsets.at(0), 0x10U);
    EXPECT_EQ(calls[0].offsets.at(1), 0x24U);
    EXPECT_THROW(tracedCalls(traced(kTracedFrames), zel), std::runtime_error);
}

TEST_F(Rig, SerialLinesCarryMoreThanTheirBuffersAndHangUp)
{
    auto &line = board.attach<SerialModel>("/dev/ttyAMA2");
    line.send(ascii("nobody listens"));
    EXPECT_FALSE(line.isOpen());

    const Device port("ttyAMA2");
    termios raw{};
    // Raw mode, or the terminal would echo, edit and translate some of the random bytes.
    cfmakeraw(&raw);
    cfsetspeed(&raw, B57600);
    tcsetattr(port.fd(), TCSANOW, &raw);
    EXPECT_TRUE(line.isOpen());
    EXPECT_EQ(line.baud(), 57600U);

    const Bytes data = noise(100000);
    EXPECT_EQ(port.write(data), 100000);
    // Waits, since write() can return before the model has taken the last bytes.
    EXPECT_TRUE(waitUntil([&] { return line.received() == data; }));

    line.send(data);
    Bytes arrived;
    // Ends after 100 ms of silence. The comparison below also proves that the text sent before the
    // port was open did not turn up later.
    while (port.poll(100ms) != 0) {
        arrived += port.read(4096);
    }
    EXPECT_TRUE(arrived == data);

    line.hangUp();
    EXPECT_TRUE(port.poll(1s) & POLLHUP);
}

TEST_F(Rig, StandInsRecordCallsAndGiveTheResultThatWasSet)
{
    board.provide("diagnostics");
    // The result set outlives this temporary object, as the call below still gets it.
    StandIn("TIB_DrvRemoveSimp").returns(-5);

    EXPECT_EQ(board.call("TIB_DrvWriteSimp", 0x11, 2, 3), 0);
    EXPECT_EQ(board.call("TIB_DrvWriteSimp", 0x22, 0, 0), 0);
    EXPECT_EQ(board.call("TIB_DrvRemoveSimp", 0x11), -5);

    // The function takes three arguments; the unused fourth place reads 0.
    EXPECT_EQ(StandIn("TIB_DrvWriteSimp").calls().at(0).args, (std::array<u32, 4>{0x11, 2, 3, 0}));
    // Fault 0x11 was written and then removed, so only 0x22 is left. The result of -5 does not
    // keep the removal from counting.
    EXPECT_EQ(board.faults(), std::set<u32>{0x22});
}

TEST_F(Rig, TheLogIsReadAsWrittenAndTheDriversErrorsAreNoWarnings)
{
    // That this line is no warning is checked after the body: the fixture's destructor fails the
    // test on a kernel warning.
    board.call("JOQ_logWrite", JOQ_LOG_ERROR, 0, "[zel] WARNING: a \\ and\ttwo\nlines\n");

    EXPECT_TRUE(board.logged("[zel] WARNING: a \\ and\ttwo\nlines\n"));
    // Has no newline at its end, and must be found all the same.
    board.call("JOQ_logWrite", JOQ_LOG_RAW, 0, "no end");
    EXPECT_TRUE(board.logged("no end"));
    board.clearLog();
    EXPECT_FALSE(board.logged("WARNING"));
}

// A traced copy of a line too long for its room is cut, says so, and ends its own line.
TEST_F(Rig, ATracedNoticeTooLongForItsLineIsCutAndSaysSo)
{
    if (!Board::canFailAllocations())
        GTEST_SKIP() << "needs fault injection";
    board.traceNotices();
    const std::string text = "[zel] ERROR  " + std::string(900, 'x');
    board.call("JOQ_logWrite", JOQ_LOG_ERROR, 0, text + "\n");
    // Follows the long line at once, to show that the cut copy ended its own line and did not
    // swallow this one.
    board.call("JOQ_logWrite", JOQ_LOG_ERROR, 0, "[zel] ERROR  short\n");
    board.traceNotices(false);

    // Only the texts matter here, so no address is taken for one of the driver's functions.
    const std::vector<TracedCall> notices = tracedCalls(board.log(), [](Address) { return std::nullopt; });
    ASSERT_EQ(notices.size(), 2U);
    EXPECT_TRUE(notices[0].text.ends_with(" [cut]")) << notices[0].text;
    // The 6 is the length of the mark with its space. What stands before it must be an unaltered
    // beginning of the text.
    EXPECT_TRUE(text.starts_with(notices[0].text.substr(0, notices[0].text.size() - 6))) << notices[0].text;
    EXPECT_EQ(notices[1].text, "[zel] ERROR  short");
    // Only the traced copy was cut: the log still has the whole line.
    EXPECT_TRUE(board.logged(text + "\n"));
}

}  // namespace
