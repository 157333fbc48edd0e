// The platform's exports, each called with what its header refuses: one row for each refused argument. A refused
// create leaves its handle alone, and a refused call hands out nothing and reaches no chip.
#include <sys/mman.h>
#include <vem_soc.h>
#include <yatrun.h>

#include "tests/platform/joq_fixture.h"
#include "tests/platform/vem_fixture.h"

namespace rig {
namespace {

// The one bus that the peripheral test initialises, for I2C and for SPI alike. Its rows about a
// bus not initialised therefore name another one: bus 2 for I2C and bus 0 for SPI.
constexpr u32 kBus = 1;
constexpr u32 kChipAddress = 0x32;
constexpr u32 kChipSelect = 2;
// In the peripheral test each of these pins has a state of its own: 40 is claimed but has no
// interrupt handler, 41 has a handler, 42 is left alone, and 9 is claimed in the pin multiplexer.
// A row takes the pin whose state leaves one thing wrong with the call; with another pin the call
// could be refused for a different reason and the row would still pass.
constexpr u32 kPin = 40;
constexpr u32 kInterruptPin = 41;
constexpr u32 kFreePin = 42;
constexpr u32 kNoSuchPin = 0xFFF;
constexpr u32 kMuxPin = 9;
// Not 0, so that a call which clears the handle on failure is caught as well as one that stores a
// real handle.
constexpr Address kUntouched = 0xEEEEEEEE;

// Where the call writes a handle or a value: a word that holds kUntouched before each row.
struct Out {};
// A type of its own lets pass() tell, at compile time, a place for output from a number or a
// record.
constexpr Out kOut;

// What a refused call gives: exactly that value (0 for a null pointer), or any negative errno.
struct Refusal {
    // When this is set, `value` is not looked at; the 0 in kError only fills the field.
    bool anyError;
    s32 value;
};
constexpr Refusal kError{true, 0};
// 0 is also what many calls here give on success, so this fits only exports that return a pointer.
constexpr Refusal kNull{false, 0};
constexpr Refusal kMinusOne{false, -1};
// For rows where the value itself carries meaning: -EBUSY tells a second claim from a bad
// argument, and the 4 of hi_copy_from_user is the number of bytes left uncopied, here the whole
// request.
constexpr Refusal exactly(s32 value) { return {false, value}; }

struct BadCall {
    std::string call;  // the function and what is wrong with its arguments
    // The call is stored, not made, because a test builds its whole list of rows before
    // expectRefused() runs the first. That leaves room to reset the word just before each call.
    std::function<s32()> make;
    Refusal refusal;
};

// Turns rows into calls and judges them. A test first sets up working objects, so that each row
// can get everything right but one argument; calling() then binds the arguments, and
// expectRefused() makes the calls in the order of the rows and checks both the result and the
// word.
class Refusals : public VemTest {
protected:
    // The tests look up probeJob, probeExported and probeParse by name, and this module is where
    // they are defined.
    Refusals() { board.provide("joq_probe"); }

    // A call of the export with these arguments: numbers and texts as they are, kOut as the word, records by pointer
    // to a kernel copy.
    template <typename... Args>
    std::function<s32()> calling(const char *name, Args... args)
    {
        // The arguments are held by value, since the temporaries of a row are gone when the call
        // is made. Taking them by value also turns a literal into a `const char *`, which pass()
        // knows. pass() itself runs only here, so the kernel copy of a record is made at the time
        // of the call. The callable keeps `this` and must not outlive the fixture.
        return [this, name, args...] { return board.call(name, pass(args)...); };
    }

    // Goes on after a row that fails, and names the row in the message, so one run shows each call
    // that is not refused as expected.
    void expectRefused(const std::vector<BadCall> &calls)
    {
        for (const auto &[call, make, refusal] : calls) {
            // Reset for each row, so that a stray write by one call is not blamed on those after
            // it.
            word = kUntouched;
            const s32 result = make();
            if (refusal.anyError) {
                // The kernel's errno values are -4095 to -1. The lower bound matters for a result
                // that is really an address: 0xC0000000 is negative as an s32, but far below
                // -4095, so it does not pass for an error.
                EXPECT_TRUE(result < 0 && result >= -4095) << call << " gave " << result;
            } else {
                EXPECT_EQ(result, refusal.value) << call;
            }
            // Has meaning for the rows that pass kOut; in the others the call is not given the
            // word, and it stays as it was.
            EXPECT_EQ(word, kUntouched) << call << " handed something out";
        }
    }

    // The added byte ends the text. It is needed for a name or path that sits inside a record,
    // where the kernel gets a bare pointer. Static, so that a lambda which captures nothing, as
    // `request` below, can call it.
    static Address text(const std::string &value) { return kernelCopy(ascii(value) + Bytes(1)); }

private:
    template <typename T>
    Argument pass(const T &value)
    {
        // The choice is made at compile time, and the branches not taken are not compiled for that
        // type. This is why one function can handle numbers, texts and records, though out() and
        // in() would not suit them all.
        if constexpr (std::is_same_v<T, Out>) {
            return out(word);
        } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::nullptr_t> ||
                             std::is_same_v<T, const char *> || std::is_same_v<T, std::string>) {
            // nullptr belongs here: it has to arrive as a null argument, which is the very thing
            // that rows such as "without parameters" test, and not as a pointer to a copy of it.
            return value;
        } else {
            // Reached by records, by Bytes and by vectors of messages. Only the value itself is
            // copied, so a pointer within a record must already be a kernel address.
            return in(value);
        }
    }

