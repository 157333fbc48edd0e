// zel-tests: GoogleTest, stopping after a test that leaves the kernel unfit for the next, or with too little room left
// in the lock validator's tables for the next.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "tests/rig/rig.h"

namespace {

// The runner boots a fresh board for the tests that are left when the program ends with this (scripts/runner/suite.py).
constexpr int kFreshBoardStatus = 75;

class DirtyKernelStop : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo & /*test*/) override
    {
        if (rig::Board::kernelIsDirty()) {
            std::fflush(stdout);
            _exit(EXIT_FAILURE);
        }
    }
};

// 4.9's lock validator keeps what it recorded of an unloaded module's locks, records each load's stack traces anew,
// and has tables of a fixed size: a few hundred loads of the driver fill one, and the validator then stops with a
// report. So once a table has less room than two of the greediest test so far took of it, the rest go on a fresh
// board. 6.1 takes back the classes and chains of an unloaded module, and stores a stack trace once however often it
// recurs, so it does not come to that.
class FullLockTablesStop : public testing::EmptyTestEventListener {
public:
    FullLockTablesStop() : usedBefore(usage()) {}

private:
    struct Table {
        unsigned long used = 0;
        unsigned long limit = 0;
    };

    // The tables of /proc/lockdep_stats, by name, from the lines that give a limit: "stack-trace entries:  2 [max: 9]".
    // None without the validator.
    static std::map<std::string, Table> usage()
    {
        std::map<std::string, Table> tables;
        std::ifstream stats("/proc/lockdep_stats");
        for (std::string line; std::getline(stats, line);) {
            const size_t colon = line.find(':');
            Table table;
            if (colon != std::string::npos &&
                std::sscanf(line.c_str() + colon + 1, " %lu [max: %lu]", &table.used, &table.limit) == 2) {
                const size_t start = line.find_first_not_of(' ');
                tables[line.substr(start, colon - start)] = table;
            }
        }
        return tables;
    }

    void OnTestEnd(const testing::TestInfo & /*test*/) override
    {
        const std::map<std::string, Table> used = usage();
        for (const auto &[name, table] : used) {
            const unsigned long before = usedBefore[name].used;
            unsigned long &greediest = greediestTest[name];
            greediest = std::max(greediest, table.used > before ? table.used - before : 0);
            if (table.limit - std::min(table.used, table.limit) < 2 * greediest) {
                std::printf("The lock validator's %s: %lu of %lu used, and one test took %lu; the rest go on a "
                            "fresh board\n",
                            name.c_str(), table.used, table.limit, greediest);
                std::fflush(stdout);
                _exit(kFreshBoardStatus);
            }
        }
        usedBefore = used;
    }

    std::map<std::string, Table> usedBefore;
    std::map<std::string, unsigned long> greediestTest;
};

}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);

    // Listeners hear of a test's end in reverse order, and the printer has to report it first.
    testing::TestEventListeners &listeners = testing::UnitTest::GetInstance()->listeners();
    testing::TestEventListener *printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new FullLockTablesStop);
    listeners.Append(new DirtyKernelStop);
    listeners.Append(printer);
    return RUN_ALL_TESTS();
}
