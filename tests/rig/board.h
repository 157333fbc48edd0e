// The emulated board: what it boots with, what is wired to it, and the driver on it.
// Misuse, and set-up that cannot be done, throw; that fails the test and ends it.
#pragma once

#include <gtest/gtest.h>
#include <zel/module_id.h>

#include <concepts>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "tests/rig/bus.h"
#include "tests/rig/failed_site.h"
#include "tests/rig/kernel.h"
#include "tests/rig/model.h"
#include "tests/rig/soc.h"

namespace rig {

// The hardware identification text of the boot parameters. Fields that are not set are 0.
struct Hwid {
    enum Field {
        Line = 2,
        Model = 3,
        Sensor = 4,
        Chip = 5,
        VideoChannels = 7,
        SdCard = 11,
        AlarmMode = 13,
        Wifi = 14,
        Variant = 19
    };
    enum ProductLine { Omu = 1, Elu = 2, Jy = 3, Qe = 4, Qw = 5, Mo = 7, Yrm = 8, Xj = 9, Rz = 11 };

    u32 &operator[](int field) { return fields.at(field); }  // 1 to 22: board.hwid[Hwid::Line] = Hwid::Qe
    [[nodiscard]] std::string text() const;

    std::string product = "RigBoard";  // a name that no product table has
    std::array<u32, 23> fields{0, 1, Elu, 0, 0, 0, 0, 1};
};

// While no model watches the pins, their changes are recorded without holding up the driver.
template <typename M>
concept IgnoresPins = std::same_as<decltype(&M::onPin), decltype(&Model::onPin)> &&
    std::same_as<decltype(&M::onPwm), decltype(&Model::onPwm)>;

class Board {
public:
    Board();  // puts the rig, the writable folders and the reserved memory back as they were at boot
    ~Board();
    Board(const Board &) = delete;
    Board &operator=(const Board &) = delete;

    // ---- What load() writes to the boot-parameter file ----

    Hwid hwid;
    // The other lines. An entry "HWID" takes the place of `hwid`.
    std::map<std::string, std::string> boot{
        {"appauto", "1"}, {"qv_keyboard", "0"}, {"ethaddr", "02:00:00:00:00:01"}, {"ID", "RIG0001"}, {"fd", "0"}};
    void setBootFile(std::optional<std::string> text);  // the whole file instead; std::nullopt for no file

    // ---- What load() writes to peripherals.bin ----
    // Unless the test gives its own, record 0 brings up SPI buses 0 to 3 and I2C buses 0 to 8.

    // One entry: a record, or Bytes.
    template <typename Record>
    void configure(zel::ModuleId id, const Record &record)
    {
        const Bytes bytes = bytesOf(record);
        configureSection(id, 1, bytes.size(), bytes);
    }
    template <typename Record>
    void configure(zel::ModuleId id, const std::vector<Record> &entries)
    {
        configureSection(id, entries.size(), sizeof(Record), bytesOf(entries));
    }
    template <typename Record, size_t N>
    void configure(zel::ModuleId id, const std::array<Record, N> &entries)
    {
        configureSection(id, N, sizeof(Record), bytesOf(entries));
    }
    template <typename Record>
    void configure(zel::ModuleId id, std::initializer_list<Record> entries)
    {
        configure(id, std::vector<Record>(entries));
    }
    // For entries with attached lists, whose bytes are more than count * entrySize. A count of 0 removes the record.
    void configureSection(zel::ModuleId id, u32 count, u32 entrySize, const Bytes &bytes);
    void setPeripheralsFile(std::optional<Bytes> bytes);  // the whole file instead; std::nullopt for no file

    // ---- The driver and other modules ----

    void load(const std::string &parameters = "");  // writes the two files, then loads zel.ko
    void unload();                                  // models, pins and files stay for the next load()
    int tryUnload();                                // 0 or the negative error
    void reload(const std::string &parameters = "");
    // Waits until the kernel has run the work that frees so far left for later. On the checking kernel every free
    // leaves some, and it runs in bursts of up to a millisecond that hold up every thread. A test of timing settles
    // before it measures.
    void settle();