    // There is one word for the fixture, so a call can watch one place only. Where
    // VEM_gpioGetDataRegAndIndex needs two good places, the second is a Bytes(4), which is not
    // checked.
    Address word = kUntouched;
};

// What a callback, an ending process or a writer of a proc file is refused, the tests of those check.
TEST_F(Refusals, TheOperatingSystemLayerRefusesWhatItsHeaderRefuses)
{
    // Also the size in the JOQ_memCheckPhysical row: frame 0x100000 times 4096 is 2^32, the first
    // address that 32 bits cannot hold.
    constexpr u32 kPage = 4096;
    // Two neighbouring user pages: the first stays readable but not writable, and the second loses
    // all access below. The cache rows need both kinds, because an address may be mapped and still
    // not permit what the call would do to it.
    void *pages = mmap(nullptr, 2 * kPage, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<u8 *>(pages) + kPage, kPage, PROT_NONE), 0);
    // bit_cast compiles only between types of equal size, so this holds the test to a build whose
    // pointers are as wide as Address.
    const auto readOnly = std::bit_cast<Address>(pages);
    const Address noAccess = readOnly + kPage;
    // Real, readable kernel memory, so that the copy rows are refused because the address is not
    // the user's, and not because nothing is there.
    const Address kernelWord = kernelCopy(le32(7));
    // Lies in the module's own data: a valid kernel address, yet outside the linear mapping, as
    // the JOQ_cacheWbLinear row needs.
    const Address moduleData = board.address("probeExported");

    writeFile("/tmp/file", "content");
    // Opened for reading only. The write and truncate rows thus have a good handle and fail on its
    // mode alone.
    const Address file = own("JOQ_fileOpen", "JOQ_fileClose", "/tmp/file", JOQ_FILE_READ);
    const Address job = Job().address;
    const Address probeJob = board.address("probeJob");
    // Periodic, because the row that uses it asks for a start with a period of 0, which is refused
    // for this mode. The timer is not started otherwise, so its job does not run.
    const Address timer = own("JOQ_timerCreate", "JOQ_timerDelete",
                              in(JOQ_TimerParams{std::bit_cast<JOQ_Callback>(probeJob), std::bit_cast<void *>(job),
                                                 JOQ_TIMER_PERIODIC, 100}));
    // A table that is present but has no operation in it. Creating the device "refusals" with it
    // has to succeed, so in the other rows the table is not the reason for the refusal; the row
    // without operations passes a null pointer instead.
    const Address noOps = kernelCopy(Bytes(sizeof(JOQ_KCdevOps)));
    // The name and the table go in as kernel addresses, since only the record is copied at the
    // call. An empty name is therefore a pointer to an empty text and not a null pointer.
    const auto device = [&](const std::string &name, u32 major, u32 minor, Address ops) {
        return JOQ_KCdevParams{kernelPointer<const char *>(text(name)), major, minor,
                               kernelPointer<const JOQ_KCdevOps *>(ops)};
    };
    // Holds its name until the test ends, so that the row which creates "refusals" again finds it
    // in use.
    own("JOQ_kCdevCreate", "JOQ_kCdevDelete", in(device("refusals", 0, 0, noOps)));
    // Serves twice: as the folder for the rows that add files, and as the name in use for the
    // second JOQ_kProcCreate.
    const Address dir = own("JOQ_kProcCreate", "JOQ_kProcDelete", "refusals");
    const Address procOps = kernelCopy(Bytes(sizeof(JOQ_KProcOps)));
    // Leaves open just the two fields under test. The row without a function has a known class,
    // and the row with class 2 has a real function.
    const auto thread = [&](u32 function, u32 schedClass) {
        return JOQ_ThrParams{nullptr, std::bit_cast<JOQ_Callback>(function), std::bit_cast<void *>(job), schedClass, 0};
    };
    const auto callback = std::bit_cast<JOQ_Callback>(probeJob);

