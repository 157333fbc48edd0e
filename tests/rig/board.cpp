// The board: its files, its modules, and the inspection after a test.
#include "tests/rig/board.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "tests/rig/files.h"
#include "tests/rig/kernel_log.h"
#include "tests/rig/machine.h"
#include "tests/rig/module_file.h"

namespace rig {
namespace {

constexpr const char *kDriver = "zel";
constexpr const char *kBootFile = "/var/tmp/BootInfo/bootpara";
constexpr const char *kPeripheralsFile = "/var/custom/zelConfig/peripherals.bin";
constexpr const char *kFailAllocation = "/sys/module/joq/parameters/fail_allocation";
constexpr const char *kTraceAllocations = "/sys/module/joq/parameters/trace_allocations";
constexpr const char *kTraceNotices = "/sys/module/joq/parameters/trace_notices";
constexpr const char *kAllocations = "/sys/module/joq/parameters/allocations";
constexpr const char *kFailClaim = "/sys/module/vem/parameters/fail_claim";
constexpr const char *kTraceClaims = "/sys/module/vem/parameters/trace_claims";
constexpr const char *kClaims = "/sys/module/vem/parameters/claims";
constexpr const char *kFailRelease = "/sys/module/joq/parameters/fail_release";
constexpr const char *kTraceReleases = "/sys/module/joq/parameters/trace_releases";
constexpr const char *kReleases = "/sys/module/joq/parameters/releases";
constexpr const char *kFailSlab = "/sys/kernel/debug/failslab/";
constexpr const char *kFailPageAlloc = "/sys/kernel/debug/fail_page_alloc/";
// The constructor reads their symbols once, for the first board. everyModule() puts them last, so
// a module that the test provides wins when both have a name.
constexpr std::array kPlatformModules{"joq", "vem", "yatrun"};
constexpr std::array kWritableFolders{"/tmp",        "/var/tmp",  "/var/custom",      "/mnt/mtd",
                                      "/mnt/custom", "/usr/data", "/usr/lib/firmware"};
constexpr size_t kBootparaSize = 388;

// It belongs to the process and not to a Board, because the kernel outlives the board of one test.
// Once set it stays set.
bool dirty = false;

// The entries stand between their count and a closing size. That size is count * entrySize even
// when attached lists make the entries longer: two entries of 8 bytes close with 16. A count of 0
// without entries gives 8 zero bytes, which load() also writes for an id that has no section.
Bytes section(u32 count, u32 entrySize, const Bytes &entries)
{
    return le32(count) + entries + le32(count * entrySize);
}

Bytes platformRecord()
{
    constexpr size_t kSize = 8000;
    constexpr size_t kSpiEntrySize = 316;
    constexpr size_t kI2cList = 5056;
    constexpr size_t kI2cEntrySize = 176;
    constexpr u32 kEndMark = 0xffff;

    Bytes record(kSize);
    const auto list = [&record](size_t start, size_t entrySize, u32 buses) {
        // The loop runs one past the last bus to write the end mark in the place of a further
        // entry. With four SPI buses the numbers 0 to 3 go to offsets 0, 316, 632 and 948, and the
        // mark to 1264.
        for (u32 bus = 0; bus <= buses; ++bus) {
            record.put(start + bus * entrySize, le32(bus < buses ? bus : kEndMark));
        }
    };
    list(0, kSpiEntrySize, RIG_SPI_BUSES);
    // One more than the buses that take models, since QEMU's own bus is brought up too.
    list(kI2cList, kI2cEntrySize, RIG_I2C_BUSES + 1);
    return record;
}

void replaceFile(const char *path, const std::optional<Bytes> &bytes)
{
    if (bytes) {
        writeFile(path, *bytes);
    } else {
        removeFile(path);
    }
}

// Only the top level of the two folders is listed; what appears deeper inside them goes unnoticed
// by finish().
std::set<std::string> namesInTheKernel()
{
    std::set<std::string> names;
    for (const char *folder : {"/dev", "/proc/joq_root"}) {
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            names.insert(entry.path());
        }
    }
    return names;
}

// Without the marks that loading any outside module leaves.
u32 taint()
{
    constexpr u32 kOutOfTree = 1 << 12;
    constexpr u32 kUnsigned = 1 << 13;
    return std::stoul(readFile("/proc/sys/kernel/tainted").text()) & ~(kOutOfTree | kUnsigned);
}

// Takes the kernel's convention, 0 or a negative error number, and turns the number positive for
// std::system_error: -16 is thrown as error 16.
void demand(int result, const std::string &what)
{
    if (result != 0) {
        throw std::system_error(-result, std::generic_category(), what);
    }
}

// The kernel's copy of a buffer argument, for the time of one call.
class ArgumentCopy {
public:
    // The one rig_memory serves the whole life of the copy. RIG_ALLOC leaves the kernel's address
    // in it, and the caller's address and size stay there for the copy back.
    explicit ArgumentCopy(const Argument &argument)
        : memory{0, reinterpret_cast<uintptr_t>(argument.memory.data()), argument.memory.size()},
          copyBack(argument.copyBack)
    {
        Machine::get().control(RIG_ALLOC, &memory, "copy an argument");
    }
    // The bytes must be fetched before the memory is freed. An argument that is not marked
    // copyBack leaves the caller's buffer as it was.
    ~ArgumentCopy()
    {
        if (copyBack) {
            Machine::get().control(RIG_PEEK, &memory, "copy an argument back");
        }
        Machine::get().control(RIG_FREE, memory.kernel, "free an argument");
    }
    // Two objects with the same kernel address would free it twice.
    ArgumentCopy(const ArgumentCopy &) = delete;
    ArgumentCopy &operator=(const ArgumentCopy &) = delete;