    // Loads tests/**/modules/<module>.c, such as "diagnostics", "logmodule" or "bootpara", or the module of C++ in the
    // folder tests/**/modules/<module>/, such as "lib_probe"; none is there unasked.
    void provide(const std::string &module, const std::string &parameters = "");
    void provideBootpara(ByteView record);    // the "bootpara" symbol, with these bytes first and zeros after
    int withdraw(const std::string &module);  // 0, or the negative error while something holds it

    // Calls an exported function of any loaded module, as another module would; up to six arguments (see Argument).
    //     u32 size = 0;
    //     EXPECT_EQ(board.call("ZEL_cfgGetSize", 17, out(size)), 0);
    template <typename Result = int, typename... Args>
    Result call(const std::string &name, const Args &...args)
    {
        return callAt<Result>(exportedAddress(name), args...);
    }
    // The same for a function that is not exported; C++ functions in namespace zel go by their plain name.
    template <typename Result = int, typename... Args>
    Result callInternal(const std::string &name, const Args &...args)
    {
        return callAt<Result>(address(name), args...);
    }
    template <typename Result = int, typename... Args>
    Result callAt(Address function, const Args &...args)
    {
        static_assert(sizeof...(args) <= 6);
        return static_cast<Result>(invoke(function, {Argument(args)...}));
    }
    Address address(const std::string &name);  // of a function or a variable; "module:name" picks the module
    bool isExported(const std::string &name);

    // The nth allocation from now fails (1 is the next; 0 for none). Needs the checking kernel.
    void failAllocation(u32 nth);
    bool allocationFailed();  // whether it came to that
    static bool canFailAllocations();

    static u32 allocationsSoFar();  // that the platform has been asked for, since boot

    // The nth claim of a pin, pin's interrupt, PWM channel, bus, bus device, timer, ADC or clock of the platform from
    // now fails as a claim of something already taken does, with -EBUSY (1 is the next; 0 for none). Needs the
    // checking kernel, which alone counts claims.
    void failClaim(u32 nth);
    bool claimFailed();  // whether it came to that
    static bool canFailClaims();
    static u32 claimsSoFar();  // since boot

    // The nth release of a handle from now, by the platform's delete of a pin, lock, thread, device, bus device and
    // the like, reports a failure, and is made all the same (1 is the next; 0 for none). Freed memory, mappings and
    // symbols are no such release. Needs the checking kernel.
    void failRelease(u32 nth);
    bool releaseFailed();  // whether it came to that
    static u32 releasesSoFar();

    // In the next load(), the kernel's nth fault site on the loading thread fails: a slab or page allocation or a user
    // copy, in loading zel.ko or in its Init, but not in the threads that this starts (0 for none). Needs the checking
    // kernel. Afterwards, how many sites it reached, up to the nth.
    void failInKernel(u32 nth);
    [[nodiscard]] u32 kernelSitesReached() const;
    static bool canFailInKernel();

    // The nth I2C transaction or SPI message from now fails, to whatever device it goes (1 is the next; 0 for none).
    void failTransfer(u64 nth);
    u64 transferCount();  // since the test began

    // The nth SoC operation of vem.ko or interrupt request of a pin from now fails, whichever it is (1 is the next; 0
    // for none). Soc::fail() fails the calls of one operation instead.
    void failSocOperation(u32 nth);
    u32 socOperationCount();  // since the test began

    // The function of zel.ko that made the call which the last of these injected failures failed: an allocation or
    // handle of the platform, a claim, a site of the kernel's, a transfer or a SoC operation. Its plain name, as
    // "ZEL_lightInit" or "Lx100::open", taken from the stack that the kernel logged where the failure was made; the
    // shared helpers of lib/ on that stack are passed over. Empty without fault injection in the kernel, when none
    // failed, or when no function of zel.ko is on the stack. When only helpers are, the outermost of them.
    std::optional<std::string> failedSite();