    // Limits are passed by as little as possible where they can be: (64U << 20) + 1 is 67108865,
    // one byte above 64 MiB, and 0x80000000 is one more than the largest int. 0xFFFFF000 + 0x2000
    // is 0x100001000, which wraps to 0x1000 in 32 bits. A Linux device number has 12 bits for the
    // major and 20 for the minor, so 1U << 12 and 1U << 20 are the first values that do not fit.
    expectRefused({
        {"JOQ_memKAllocAlign of nothing", calling("JOQ_memKAllocAlign", 0, 1, 0), kNull},
        {"JOQ_memKAllocAlign of more than 64 MiB", calling("JOQ_memKAllocAlign", (64U << 20) + 1, 1, 0), kNull},
        {"JOQ_memKAllocAlign aligned beyond a cache line", calling("JOQ_memKAllocAlign", 16, 4096, 0), kNull},
        {"JOQ_memKCallocAlign of nothing", calling("JOQ_memKCallocAlign", 0, 1, 0), kNull},
        {"JOQ_memKCallocAlign of more than 64 MiB", calling("JOQ_memKCallocAlign", (64U << 20) + 1, 1, 0), kNull},
        {"JOQ_memKCallocAlign aligned beyond a cache line", calling("JOQ_memKCallocAlign", 16, 4096, 0), kNull},
        {"JOQ_memCopyFromUser from the kernel", calling("JOQ_memCopyFromUser", kOut, kernelWord, 4), kMinusOne},
        {"JOQ_memCopyToUser into the kernel", calling("JOQ_memCopyToUser", kernelWord, kernelWord, 4), kMinusOne},
        {"hi_copy_from_user from the kernel", calling("hi_copy_from_user", kOut, kernelWord, 4), exactly(4)},
        {"hi_copy_to_user into the kernel", calling("hi_copy_to_user", kernelWord, kernelWord, 4), exactly(4)},
        {"JOQ_regRemap of nothing", calling("JOQ_regRemap", Board::reservedBase(), 0), kNull},
        {"JOQ_regRemap of a range that wraps", calling("JOQ_regRemap", 0xFFFFF000, 0x2000), kNull},
        {"JOQ_memPhyToVirt of registers", calling("JOQ_memPhyToVirt", 0x1c170000, 4), kNull},
        {"JOQ_memCheckPhysical beyond the address space", calling("JOQ_memCheckPhysical", 0x100000, kPage),
         exactly(-EINVAL)},
        {"JOQ_cacheInv of a page without access", calling("JOQ_cacheInv", noAccess, 4, 0, 0), kMinusOne},
        {"JOQ_cacheInv of a read-only page", calling("JOQ_cacheInv", readOnly, 4, 0, 0), kMinusOne},
        {"JOQ_cacheWb of a page without access", calling("JOQ_cacheWb", noAccess, 4, 0, 0), kMinusOne},
        {"JOQ_cacheWbInv of a read-only page", calling("JOQ_cacheWbInv", readOnly, 4, 0, 0), kMinusOne},
        {"JOQ_cacheWbLinear outside the linear mapping", calling("JOQ_cacheWbLinear", moduleData, 4), kMinusOne},
        {"JOQ_fileAccess of no such path", calling("JOQ_fileAccess", "/tmp/missing", 0), exactly(JOQ_NO_SUCH_PATH)},
        {"JOQ_fileOpen of no such path", calling("JOQ_fileOpen", "/tmp/missing", JOQ_FILE_READ, kOut), kError},
        {"JOQ_fileOpen with an unknown mode", calling("JOQ_fileOpen", "/tmp/file", 1, kOut), kError},
        {"JOQ_fileOpen of no regular file", calling("JOQ_fileOpen", "/dev/null", JOQ_FILE_READ, kOut), kError},
        {"JOQ_fileRead of more than a result can count", calling("JOQ_fileRead", file, kOut, 0x80000000), kMinusOne},
        {"JOQ_fileWrite to a file opened for reading", calling("JOQ_fileWrite", file, "x", 1), kMinusOne},
        {"JOQ_fileSeek from an unknown origin", calling("JOQ_fileSeek", file, 0, 1), kError},
        {"JOQ_fileTruncate of a file opened for reading", calling("JOQ_fileTruncate", file, 0), kError},
        {"JOQ_thrCreate without a function", calling("JOQ_thrCreate", thread(0, JOQ_SCHED_NORMAL), kOut), kError},
        {"JOQ_thrCreate of an unknown class", calling("JOQ_thrCreate", thread(probeJob, 2), kOut), kError},
        {"JOQ_tskCreate without a function", calling("JOQ_tskCreate", JOQ_TskParams{.periodMs = 100}, kOut), kError},
        {"JOQ_mutexCreate of an unknown type", calling("JOQ_mutexCreate", 1, kOut), exactly(-EINVAL)},
        {"JOQ_spinlockCreate of an unknown type", calling("JOQ_spinlockCreate", 1, kOut), kError},
        {"JOQ_queCreate of no depth", calling("JOQ_queCreate", JOQ_QueParams{0}, kOut), kError},
        {"JOQ_timerCreate without a function",
         calling("JOQ_timerCreate", JOQ_TimerParams{.mode = JOQ_TIMER_ONE_SHOT, .periodMs = 1}, kOut), kError},
        {"JOQ_timerCreate of an unknown mode",
         calling("JOQ_timerCreate", JOQ_TimerParams{callback, nullptr, 2, 1}, kOut), kError},
        {"JOQ_timerStartIn of a periodic timer with no period", calling("JOQ_timerStartIn", timer, 0), kError},
        {"JOQ_kWorkqueCreate without a function", calling("JOQ_kWorkqueCreate", JOQ_KWorkqueParams{}, kOut), kError},
        {"JOQ_kCdevCreate without a name", calling("JOQ_kCdevCreate", device("", 0, 0, noOps), kOut), kError},
        {"JOQ_kCdevCreate without operations", calling("JOQ_kCdevCreate", device("other", 0, 0, 0), kOut), kError},
        {"JOQ_kCdevCreate of a name in use", calling("JOQ_kCdevCreate", device("refusals", 0, 0, noOps), kOut), kError},
        {"JOQ_kCdevCreate of a major beyond the numbers",
         calling("JOQ_kCdevCreate", device("other", 1U << 12, 0, noOps), kOut), kError},
        {"JOQ_kCdevCreate of a minor beyond the numbers",
         calling("JOQ_kCdevCreate", device("other", 240, 1U << 20, noOps), kOut), kError},
        {"JOQ_kProcCreate without a name", calling("JOQ_kProcCreate", "", kOut), kError},
        {"JOQ_kProcCreate of a path", calling("JOQ_kProcCreate", "a/b", kOut), kError},
        {"JOQ_kProcCreate of a name in use", calling("JOQ_kProcCreate", "refusals", kOut), kError},
        {"JOQ_kProcAddFile in no folder", calling("JOQ_kProcAddFile", 0, "file", procOps, 0, kOut), kError},
        {"JOQ_kProcAddFile of a name that is too long",
         calling("JOQ_kProcAddFile", dir, std::string(64, 'x'), procOps, 0, kOut), kError},
        {"JOQ_kProcAddSeqFile of a name that begins with a dot",
         calling("JOQ_kProcAddSeqFile", dir, ".x", procOps, 0, kOut), kError},
        {"JOQ_symbolGet of no export", calling("JOQ_symbolGet", "probeNoSuchExport"), kNull},
    });
    // Only now, because the cache rows use the addresses when they are run and not when they are
    // listed.
    munmap(pages, 2 * kPage);
}

