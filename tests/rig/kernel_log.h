// Inside the rig: the kernel's log during one test.
#pragma once

#include <string>

namespace rig {

class KernelLog {
public:
    KernelLog();
    void update();  // takes in the lines that have come since the last call
    void flush();   // the same, and a last line that has no end yet, which the kernel would hold back

    std::string recent;        // plain lines; the owner may clear it
    std::string whole;         // with time stamps
    std::string firstWarning;  // later ones mostly follow from it
    bool overrun = false;

private:
    void add(std::string_view record);
};

}  // namespace rig