    [[nodiscard]] Address address() const { return memory.kernel; }

private:
    rig_memory memory;
    bool copyBack;
};

}  // namespace

struct Board::State {
    // The driver comes first, wherever a name is looked up and when all are unloaded; then the latest.
    [[nodiscard]] std::vector<std::string> searchOrder() const
    {
        // Modules loaded later may use earlier ones, so they are unloaded first. If diagnostics,
        // zel and lib_probe were loaded in that order, the result is zel, lib_probe, diagnostics:
        // the partition is stable, so the rest keep their reversed order.
        std::vector<std::string> order(modules.rbegin(), modules.rend());
        std::ranges::stable_partition(order, [](const std::string &module) { return module == kDriver; });
        return order;
    }
    [[nodiscard]] std::vector<std::string> everyModule() const
    {
        std::vector<std::string> order = searchOrder();
        order.insert(order.end(), kPlatformModules.begin(), kPlatformModules.end());
        return order;
    }

    Machine &machine = Machine::get();
    KernelLog log;
    // Read before the test loads a module, so that finish() blames the test only for marks that
    // came later.
    u32 taintBefore = taint();
    std::vector<std::string> modules;  // those that this test has loaded
    // The key is the module id. load() relies on the map's order to find the highest id.
    std::map<u32, Bytes> sections;
    std::optional<std::optional<Bytes>> bootFile;  // the outer is empty unless the test gave the whole file
    std::optional<std::optional<Bytes>> peripheralsFile;
    bool allocationWillFail = false;
    bool claimWillFail = false;
    bool tracing = false;
    bool tracingNotices = false;
    bool releaseWillFail = false;
    bool tracingReleases = false;
    u32 kernelFault = 0;  // the nth site of the next load
    u32 kernelSitesReached = 0;

    // Shared by the boards of all tests in the process; the first Board fills it, before its test
    // has loaded anything.
    static inline std::set<std::string> namesAtBoot;
};

std::string Hwid::text() const
{
    std::ostringstream text;
    text << product << std::hex;
    // Field 0 is skipped, because the product name stands in its place. The other 22 are in
    // hexadecimal: the default text begins "RigBoard:1:2:0:0:0:0:1", and a product line of 11
    // appears as "b".
    for (const u32 field : std::span(fields).subspan(1)) {
        text << ':' << field;
    }
    return text.str();
}

Board::Board() : state(std::make_unique<State>())
{
    if (State::namesAtBoot.empty()) {
        State::namesAtBoot = namesInTheKernel();
        std::ranges::for_each(kPlatformModules, readSymbols);
    }
    for (const char *folder : kWritableFolders) {
        for (const auto &entry : std::filesystem::directory_iterator(folder)) {
            std::filesystem::remove_all(entry);
        }
    }
    const Bytes platform = platformRecord();
    // Section 0 therefore exists on a new board, and load() can ask for the last section without
    // checking for an empty map.
    state->sections[0] = section(1, platform.size(), platform);

    const Lock lock;
    state->machine.reset();
}

// Defined here because unique_ptr needs the complete State to delete it. It unloads nothing; that
// is the work of finish().
Board::~Board() = default;