// Sets up one working object of each kind, so that a row can combine a good handle with a bad
// argument or the reverse. After the rows it asks the simulated chips whether anything reached
// them.
TEST_F(Refusals, ThePeripheralLayerRefusesWhatItsHeaderRefuses)
{
    // A callback that would be accepted, for the rows where something else is wrong, such as the
    // pin, the trigger or the mode.
    const Address handler = StandIn("edge").callback();
    const Address module = board.address("probeExported");  // below the memory that DMA can reach
    // Claimed so that a second claim can fail. That row asks for 0x1000 | 40, which is 0x1028, and
    // still expects -EBUSY: the bit above the low twelve does not make it another pin.
    ASSERT_EQ(board.call("VEM_gpioGetPin", kPin, in(VEM_GpioRequest{VEM_GPIO_INPUT})), 0);
    // Each undo is registered right after its claim has succeeded, so it is in place even if a
    // later ASSERT ends the test early.
    atEnd("VEM_gpioPutPin", kPin);
    // The row that registers a second time asks for the falling edge, so a different trigger is no
    // way around -EBUSY.
    ASSERT_EQ(board.call("VEM_gpioRegInt", kInterruptPin, in(words({VEM_TRIGGER_RISING, handler, 0}))), 0);
    atEnd("VEM_gpioUnregInt", kInterruptPin);
    // Only this pin is claimed in the multiplexer; its neighbour, kMuxPin + 1, serves as the pin
    // not claimed.
    ASSERT_EQ(board.call("VEM_pinmuxGetPin", kMuxPin, 0, 0, 0), 0);
    atEnd("VEM_pinmuxPutPin", kMuxPin);

    // The bus has to come before its device: creating a device on a bus that is not initialised is
    // itself one of the refusals below.
    own("VEM_i2cBusInit", "VEM_i2cBusDeInit", in(VEM_I2cBusParams{kBus}));
    // The chip's address fits in 7 bits. The refused 0x80 is 128, the first value that needs an
    // eighth.
    const Address i2c = own("VEM_i2cDevCreate", "VEM_i2cDevDelete", in(VEM_I2cDevParams{kBus, 1, kChipAddress}));
    // The buffer has one byte whatever `length` says. The message of 65536 bytes must therefore be
    // refused by its length alone, before a byte of it is read. Flags, length and the presence of
    // a buffer are the parts that rows vary.
    const auto i2cMessage = [](u32 flags, u32 length, bool buffer = true) {
        return VEM_I2cMsg{flags, 8, 1000, buffer ? kernelPointer<u8 *>(kernelCopy(Bytes(1))) : nullptr, length};
    };
    // Nothing is wrong with this one. It goes with a missing device, a count of 0, or a vector
    // that really holds five, so that the count is refused and not a message.
    const VEM_I2cMsg i2cGood = i2cMessage(VEM_I2C_WRITE, 1);

    own("VEM_spiBusInit", "VEM_spiBusDeinit", in(VEM_SpiBusParams{kBus}));
    const Address spi =
        own("VEM_spiDevCreate", "VEM_spiDevDelete", in(VEM_SpiDevParams{kBus, kChipSelect, 8, 1000000, 0}));
    // Four bytes that the SPI messages and series share. As a copy in kernel memory it stands for
    // memory that DMA can reach, in contrast to `module`.
    const auto buffer = kernelPointer<void *>(kernelCopy(Bytes(4)));
    // Its 4 bytes suit the chunk rows, which pass a chunk length beside it: 2 would give two
    // chunks, 3 leaves one byte over, and 0 cannot divide it.
    const VEM_SpiMsg spiGood{buffer, nullptr, 4};
    // Varies the requests only; the replies go to `buffer`. The row about replies that are not
    // DMA-safe writes out its own record for that reason.
    const auto series = [&](const void *requests, u32 requestLength) {
        return VEM_SpiSeries{requests, requestLength, buffer, 2, 2};
    };

    const Address pwm = own("VEM_pwmCreate", "VEM_pwmDelete", in(VEM_PwmParams{0, 0, 1}));
    // Stays stopped: the rows ask for a start with one microsecond less than the least period or
    // with no period, and both are refused.
    const Address timer = own("VEM_timerCreate", "VEM_timerDelete", 0, in(words({VEM_TIMER_ONE_SHOT, handler, 0})));
    const Address adc = own("VEM_adcCreate", "VEM_adcDelete", in(VEM_AdcParams{2}));
    const Address rtc = own("VEM_rtcCreate", "VEM_rtcDelete", in(VEM_RtcParams{2000}));
    // Only the month varies in an otherwise plain date, so 0 and 13, the neighbours of the range 1
    // to 12, are what the clock refuses.
    const auto date = [](u32 month) { return VEM_RtcTime{0, 0, 0, 1, month, 2024, 1}; };

    // Handles are refused as 0, and pointers as nullptr; a literal 0 in first place can also be a
    // plain number, as in VEM_timerCreate. Numbers mostly lie just outside what is accepted: SPI
    // modes run from 0 to 3, so mode 4 is tried, and the duty is one above VEM_PWM_FULL_DUTY. Most
    // rows accept whichever errno comes; -EBUSY and -EINVAL are demanded only where exactly()
    // names them.
    expectRefused({
        {"VEM_gpioGetPin of no such pin", calling("VEM_gpioGetPin", kNoSuchPin, VEM_GpioRequest{}), kError},
        {"VEM_gpioGetPin without a request", calling("VEM_gpioGetPin", kFreePin, nullptr), kError},
        {"VEM_gpioGetPin of an unknown direction", calling("VEM_gpioGetPin", kFreePin, VEM_GpioRequest{2}), kError},
        {"VEM_gpioGetPin a second time", calling("VEM_gpioGetPin", 0x1000 | kPin, VEM_GpioRequest{}), exactly(-EBUSY)},
        {"VEM_gpioPutPin of no such pin", calling("VEM_gpioPutPin", kNoSuchPin), kError},
        {"VEM_gpioPutPin of a pin not claimed", calling("VEM_gpioPutPin", kFreePin), kError},
        {"VEM_gpioSetDirection of no such pin", calling("VEM_gpioSetDirection", kNoSuchPin, VEM_GPIO_INPUT), kError},
        {"VEM_gpioSetDirection of an unknown direction", calling("VEM_gpioSetDirection", kPin, 2), kError},
        {"VEM_gpioSetLevel of no such pin", calling("VEM_gpioSetLevel", kNoSuchPin, 1), kError},
        {"VEM_gpioGetLevel of no such pin", calling("VEM_gpioGetLevel", kNoSuchPin, kOut), kError},
        {"VEM_gpioGetLevel without a place for it", calling("VEM_gpioGetLevel", kPin, nullptr), kError},
        {"VEM_gpioSetAttribute of no such pin", calling("VEM_gpioSetAttribute", kNoSuchPin, VEM_GpioAttribute{1}),
         kError},
        {"VEM_gpioSetAttribute without one", calling("VEM_gpioSetAttribute", kPin, nullptr), kError},
        {"VEM_gpioSetAttribute of drive 0", calling("VEM_gpioSetAttribute", kPin, VEM_GpioAttribute{0}), kError},
        {"VEM_gpioSetAttribute of drive 16", calling("VEM_gpioSetAttribute", kPin, VEM_GpioAttribute{16}), kError},
        {"VEM_gpioGetDataRegAndIndex of no such pin", calling("VEM_gpioGetDataRegAndIndex", kNoSuchPin, kOut, Bytes(4)),
         kError},
        {"VEM_gpioGetDataRegAndIndex without a place for the register",
         calling("VEM_gpioGetDataRegAndIndex", kPin, nullptr, kOut), kError},
        {"VEM_gpioGetDataRegAndIndex without a place for the bit",
         calling("VEM_gpioGetDataRegAndIndex", kPin, kOut, nullptr), kError},
        {"VEM_gpioUpdateDataReg of register 0", calling("VEM_gpioUpdateDataReg", 0, 1, 0xFFFFFFFF), kError},
        {"VEM_gpioRegInt of no such pin",
         calling("VEM_gpioRegInt", kNoSuchPin, words({VEM_TRIGGER_RISING, handler, 0})), kError},
        {"VEM_gpioRegInt without parameters", calling("VEM_gpioRegInt", kFreePin, nullptr), kError},
        {"VEM_gpioRegInt without a handler", calling("VEM_gpioRegInt", kFreePin, words({VEM_TRIGGER_RISING, 0, 0})),
         kError},
        {"VEM_gpioRegInt of an unknown trigger", calling("VEM_gpioRegInt", kFreePin, words({3, handler, 0})), kError},
        {"VEM_gpioRegInt a second time",
         calling("VEM_gpioRegInt", kInterruptPin, words({VEM_TRIGGER_FALLING, handler, 0})), exactly(-EBUSY)},
        {"VEM_gpioUnregInt of no such pin", calling("VEM_gpioUnregInt", kNoSuchPin), kError},
        {"VEM_gpioUnregInt without a handler", calling("VEM_gpioUnregInt", kPin), kError},
        {"VEM_gpioEnableInt without a handler", calling("VEM_gpioEnableInt", kPin), kError},
        {"VEM_gpioDisableInt without a handler", calling("VEM_gpioDisableInt", kPin), kError},
        {"VEM_gpioChangeIntType without a handler", calling("VEM_gpioChangeIntType", kPin, VEM_TRIGGER_BOTH), kError},
        {"VEM_gpioChangeIntType to an unknown trigger", calling("VEM_gpioChangeIntType", kInterruptPin, 3), kError},
        {"VEM_pinmuxGetPin of no pin", calling("VEM_pinmuxGetPin", VEM_GPIO_NONE, 0, 0, 0), kError},
        {"VEM_pinmuxGetPin a second time", calling("VEM_pinmuxGetPin", kMuxPin, 0, 0, 0), exactly(-EBUSY)},
        {"VEM_pinmuxSetVal of no pin", calling("VEM_pinmuxSetVal", VEM_GPIO_NONE, VEM_PinmuxValue{}), kError},
        {"VEM_pinmuxSetVal without a value", calling("VEM_pinmuxSetVal", kMuxPin, nullptr), kError},
        {"VEM_pinmuxPutPin of a pin not claimed", calling("VEM_pinmuxPutPin", kMuxPin + 1), kError},
        {"VEM_i2cBusInit of no such bus", calling("VEM_i2cBusInit", VEM_I2cBusParams{99}, kOut), kError},
        {"VEM_i2cBusInit without parameters", calling("VEM_i2cBusInit", nullptr, kOut), kError},
        {"VEM_i2cBusDeInit of no bus", calling("VEM_i2cBusDeInit", 0), kError},
        {"VEM_i2cDevCreate on a bus not initialised",
         calling("VEM_i2cDevCreate", VEM_I2cDevParams{2, 1, kChipAddress}, kOut), kError},
        {"VEM_i2cDevCreate of an address of 8 bits", calling("VEM_i2cDevCreate", VEM_I2cDevParams{kBus, 1, 0x80}, kOut),
         kError},
        {"VEM_i2cDevCreate without parameters", calling("VEM_i2cDevCreate", nullptr, kOut), kError},
        {"VEM_i2cDevDelete of no device", calling("VEM_i2cDevDelete", 0), kError},
        {"VEM_i2cTransfer on no device", calling("VEM_i2cTransfer", 0, i2cGood, 1), kError},
        {"VEM_i2cTransfer without messages", calling("VEM_i2cTransfer", i2c, nullptr, 1), kError},
        {"VEM_i2cTransfer of no message", calling("VEM_i2cTransfer", i2c, i2cGood, 0), kError},
        {"VEM_i2cTransfer of five messages", calling("VEM_i2cTransfer", i2c, std::vector(5, i2cGood), 5), kError},
        {"VEM_i2cTransfer of 65536 bytes", calling("VEM_i2cTransfer", i2c, i2cMessage(VEM_I2C_WRITE, 0x10000), 1),
         kError},
        {"VEM_i2cTransfer of bytes without a buffer",
         calling("VEM_i2cTransfer", i2c, i2cMessage(VEM_I2C_READ, 1, false), 1), kError},
        {"VEM_i2cTransfer with an unknown flag", calling("VEM_i2cTransfer", i2c, i2cMessage(4, 1), 1), kError},
        {"VEM_spiBusInit of no such bus", calling("VEM_spiBusInit", VEM_SpiBusParams{99}, kOut), kError},
        {"VEM_spiBusInit without parameters", calling("VEM_spiBusInit", nullptr, kOut), kError},
        {"VEM_spiBusDeinit of no bus", calling("VEM_spiBusDeinit", 0), kError},
        {"VEM_spiDevCreate on a bus not initialised",
         calling("VEM_spiDevCreate", VEM_SpiDevParams{0, kChipSelect, 8, 1000000, 0}, kOut), kError},
        {"VEM_spiDevCreate of no such chip select",
         calling("VEM_spiDevCreate", VEM_SpiDevParams{kBus, 4, 8, 1000000, 0}, kOut), kError},
        {"VEM_spiDevCreate of words of 33 bits",
         calling("VEM_spiDevCreate", VEM_SpiDevParams{kBus, kChipSelect, 33, 1000000, 0}, kOut), kError},
        {"VEM_spiDevCreate of mode 4",
         calling("VEM_spiDevCreate", VEM_SpiDevParams{kBus, kChipSelect, 8, 1000000, 4}, kOut), kError},
        {"VEM_spiDevCreate without parameters", calling("VEM_spiDevCreate", nullptr, kOut), kError},
        {"VEM_spiDevDelete of no device", calling("VEM_spiDevDelete", 0), kError},
        {"VEM_spiTransfer on no device", calling("VEM_spiTransfer", 0, spiGood, 1), kError},
        {"VEM_spiTransfer without messages", calling("VEM_spiTransfer", spi, nullptr, 1), kError},
        {"VEM_spiTransfer of no message", calling("VEM_spiTransfer", spi, spiGood, 0), kError},
        {"VEM_spiTransfer of five messages", calling("VEM_spiTransfer", spi, std::vector(5, spiGood), 5), kError},
        {"VEM_spiTransfer of no bytes", calling("VEM_spiTransfer", spi, VEM_SpiMsg{buffer, nullptr, 0}, 1), kError},
        {"VEM_spiTransfer without a buffer", calling("VEM_spiTransfer", spi, VEM_SpiMsg{.length = 4}, 1), kError},
        {"VEM_spiTransferSeries on no device", calling("VEM_spiTransferSeries", 0, series(buffer, 2)), kError},
        {"VEM_spiTransferSeries without a series", calling("VEM_spiTransferSeries", spi, nullptr), kError},
        {"VEM_spiTransferSeries of empty requests", calling("VEM_spiTransferSeries", spi, series(buffer, 0)), kError},
        {"VEM_spiTransferSeries of requests that are not DMA-safe",
         calling("VEM_spiTransferSeries", spi, series(kernelPointer<const void *>(module), 2)), kError},
        {"VEM_spiTransferSeries of replies that are not DMA-safe",
         calling("VEM_spiTransferSeries", spi, VEM_SpiSeries{buffer, 2, kernelPointer<void *>(module), 2, 2}), kError},
        {"VEM_spiTransferChunks on no device", calling("VEM_spiTransferChunks", 0, spiGood, 2), kError},
        {"VEM_spiTransferChunks without a message", calling("VEM_spiTransferChunks", spi, nullptr, 2), kError},
        {"VEM_spiTransferChunks of chunks of no bytes", calling("VEM_spiTransferChunks", spi, spiGood, 0), kError},
        {"VEM_spiTransferChunks of chunks that do not divide the message",
         calling("VEM_spiTransferChunks", spi, spiGood, 3), kError},
        {"VEM_spiTransferChunks into memory that is not DMA-safe",
         calling("VEM_spiTransferChunks", spi, VEM_SpiMsg{buffer, kernelPointer<void *>(module), 4}, 2), kError},
        {"VEM_spiTransferChunks from memory that is not DMA-safe",
         calling("VEM_spiTransferChunks", spi, VEM_SpiMsg{kernelPointer<const void *>(module), nullptr, 4}, 2), kError},
        {"VEM_pwmCreate of no such channel", calling("VEM_pwmCreate", VEM_PwmParams{99}, kOut), kError},
        {"VEM_pwmCreate without parameters", calling("VEM_pwmCreate", nullptr, kOut), kError},
        {"VEM_pwmSetFreq of 0 Hz", calling("VEM_pwmSetFreq", pwm, 0), exactly(-EINVAL)},
        {"VEM_pwmSetFreq of no handle", calling("VEM_pwmSetFreq", 0, 1000), kError},
        {"VEM_pwmSetDutyRation above the full duty", calling("VEM_pwmSetDutyRation", pwm, VEM_PWM_FULL_DUTY + 1),
         exactly(-EINVAL)},
        {"VEM_pwmSetDutyRation of no handle", calling("VEM_pwmSetDutyRation", 0, 1), kError},
        {"VEM_pwmEnable of no handle", calling("VEM_pwmEnable", 0), kError},
        {"VEM_pwmDisable of no handle", calling("VEM_pwmDisable", 0), kError},
        {"VEM_pwmDelete of no handle", calling("VEM_pwmDelete", 0), kError},
        {"VEM_adcCreate without parameters", calling("VEM_adcCreate", nullptr, kOut), kError},
        {"VEM_adcStart of no handle", calling("VEM_adcStart", 0, 0), kError},
        {"VEM_adcGetVolt of no handle", calling("VEM_adcGetVolt", 0, kOut), kError},
        {"VEM_adcGetVolt without a place for it", calling("VEM_adcGetVolt", adc, nullptr), kError},
        {"VEM_adcStop of no handle", calling("VEM_adcStop", 0), kError},
        {"VEM_timerCreate without parameters", calling("VEM_timerCreate", 0, nullptr, kOut), kError},
        {"VEM_timerCreate without a callback", calling("VEM_timerCreate", 0, words({VEM_TIMER_ONE_SHOT, 0, 0}), kOut),
         kError},
        {"VEM_timerCreate of an unknown mode", calling("VEM_timerCreate", 0, words({2, handler, 0}), kOut), kError},
        {"VEM_timerStart of a period below the least",
         calling("VEM_timerStart", timer, le32(VEM_TIMER_MIN_PERIOD_US - 1)), kError},
        {"VEM_timerStart without a period", calling("VEM_timerStart", timer, nullptr), kError},
        {"VEM_timerStart of no handle", calling("VEM_timerStart", 0, le32(1000)), kError},
        {"VEM_timerStop of no handle", calling("VEM_timerStop", 0), kError},
        {"VEM_timerDelete of no handle", calling("VEM_timerDelete", 0), kError},
        {"VEM_watchdogGetRemainingTime without a place for it", calling("VEM_watchdogGetRemainingTime", nullptr),
         kError},
        {"VEM_rtcCreate without parameters", calling("VEM_rtcCreate", nullptr, kOut), kError},
        {"VEM_rtcGetTime of no handle", calling("VEM_rtcGetTime", 0, kOut), kError},
        {"VEM_rtcGetTime without a place for it", calling("VEM_rtcGetTime", rtc, nullptr), kError},
        {"VEM_rtcSetTime of month 0", calling("VEM_rtcSetTime", rtc, date(0)), kError},
        {"VEM_rtcSetTime of month 13", calling("VEM_rtcSetTime", rtc, date(13)), kError},
        {"VEM_rtcSetTime without a time", calling("VEM_rtcSetTime", rtc, nullptr), kError},
        {"VEM_rtcDelete of no handle", calling("VEM_rtcDelete", 0), kError},
        {"VEM_GetCPUAttr without a place for it", calling("VEM_GetCPUAttr", nullptr), kError},
        {"VEM_GetDDRAttr without a place for it", calling("VEM_GetDDRAttr", nullptr), kError},
        {"VEM_GetFlashAttr without a place for it", calling("VEM_GetFlashAttr", nullptr), kError},
        {"VEM_GetMMCAttr without a place for it", calling("VEM_GetMMCAttr", nullptr), kError},
        {"VEM_GetAudioAttr without a place for it", calling("VEM_GetAudioAttr", nullptr), kError},
        {"VEM_GetNetAttr without a place for it", calling("VEM_GetNetAttr", nullptr), kError},
        {"VEM_cpuGetVers without a place for it", calling("VEM_cpuGetVers", nullptr), kError},
        {"VEM_cpuGetID without a place for it", calling("VEM_cpuGetID", nullptr), kError},
        {"VEM_socRegister without a table", calling("VEM_socRegister", nullptr), kError},
        {"VEM_socRegister of a second table", calling("VEM_socRegister", Bytes(sizeof(VEM_SocOps))), exactly(-EBUSY)},
    });
    // No transfer at all may have arrived since the test began, so this also covers the creation
    // of the buses and devices above. A call that returned an error after it had sent something
    // would pass its row and be caught here.
    EXPECT_EQ(board.i2c(kBus, kChipAddress).count(), 0U);
    EXPECT_EQ(board.spi(kBus, kChipSelect).count(), 0U);
}

