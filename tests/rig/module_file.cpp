// Loading modules, and finding a symbol from the module's own file, which is far quicker than /proc/kallsyms.
#include "tests/rig/module_file.h"

#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/syscall.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "tests/rig/files.h"
#include "tests/rig/system.h"

namespace rig {
namespace {

Descriptor openModule(const std::string &module)
{
    const std::string path = "/lib/modules/" + module + ".ko";
    return {open(path.c_str(), O_RDONLY | O_CLOEXEC), path};
}

std::string kernelName(std::string module)
{
    std::ranges::replace(module, '-', '_');
    return module;
}

// "crc" for zel::crc(int), whether global, static or in an unnamed namespace. Empty for any other symbol.
std::string_view plainName(std::string_view symbol)
{
    const auto skip = [&symbol](std::string_view prefix) {
        const bool found = symbol.starts_with(prefix);
        symbol.remove_prefix(found ? prefix.size() : 0);
        return found;
    };
    if (!skip("_ZN3zel") || symbol.find('.') != std::string_view::npos) {
        return {};
    }
    skip("12_GLOBAL__N_1");
    skip("L");
    char *name = nullptr;
    const size_t length = std::strtoul(symbol.data(), &name, 10);
    symbol.remove_prefix(name - symbol.data());
    return length < symbol.size() && symbol[length] == 'E' ? symbol.substr(0, length) : std::string_view();
}

class SymbolTable {
public:
    struct Symbol {
        const char *section;
        u32 offset;
    };
    struct Function {
        Symbol place;
        u32 size;
        const char *name;
    };

    // The file stays mapped, for the names.
    explicit SymbolTable(const std::string &module)
    {
        const Descriptor file = openModule(module);
        const void *mapping = mmap(nullptr, lseek(file, 0, SEEK_END), PROT_READ, MAP_PRIVATE, file, 0);
        must(mapping == MAP_FAILED ? -1 : 0, module);
        image = static_cast<const char *>(mapping);

        const auto &header = *at<Elf32_Ehdr>(0);
        const std::span sections(at<Elf32_Shdr>(header.e_shoff), header.e_shnum);
        const auto &table = *std::ranges::find(sections, SHT_SYMTAB, &Elf32_Shdr::sh_type);
        for (const Elf32_Sym &symbol : std::span(at<Elf32_Sym>(table.sh_offset), table.sh_size / sizeof(Elf32_Sym))) {
            const char *name = at<char>(sections[table.sh_link].sh_offset + symbol.st_name);
            const bool isMark = name[0] == '$' || name[0] == '.';  // the assembler's own, and most of the table
            if (isMark || symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= sections.size()) {
                continue;
            }
            const Symbol place{at<char>(sections[header.e_shstrndx].sh_offset + sections[symbol.st_shndx].sh_name),
                               symbol.st_value};
            if (ELF32_ST_TYPE(symbol.st_info) == STT_FUNC && symbol.st_size != 0) {
                functions.push_back({place, symbol.st_size, name});
            }
            if (const std::string_view plain = plainName(name); !plain.empty()) {
                inNamespace.emplace(plain, place);
            } else {
                exact.emplace(name, place);
            }
        }
    }

    // A table takes milliseconds to read, which the models must not wait for.
    static const SymbolTable &of(const std::string &module)
    {
        static std::map<std::string, SymbolTable> tables;
        {
            const Lock lock;
            if (const auto found = tables.find(module); found != tables.end()) {
                return found->second;
            }
        }
        SymbolTable table(module);
        const Lock lock;
        return tables.try_emplace(module, std::move(table)).first->second;
    }

    [[nodiscard]] const Symbol *find(const std::string &name) const
    {
        const Index &index = exact.contains(name) ? exact : inNamespace;
        if (index.count(name) > 1) {
            throw std::invalid_argument("more than one symbol is named " + name);
        }
        const auto entry = index.find(name);
        return entry == index.end() ? nullptr : &entry->second;
    }

private:
    using Index = std::unordered_multimap<std::string_view, Symbol>;