void Board::setBootFile(std::optional<std::string> text)
{
    // emplace() fills the outer optional even when the text is std::nullopt, which records "no
    // file". Assigning std::nullopt would empty the outer one and bring the generated file back.
    state->bootFile.emplace(text ? std::optional(ascii(*text)) : std::nullopt);
}

void Board::configureSection(zel::ModuleId id, u32 count, u32 entrySize, const Bytes &bytes)
{
    // A later call for the same id replaces the earlier section, and id 0 replaces the platform
    // record that the constructor made.
    state->sections[static_cast<u32>(id)] = section(count, entrySize, bytes);
}

void Board::setPeripheralsFile(std::optional<Bytes> bytes) { state->peripheralsFile.emplace(std::move(bytes)); }

void Board::garble(u32 perThousand, u32 seed)
{
    const Lock lock;
    Machine::get().wiring.garbler = {perThousand, std::mt19937(seed)};
}

void Board::load(const std::string &parameters)
{
    std::string bootText = boot.contains("HWID") ? "" : "HWID=" + hwid.text() + "\n";
    for (const auto &[key, value] : boot) {
        bootText.append(key).append("=").append(value).append("\n");
    }
    // value_or() takes the test's choice if one was made, and that choice may itself be empty;
    // replaceFile() then removes the file.
    replaceFile(kBootFile, state->bootFile.value_or(ascii(bootText)));

    Bytes peripherals;
    // A section carries no id, so its position in the file has to tell it. Ids without a section
    // get 8 zero bytes to keep the later ones in place: with only 0 and 17 configured, 1 to 16
    // take up 128 bytes.
    for (u32 id = 0; id <= state->sections.rbegin()->first; ++id) {
        peripherals += state->sections.contains(id) ? state->sections[id] : Bytes(8);
    }
    replaceFile(kPeripheralsFile, state->peripheralsFile.value_or(peripherals));

    provide(kDriver, parameters);
}

void Board::unload() { demand(tryUnload(), "unload the driver"); }

int Board::tryUnload() { return withdraw(kDriver); }

void Board::reload(const std::string &parameters)
{
    unload();
    load(parameters);
}

void Board::settle()
{
    const Unlocked unlocked;
    state->machine.control(RIG_SETTLE, 0, "settle the kernel");
}

void Board::provide(const std::string &module, const std::string &parameters)
{
    if (module == kDriver && state->kernelFault != 0) {
        // The request is cleared before the load, so it holds for one load even if that load
        // throws.
        const u32 nth = std::exchange(state->kernelFault, 0);
        const FailingLoad load = loadModuleFailing(module, parameters, nth);
        // Stored before demand() can throw, so that a test can read it after a failed load. If the
        // 50th site was asked for and 12 were left, the load reached 38 and the fault was not
        // made.
        state->kernelSitesReached = nth - load.left;
        demand(load.result, "load " + module);
    } else {
        demand(loadModule(module, parameters), "load " + module);
    }
    // Only a module that loaded is listed. It is listed before its symbols are read, so finish()
    // unloads it even if the reading throws.
    state->modules.push_back(module);
    readSymbols(module);
}

void Board::provideBootpara(ByteView record)
{
    provide("bootpara");
    // The write has the same length for a record of any size. One of 100 bytes is followed by 288
    // zeros, and what lies beyond kBootparaSize is cut off.
    poke(address("bootpara:bootpara"), Bytes(kBootparaSize).put(0, record).slice(0, kBootparaSize));
}

int Board::withdraw(const std::string &module)
{
    // Some of the kernel's own modules leave objects to be freed by their code after a grace period and do not wait
    // for that at their exit, configfs's inodes among them, so those frees run first. This project's are not helped.
    if (isTheKernels(module)) {
        settle();
    }
    const int result = unloadModule(module);
    // A module that could not be unloaded stays listed, so finish() can try it again and report it
    // if it still will not go.
    if (result == 0) {
        std::erase(state->modules, module);
    }
    return result;
}

Address Board::address(const std::string &name)
{
    const size_t colon = name.find(':');
    const bool qualified = colon != std::string::npos;
    // A name with a colon is looked for in the named module alone, as "bootpara:bootpara" is. A
    // plain name goes through everyModule(), and the first module that has it wins.
    for (const std::string &module : qualified ? std::vector{name.substr(0, colon)} : state->everyModule()) {
        if (const auto found = findSymbol(module, qualified ? name.substr(colon + 1) : name)) {
            return *found;
        }
    }
    throw std::invalid_argument("no loaded module has the symbol " + name);
}