// The calls that need the board's table of SoC operations, once that is gone.
TEST_F(Refusals, TheSocsCallsFailWithoutTheBoardsTable)
{
    // Whatever needs the table to succeed is done before it is taken away: both handles, the start
    // of one converter, and the address of the data register. Afterwards the same calls would fail
    // in the setup.
    const Address adc = own("VEM_adcCreate", "VEM_adcDelete", in(VEM_AdcParams{2}));
    // Channel 3 is started and channel 2 is not, since stopping is tried on a running converter
    // and starting on an idle one.
    const Address started = own("VEM_adcCreate", "VEM_adcDelete", in(VEM_AdcParams{3}));
    ASSERT_EQ(board.call("VEM_adcStart", started, 0), 0);
    Address bank = 0;
    u32 bit = 0;
    // Gets a real register address, so that the VEM_gpioUpdateDataReg row fails for want of the
    // table and not because of its argument, as register 0 does in the test above.
    ASSERT_EQ(board.call("VEM_gpioGetDataRegAndIndex", kPin, out(bank), out(bit)), 0);
    // `socOps` is a pointer in the kernel, so its content has to be read to get the address of the
    // table itself. That address serves to unregister the table and later to register it again.
    const Address table = peek<Address>(board.address("socOps"));
    board.call("VEM_socUnregister", table);
    // Puts the same table back when the test ends, also when a check fails before that.
    atEnd("VEM_socRegister", table);
    // An empty record to write to, so that these calls are not refused for a null pointer, as they
    // are in the test above. What they leave in the copy is not checked.
    const VEM_Attr attr{};

    // The arguments are meant to be good this time, for example drive 1 and a place for each
    // result, so that the lack of the table is what remains to refuse.
    expectRefused({
        {"VEM_gpioSetAttribute", calling("VEM_gpioSetAttribute", kPin, VEM_GpioAttribute{1}), kError},
        {"VEM_gpioGetDataRegAndIndex", calling("VEM_gpioGetDataRegAndIndex", kPin, kOut, Bytes(4)), kError},
        {"VEM_gpioUpdateDataReg", calling("VEM_gpioUpdateDataReg", bank, 1, 0xFFFFFFFF), kError},
        {"VEM_pinmuxGetPin", calling("VEM_pinmuxGetPin", kMuxPin, 0, 0, 0), kError},
        {"VEM_pinmuxSetVal", calling("VEM_pinmuxSetVal", kMuxPin, VEM_PinmuxValue{1, 0}), kError},
        {"VEM_adcCreate", calling("VEM_adcCreate", VEM_AdcParams{2}, kOut), kError},
        {"VEM_adcStart", calling("VEM_adcStart", adc, 0), kError},
        {"VEM_adcGetVolt", calling("VEM_adcGetVolt", adc, kOut), kError},
        {"VEM_adcStop of one started before", calling("VEM_adcStop", started), kError},
        {"VEM_watchdogSetTimeout", calling("VEM_watchdogSetTimeout", 1000), kError},
        {"VEM_watchdogEnable", calling("VEM_watchdogEnable"), kError},
        {"VEM_watchdogFeed", calling("VEM_watchdogFeed"), kError},
        {"VEM_watchdogDisable", calling("VEM_watchdogDisable"), kError},
        {"VEM_watchdogGetRemainingTime", calling("VEM_watchdogGetRemainingTime", kOut), kError},
        {"VEM_GetCPUAttr", calling("VEM_GetCPUAttr", attr), kError},
        {"VEM_GetDDRAttr", calling("VEM_GetDDRAttr", VEM_DdrAttr{}), kError},
        {"VEM_GetFlashAttr", calling("VEM_GetFlashAttr", attr), kError},
        {"VEM_GetMMCAttr", calling("VEM_GetMMCAttr", attr), kError},
        {"VEM_GetAudioAttr", calling("VEM_GetAudioAttr", attr), kError},
        {"VEM_GetNetAttr", calling("VEM_GetNetAttr", attr), kError},
        {"VEM_cpuGetVers", calling("VEM_cpuGetVers", kOut), kError},
        {"VEM_cpuGetID", calling("VEM_cpuGetID", Bytes(VEM_CPU_ID_SIZE)), kError},
    });
    // The failed start must not have set the converter going. Channel 3 is not asked, since it was
    // started before the table went.
    EXPECT_FALSE(board.soc.adc(2).running);
}