    template <typename T>
    [[nodiscard]] const T *at(size_t offset) const
    {
        return reinterpret_cast<const T *>(image + offset);
    }

public:
    std::vector<Function> functions;

private:
    const char *image;
    Index exact;
    Index inNamespace;
};

std::map<std::string, std::map<std::string, Address>> sectionStarts;  // by module, since it was last loaded

Address sectionStart(const std::string &module, const std::string &section)
{
    const Lock lock;
    Address &start = sectionStarts[module][section];
    if (start == 0) {
        start = std::stoul(readFile("/sys/module/" + kernelName(module) + "/sections/" + section).text(), nullptr, 16);
    }
    return start;
}

// The functions of each loaded module by where they start, since it was last loaded: an end and a name.
std::map<std::string, std::map<Address, std::pair<Address, const char *>>> functionStarts;

}  // namespace

int loadModule(const std::string &module, const std::string &parameters)
{
    {
        const Lock lock;
        sectionStarts.erase(module);
        functionStarts.erase(module);
    }
    const Unlocked unlocked;
    const Descriptor file = openModule(module);
    return kernelResult(syscall(SYS_finit_module, static_cast<int>(file), parameters.c_str(), 0));
}

FailingLoad loadModuleFailing(const std::string &module, const std::string &parameters, u32 nth)
{
    {
        const Lock lock;
        sectionStarts.erase(module);
        functionStarts.erase(module);
    }
    const Unlocked unlocked;
    const Descriptor file = openModule(module);
    const Descriptor countdown(open("/proc/thread-self/fail-nth", O_RDWR | O_CLOEXEC), "fail-nth");
    const std::string count = std::to_string(nth);
    // Everything in between is a fault site too, so nothing but the load comes between the first write and the second.
    must(write(countdown, count.data(), count.size()), "fail-nth");
    const int result = kernelResult(syscall(SYS_finit_module, static_cast<int>(file), parameters.c_str(), 0));
    std::array<char, 16> left{};
    // The copy of the answer is a site as well. When it was the last, it fails.
    const bool answered = pread(countdown, left.data(), left.size() - 1, 0) > 0;
    // A load can reach fewer sites than an earlier one, as its threads run in another order. Then the countdown may
    // end at this very write, which fails; the countdown is spent by then, so a second write stops it.
    if (write(countdown, "0", 1) < 0) {
        must(errno == EFAULT ? write(countdown, "0", 1) : -1, "fail-nth");
    }
    return {result, answered ? static_cast<u32>(std::strtoul(left.data(), nullptr, 10)) : 1};
}

int unloadModule(const std::string &module)
{
    const Unlocked unlocked;
    return kernelResult(syscall(SYS_delete_module, kernelName(module).c_str(), O_NONBLOCK));
}

bool isTheKernels(const std::string &module)
{
    const std::string taint = "/sys/module/" + kernelName(module) + "/taint";
    return fileExists(taint) && readFile(taint).text().find('O') == std::string::npos;
}

void readSymbols(const std::string &module) { SymbolTable::of(module); }

std::optional<Address> findSymbol(const std::string &module, const std::string &name)
{
    const SymbolTable::Symbol *symbol = SymbolTable::of(module).find(name);
    if (symbol == nullptr) {
        return std::nullopt;
    }
    return sectionStart(module, symbol->section) + symbol->offset;
}

bool exportsSymbol(const std::string &module, const std::string &name)
{
    return SymbolTable::of(module).find("__ksymtab_" + name) != nullptr;
}

std::optional<std::string> functionAt(const std::string &module, Address address)
{
    std::optional<Frame> frame = frameAt(module, address);
    return frame ? std::optional(std::move(frame->function)) : std::nullopt;
}

std::optional<Frame> frameAt(const std::string &module, Address address)
{
    const SymbolTable &table = SymbolTable::of(module);
    bool known = false;
    {
        const Lock lock;
        known = functionStarts.contains(module);
    }
    if (!known) {
        std::map<Address, std::pair<Address, const char *>> starts;
        for (const SymbolTable::Function &function : table.functions) {
            try {
                const Address start = sectionStart(module, function.place.section) + function.place.offset;
                starts[start] = {start + function.size, function.name};
            } catch (const std::system_error &) {
                // a section that the kernel did not keep
            }
        }
        const Lock lock;
        functionStarts[module] = std::move(starts);
    }
    const Lock lock;
    const auto &starts = functionStarts[module];
    auto next = starts.upper_bound(address);
    if (next == starts.begin() || address >= (--next)->second.first) {
        return std::nullopt;
    }
    return Frame{next->second.second, address - next->first};
}

}  // namespace rig