bool Board::isExported(const std::string &name)
{
    return std::ranges::any_of(state->everyModule(), [&](const auto &module) { return exportsSymbol(module, name); });
}

Address Board::exportedAddress(const std::string &name)
{
    // Modules that have the name without exporting it are passed over, so call() may reach a
    // different function from callInternal() with the same name.
    for (const std::string &module : state->everyModule()) {
        if (exportsSymbol(module, name)) {
            return findSymbol(module, name).value();
        }
    }
    throw std::invalid_argument("no loaded module exports " + name);
}

u64 Board::invoke(Address function, std::initializer_list<Argument> arguments)
{
    const Unlocked unlocked;
    rig_call request{.result = 0, .function = function, .args = {}};
    // A list, because an ArgumentCopy can be neither copied nor moved, as a growing vector would
    // require. The copies are destroyed when this function returns, which is when output arguments
    // reach the caller's buffers.
    std::list<ArgumentCopy> copies;
    std::ranges::transform(arguments, request.args, [&copies](const Argument &argument) {
        // An argument without memory is passed as a plain word. Places among the six that are not
        // used stay 0.
        return argument.memory.data() == nullptr ? argument.word : copies.emplace_back(argument).address();
    });
    state->machine.control(RIG_CALL, &request, "call into the kernel");
    return request.result;
}

void Board::failAllocation(u32 nth)
{
    must(writeProc(kFailAllocation, std::to_string(nth)), kFailAllocation);
    // The flag tells a countdown that has run out from one that was switched off, since the
    // parameter may read 0 in both cases. finish() also goes by it.
    state->allocationWillFail = nth != 0;
}

bool Board::allocationFailed() { return state->allocationWillFail && std::stoi(readProc(kFailAllocation)) <= 0; }

bool Board::canFailAllocations() { return fileExists(kFailAllocation); }

u32 Board::allocationsSoFar() { return std::stoul(readFile(kAllocations).text()); }

void Board::failClaim(u32 nth)
{
    must(writeProc(kFailClaim, std::to_string(nth)), kFailClaim);
    state->claimWillFail = nth != 0;
}

// Works as allocationFailed() does: the parameter counts down, and 0 or less means that the chosen
// claim has been reached.
bool Board::claimFailed() { return state->claimWillFail && std::stoi(readProc(kFailClaim)) <= 0; }

bool Board::canFailClaims() { return fileExists(kFailClaim); }

u32 Board::claimsSoFar() { return std::stoul(readFile(kClaims).text()); }
void Board::failRelease(u32 nth)
{
    must(writeProc(kFailRelease, std::to_string(nth)), kFailRelease);
    state->releaseWillFail = nth != 0;
}

bool Board::releaseFailed() { return state->releaseWillFail && std::stoi(readProc(kFailRelease)) <= 0; }

u32 Board::releasesSoFar() { return std::stoul(readFile(kReleases).text()); }

// Sites that may sleep count too. So do allocations of more than one page, which bypass the slab.
void Board::failInKernel(u32 nth)
{
    for (const std::string folder : {kFailSlab, kFailPageAlloc}) {
        writeFile(folder + "ignore-gfp-wait", "N");
    }
    // Nothing is armed yet. provide() picks the number up when it next loads the driver; other
    // modules loaded before that do not use it up.
    state->kernelFault = nth;
    state->kernelSitesReached = 0;
}

u32 Board::kernelSitesReached() const { return state->kernelSitesReached; }

bool Board::canFailInKernel()
{
    return fileExists("/proc/thread-self/fail-nth") && fileExists(std::string(kFailSlab) + "ignore-gfp-wait");
}

void Board::failTransfer(u64 nth)
{
    const Lock lock;
    Machine::Wiring &wiring = state->machine.wiring;
    // The wiring compares with a running total, so the relative number is made absolute: after 40
    // transfers, 3 becomes 43. 0 stays 0 and means none.
    wiring.failingTransfer = nth == 0 ? 0 : wiring.transfers + nth;
}

void Board::failSocOperation(u32 nth)
{
    rig_state &rig = state->machine.shared->state;
    // Counted from the running total as in failTransfer(). The counter lies in the shared state
    // and not in the wiring, so it is read atomically instead of under the lock.
    rig.failing_operation = nth == 0 ? 0 : __atomic_load_n(&rig.operations, __ATOMIC_RELAXED) + nth;
}

