// Reading /dev/kmsg.
#include "tests/rig/kernel_log.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include "tests/rig/bytes.h"
#include "tests/rig/system.h"

namespace rig {
namespace {

// One reader for all tests, so that no line falls between two of them.
int kmsg()
{
    // Non-blocking, so that update() comes to an end when there are no more records; writable for
    // flush().
    static const Descriptor file(open("/dev/kmsg", O_RDWR | O_NONBLOCK | O_CLOEXEC), "/dev/kmsg");
    // Skips what was logged before the first call. Being static, it runs once, and a later
    // KernelLog goes on where the last one stopped reading.
    [[maybe_unused]] static const off_t end = lseek(file, 0, SEEK_END);
    return file;
}

bool isWarning(std::string_view line)
{
    constexpr std::array kStarts{"WARNING: ",        "BUG: ",           "BUG ",    "kernel BUG",  "Internal error",
                                 "Unable to handle", "Unhandled fault", "UBSAN: ", "INFO: ",      "rcu: INFO: ",
                                 "watchdog: BUG",    "[ INFO: ",        "[ BUG: ", "Unbalanced ", "genirq: "};
    // The kernel's report of a request that the rig failed on purpose: the rig's interrupts have no other resources.
    constexpr std::string_view kFailedRequest = "genirq: Failed to request resources for ";
    // Has to come before the search, since the list's "genirq: " would match this line too.
    if (line.starts_with(kFailedRequest) && line.find(" on irqchip rig") != std::string_view::npos) {
        return false;
    }
    return std::ranges::any_of(kStarts, [line](std::string_view start) { return line.starts_with(start); });
}

// The kernel writes unprintable bytes as \x and two hex digits. Each round copies the text before
// an escape, then its byte, and drops both, the escape being four characters long.
std::string unescape(std::string_view text)
{
    std::string plain;
    for (size_t escape = 0; (escape = text.find("\\x")) != std::string_view::npos; text.remove_prefix(escape + 4)) {
        plain += text.substr(0, escape);
        plain += hex(text.substr(escape + 2, 2)).text();
    }
    return plain += text;
}

}  // namespace

KernelLog::KernelLog() { kmsg(); }

void KernelLog::update()
{
    std::array<char, 8192> record;
    for (;;) {
        // Each read gives one whole record.
        const int length = kernelResult(read(kmsg(), record.data(), record.size()));
        // Records were overwritten before they could be read. The kernel has moved the reader on
        // to the oldest one left, so reading continues and only the gap is noted.
        if (length == -EPIPE) {
            overrun = true;
        } else if (length > 0) {
            add({record.data(), static_cast<size_t>(length)});
        } else {
            return;
        }
    }
}

void KernelLog::flush()
{
    // Priority 15 marks the line as the rig's own: it comes back as a record starting with "15,",
    // which add() drops.
    constexpr std::string_view kEmptyLine = "<15>\n";
    must(write(kmsg(), kEmptyLine.data(), kEmptyLine.size()), "/dev/kmsg");
    update();
}

// "priority,sequence,microseconds,flags;text\n", and perhaps lines of properties.
void KernelLog::add(std::string_view record)
{
    if (record.starts_with("15,")) {
        return;  // from flush()
    }
    // Keeps the text with its newline and cuts off any properties after it. From
    // "6,339,5140900,-;text\n" come the line "text\n", 5140900 microseconds and the stamp "[
    // 5.140900] ".
    const size_t start = record.find(';') + 1;
    const std::string line = unescape(record.substr(start, record.find('\n') + 1 - start));
    const u64 microseconds = std::strtoull(&record[record.find(',', record.find(',') + 1) + 1], nullptr, 10);

    std::array<char, 32> stamp;
    std::snprintf(stamp.data(), stamp.size(), "[%5llu.%06llu] ", microseconds / 1000000, microseconds % 1000000);
    whole += stamp.data() + line;
    recent += line;
    if (firstWarning.empty() && isWarning(line)) {
        firstWarning = line.substr(0, line.find('\n'));
    }
}

}  // namespace rig