// A request that follows a registration of its type, which it uses up whether it fails or not.
TEST_F(Refusals, TheConfigurationLoaderRefusesWhatItsHeaderRefuses)
{
    // A file that exists, so that a row with an unknown type or source does not fail for a missing
    // file instead.
    writeFile("/tmp/file", "content");
    // probeParse() logs "parsed" whenever it is called, which is how the end of this test can tell
    // that no row got that far.
    const Address parser = board.address("probeParse");
    // By default a request reads from a path. The path is copied when the row is built, and the
    // record holds its kernel address.
    const auto request = [](u32 type, const std::string &path, u32 source = YATRUN_FROM_PATH) {
        return YATRUN_Request{type, source, kernelPointer<const char *>(text(path)), {}};
    };
    // The context is 0, and the parser returns it when it has data. A request that went through
    // would thus give 0 and not the -1 that the rows expect.
    const YATRUN_User user{};
    // Makes a row that registers the parser for the type and at once sends the faulty request. One
    // registration for all rows would not do: the first request would use it up, and the later
    // ones would be refused for having none, whatever else was wrong with them.
    const auto registered = [&](const YATRUN_Request &wrong) {
        return [=, this, get = calling("YATRUN_get", wrong, user)] {
            // EXPECT and not ASSERT, because ASSERT returns without a value, which a lambda that
            // gives a result cannot do.
            EXPECT_EQ(board.call("YATRUN_registerAnalyseCb", in(YATRUN_Registration{wrong.type, {}}), parser), 0);
            return get();
        };
    };

    // The order counts. The type that nobody registered is tried after registrations that were
    // refused and before the first that succeeds, so it also shows that a refused one leaves
    // nothing behind.
    expectRefused({
        {"YATRUN_registerAnalyseCb without a registration", calling("YATRUN_registerAnalyseCb", nullptr, parser),
         kMinusOne},
        {"YATRUN_registerAnalyseCb of an unknown type",
         calling("YATRUN_registerAnalyseCb", YATRUN_Registration{YATRUN_TYPE_COUNT, {}}, parser), kMinusOne},
        {"YATRUN_registerAnalyseCb without a callback",
         calling("YATRUN_registerAnalyseCb", YATRUN_Registration{YATRUN_SENSOR, {}}, 0), kMinusOne},
        {"YATRUN_get without a request", calling("YATRUN_get", nullptr, user), kMinusOne},
        {"YATRUN_get of an unknown type", calling("YATRUN_get", request(YATRUN_TYPE_COUNT, "/tmp/file"), user),
         kMinusOne},
        {"YATRUN_get of a type that nobody registered",
         calling("YATRUN_get", request(YATRUN_SENSOR, "/tmp/file"), user), kMinusOne},
        {"YATRUN_get from an unknown source", registered(request(YATRUN_SENSOR, "/tmp/file", 0)), kMinusOne},
        {"YATRUN_get without a path", registered({YATRUN_SENSOR, YATRUN_FROM_PATH, nullptr, {}}), kMinusOne},
        {"YATRUN_get of a file that is missing", registered(request(YATRUN_SENSOR, "/tmp/missing")), kMinusOne},
    });
    // Needed beside the results, because the parser itself returns -1 when it is given no data,
    // and that would look like a refusal.
    EXPECT_FALSE(board.logged("parsed"));
    // A request with nothing wrong in it. It fails because the row before, whose file was missing,
    // has used up its registration; had a failed request kept it, the parser would run here and
    // give 0.
    EXPECT_EQ(board.call("YATRUN_get", in(request(YATRUN_SENSOR, "/tmp/file")), in(user)), -1) << "none is left";
}

}  // namespace
}  // namespace rig