u32 Board::socOperationCount() { return __atomic_load_n(&state->machine.shared->state.operations, __ATOMIC_RELAXED); }

// The qualification matters: without it the name would find this member instead of the function in
// the namespace.
std::optional<std::string> Board::failedSite() { return rig::failedSite(log()); }

void Board::traceCalls(bool trace)
{
    must(writeProc(kTraceAllocations, trace ? "1" : "0"), kTraceAllocations);
    must(writeProc(kTraceClaims, trace ? "1" : "0"), kTraceClaims);
    state->machine.shared->state.trace_calls = trace ? 1 : 0;
    state->tracing = trace;
}

void Board::traceNotices(bool trace)
{
    must(writeProc(kTraceNotices, trace ? "1" : "0"), kTraceNotices);
    state->tracingNotices = trace;
}

void Board::traceReleases(bool trace)
{
    must(writeProc(kTraceReleases, trace ? "1" : "0"), kTraceReleases);
    state->tracingReleases = trace;
}

std::vector<TracedCall> Board::tracedCalls()
{
    return rig::tracedCalls(log(), [](Address address) { return frameAt("zel", address); });
}

std::optional<TracedCall> Board::failedCall()
{
    return rig::failedCall(log(), [](Address address) { return frameAt("zel", address); });
}

u64 Board::transferCount()
{
    const Lock lock;
    return state->machine.wiring.transfers;
}

std::map<std::string, int> Board::resources()
{
    std::map<std::string, int> counts;
    std::istringstream lines(readProc("/proc/joq_root/resources"));
    std::string kind;
    // Reads pairs of a kind and a count until one does not parse. Counts of a kind that is listed
    // more than once are added up.
    for (int count = 0; lines >> kind >> count;) {
        counts[kind] += count;
    }
    return counts;
}

void Board::adopt(std::unique_ptr<Model> model, bool watchesPins)
{
    state->machine.adopt(std::move(model), watchesPins);
}

void Board::connect(I2cModel &model, u32 bus, u32 address)
{
    // attach() already holds a Lock when it gets here, so Lock has to allow nesting in one thread.
    const Lock lock;
    Machine::plug(state->machine.i2cSocket(bus, address), model);
}

void Board::connect(SpiModel &model, u32 bus, u32 chipSelect)
{
    const Lock lock;
    Machine::plug(state->machine.spiSocket(bus, chipSelect), model);
}

void Board::connect(SerialModel &model, const std::string &path) { state->machine.addLine(model, path); }

Port &Board::i2c(u32 bus, u32 address)
{
    const Lock lock;
    return state->machine.i2cSocket(bus, address).port;
}

Port &Board::spi(u32 bus, u32 chipSelect)
{
    const Lock lock;
    return state->machine.spiSocket(bus, chipSelect).port;
}

// What is dropped is freed after letting go of the lock, so that no model waits for it.
void Board::forgetTraffic()
{
    // The histories are swapped into these locals, which are freed on return, after the inner
    // block has released the lock.
    std::vector<Port *> ports;
    decltype(Machine::Wiring::pinHistory) pins;
    decltype(Machine::Wiring::pwmHistory) pwm;
    {
        const Lock lock;
        Machine::Wiring &wiring = state->machine.wiring;
        for (auto &[place, socket] : wiring.i2c) {
            ports.push_back(&socket.port);
        }
        for (auto &[place, socket] : wiring.spi) {
            ports.push_back(&socket.port);
        }
        pins.swap(wiring.pinHistory);
        pwm.swap(wiring.pwmHistory);
    }
    for (Port *port : ports) {
        port->clear();
    }
}

Address Board::reservedBase() { return Machine::get().shared->reserved_base; }

size_t Board::reservedSize() { return Machine::get().shared->reserved_size; }

Bytes Board::readReserved(size_t offset, size_t length)
{
    // Access goes by reserved_address, not by the physical address that reservedBase() gives.
    return peek(state->machine.shared->reserved_address + offset, length);
}

void Board::writeReserved(size_t offset, ByteView data)
{
    poke(state->machine.shared->reserved_address + offset, data);
}

std::string Board::log()
{
    const Lock lock;
    state->log.flush();
    return state->log.recent;
}

testing::AssertionResult Board::logged(std::string_view text)
{
    const size_t count = logCount(text);
    return testing::AssertionResult(count != 0) << '"' << text << "\" is in the log " << count << " times";
}

