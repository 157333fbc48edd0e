// Owners of proc directories and files.
#pragma once

#include <joq.h>

#include "lib/command_line.h"
#include "lib/handle.h"
#include "lib/log.h"

namespace zel {

// What a reader of a proc file will get.
class ProcOutput {
public:
    explicit ProcOutput(JOQ_KProcSeq *seq) : seq_(seq) {}

    void print(const char *format, ...) const JOQ_PRINTF(2);
    [[nodiscard]] JOQ_KProcSeq *get() const { return seq_; }

private:
    JOQ_KProcSeq *seq_;
};

// Either may be null. Each returns 0, or a negative result for the reader or writer.
struct ProcOps {
    int (*read)(ProcOutput out);
    int (*write)(CommandLine line);
};

// Its files are released before it.
class ProcDir : public Handle<JOQ_KProcDir, JOQ_kProcDelete> {
public:
    [[nodiscard]] bool create(const char *name) { return JOQ_kProcCreate(name, slot()) == 0; }
};

class ProcFile : public Handle<JOQ_KProcFile, JOQ_kProcDelFile> {
public:
    // The handlers can run as soon as this succeeds, so it comes after all that they use.
    [[nodiscard]] bool add(JOQ_KProcDir *dir, const char *name, const ProcOps &ops);

    // The message log, in which a command leaves its answer for the next reader.
    void logMessage(const char *format, ...) const JOQ_PRINTF(2);
    void clearMessages() const { JOQ_kProcLogClear(get()); }
    // Prints and empties it. False when it held nothing.
    bool printMessages(ProcOutput out) const { return JOQ_kProcLogPrint(get(), out.get()) > 0; }
};

// A proc file that logs its coming and going in the words that most modules use. A module runs well without it.
class AnnouncedProcFile : private ProcFile {
public:
    ~AnnouncedProcFile() { release(); }

    bool add(JOQ_KProcDir *dir, const char *name, const ProcOps &ops, Site site = {});
    void release();

    using ProcFile::clearMessages;
    using ProcFile::logMessage;
    using ProcFile::printMessages;
    using ProcFile::operator bool;

private:
    const char *name_ = nullptr;
};

}  // namespace zel