    // Until called with false, each allocation and handle of the platform, claim, transfer and SoC operation logs its
    // callers; needs a kernel with fault injection. tracedCalls() reads them, while the driver is loaded.
    void traceCalls(bool trace = true);
    // Until called with false, each error and warning of the driver is logged once more with its callers, which
    // tracedCalls() gives as notices; needs a kernel with fault injection.
    void traceNotices(bool trace = true);
    // The same for each release of a handle, which failRelease() counts.
    void traceReleases(bool trace = true);
    std::vector<TracedCall> tracedCalls();
    // The call that the last injected failure failed, with its whole stack, while the driver is loaded.
    std::optional<TracedCall> failedCall();

    // Live allocations and handles of the platform, by kind.
    static std::map<std::string, int> resources();

    // ---- Wiring. The board owns the models, which outlive the driver. ----
    // I2C buses 0 to 7 (8 is QEMU's own, and takes no models); SPI buses 0 to 3, with chip selects 0 to 3.

    template <std::derived_from<BusModel> M, typename... Args>
    M &attach(u32 bus, u32 address, Args &&...args)
    {
        const Lock lock;
        M &model = make<M>(std::forward<Args>(args)...);
        connect(model, bus, address);
        return model;
    }
    template <std::derived_from<SerialModel> M, typename... Args>
    M &attach(const std::string &path, Args &&...args)
    {
        const Lock lock;
        M &model = make<M>(std::forward<Args>(args)...);
        connect(model, path);
        return model;
    }
    template <std::derived_from<Model> M, typename... Args>
    requires(!std::derived_from<M, BusModel> && !std::derived_from<M, SerialModel>) M &attach(Args &&...args)
    {
        const Lock lock;
        return make<M>(std::forward<Args>(args)...);
    }
    // A further address for an attached model.
    void connect(I2cModel &model, u32 bus, u32 address);
    void connect(SpiModel &model, u32 bus, u32 chipSelect);

    Port &i2c(u32 bus, u32 address);
    Port &spi(u32 bus, u32 chipSelect);
    void forgetTraffic();  // of every port, pin and PWM channel, for a test that runs for hours
    // From now on each byte that a model gives the driver, on a bus or a serial line, is replaced by a random one with
    // this chance in a thousand, from a fixed seed. 0 stops it.
    void garble(u32 perThousand, u32 seed = 1);

    Pin pin(u32 number) { return Pin(number); }
    Pwm pwm(u32 channel) { return Pwm(channel); }
    Soc soc;

    // The "memlimit" region, which keeps its bytes over a reload.
    static Address reservedBase();  // physical
    static size_t reservedSize();
    Bytes readReserved(size_t offset, size_t length);
    void writeReserved(size_t offset, ByteView data);

    // ---- The kernel log since the test began or clearLog(); lines end in "\n". A failed test prints all of it. ----

    std::string log();
    testing::AssertionResult logged(std::string_view text);
    size_t logCount(std::string_view text);
    testing::AssertionResult waitForLog(std::string_view text, Duration deadline = 5s);
    void clearLog();

    // The fault codes reported and not removed since. Needs provide("diagnostics"); StandIn("TIB_DrvWriteSimp") and
    // StandIn("TIB_DrvRemoveSimp") have the single calls.
    std::set<u32> faults();

    // ---- For the fixture ----

    // Unloads everything, and tells what went wrong in the kernel or was left behind.
    std::vector<std::string> finish();
    std::string wholeLog();
    static bool kernelIsDirty();  // no further test can be trusted on it

private:
    template <typename M, typename... Args>
    M &make(Args &&...args)
    {
        auto model = std::make_unique<M>(std::forward<Args>(args)...);
        M &reference = *model;
        adopt(std::move(model), !IgnoresPins<M>);
        return reference;
    }
    void adopt(std::unique_ptr<Model> model, bool watchesPins);
    void connect(SerialModel &model, const std::string &path);
    Address exportedAddress(const std::string &name);
    u64 invoke(Address function, std::initializer_list<Argument> arguments);

    struct State;
    std::unique_ptr<State> state;
};

}  // namespace rig