size_t Board::logCount(std::string_view text)
{
    const std::string lines = log();
    size_t count = 0;
    // Matches do not overlap: "aa" is found twice in "aaaa". Empty text counts as 0; searching for
    // it would find the same place forever, as the step would be 0.
    for (size_t at = 0; !text.empty() && (at = lines.find(text, at)) != std::string::npos; at += text.size()) {
        ++count;
    }
    return count;
}

testing::AssertionResult Board::waitForLog(std::string_view text, Duration deadline)
{
    const auto arrived = [&] {
        state->log.update();
        return state->log.recent.find(text) != std::string::npos;
    };
    // The outcome of the wait is dropped because logged() looks once more and words the result.
    // Text that was in the log before the call counts too, so call clearLog() first to wait for a
    // new occurrence.
    std::ignore = waitUntil(arrived, deadline);
    return logged(text);
}

void Board::clearLog()
{
    const Lock lock;
    // Fetching what is pending first keeps lines from before the call out of the cleared log. Only
    // the recent part is emptied; wholeLog() still has the lines for a failed test.
    state->log.flush();
    state->log.recent.clear();
}

std::string Board::wholeLog()
{
    const Lock lock;
    state->log.flush();
    return state->log.whole;
}

std::set<u32> Board::faults()
{
    if (std::ranges::count(state->modules, "diagnostics") == 0) {
        // Without the module nothing would record faults, and an empty set would look like a board
        // without any.
        throw std::logic_error("faults() needs provide(\"diagnostics\")");
    }
    const Lock lock;
    return state->machine.wiring.faults;
}

std::vector<std::string> Board::finish()
{
    // Fault injection and tracing are switched off before the unloading, so that they neither make
    // it fail nor fill the log, and do not carry over into the next test.
    if (state->allocationWillFail) {
        failAllocation(0);
    }
    if (state->claimWillFail) {
        failClaim(0);
    }
    if (state->tracing) {
        traceCalls(false);
    }
    if (state->tracingNotices) {
        traceNotices(false);
    }
    if (state->releaseWillFail) {
        failRelease(0);
    }
    if (state->tracingReleases) {
        traceReleases(false);
    }
    // One module may hold another, so go round for as long as any leaves.
    for (size_t before = 0; std::exchange(before, state->modules.size()) != state->modules.size();) {
        // searchOrder() returns a copy, so withdraw() may erase from the list during the loop.
        for (const std::string &module : state->searchOrder()) {
            withdraw(module);
        }
    }

    std::vector<std::string> problems;
    {
        const Lock lock;
        // Problems and counters are read after the unloading, so that they include its transfers,
        // and before reset() prepares the rig for the next test.
        problems = state->machine.wiring.problems;
        const rig_state &rig = state->machine.shared->state;
        if (rig.lost_events != 0 || rig.unanswered_transfers != 0) {
            problems.push_back("the models fell behind: " + std::to_string(rig.lost_events) + " events lost, " +
                               std::to_string(rig.unanswered_transfers) + " transfers not answered");
        }
        state->machine.reset();
        state->log.flush();
    }
    if (state->log.overrun) {
        problems.emplace_back("the kernel's log overflowed; call clearLog() now and then in a test that logs so much");
    }

    // What has been gathered so far concerns the models and the log, not the kernel's condition.
    // Only problems added from here on make the kernel dirty: with two before and three at the
    // end, it is.
    const size_t harmless = problems.size();
    if (!state->log.firstWarning.empty()) {
        problems.push_back("the kernel warned: " + state->log.firstWarning);
    }
    if (const u32 marks = taint(); marks != state->taintBefore) {
        problems.push_back("the kernel is tainted: " + std::to_string(marks));
    }
    for (const std::string &module : state->modules) {
        problems.push_back("still in use: " + module + ".ko");
    }
    // Expected to be zero for all kinds once the modules are gone, without a baseline from boot
    // such as the names below have.
    for (const auto &[kind, count] : resources()) {
        if (count != 0) {
            problems.push_back("left behind: " + kind + " " + std::to_string(count));
        }
    }
    for (const std::string &name : namesInTheKernel()) {
        if (!State::namesAtBoot.contains(name)) {
            problems.push_back("left behind: " + name);
        }
    }
    dirty = dirty || problems.size() > harmless;
    return problems;
}

bool Board::kernelIsDirty() { return dirty; }

}  // namespace rig
