// Owners of proc directories and files.
#include "lib/proc_file.h"

#include <cstdarg>

namespace zel {
namespace {

int show(JOQ_KProcSeq *seq, void *ops) { return static_cast<const ProcOps *>(ops)->read(ProcOutput(seq)); }

int handleProcWrite(const char *text, u32 length, void *ops)
{
    return static_cast<const ProcOps *>(ops)->write(CommandLine(textOf(std::span(text, length))));
}

}  // namespace

void ProcOutput::print(const char *format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    JOQ_kProcSeqPrintV(seq_, format, arguments);
    va_end(arguments);
}

bool ProcFile::add(JOQ_KProcDir *dir, const char *name, const ProcOps &ops)
{
    const JOQ_KProcSeqOps handlers{.show = ops.read ? show : nullptr, .write = ops.write ? handleProcWrite : nullptr};
    return JOQ_kProcAddSeqFile(dir, name, &handlers, const_cast<ProcOps *>(&ops), slot()) == 0;
}

void ProcFile::logMessage(const char *format, ...) const
{
    va_list arguments;
    va_start(arguments, format);
    JOQ_kProcLogWriteV(get(), format, arguments);
    va_end(arguments);
}

bool AnnouncedProcFile::add(JOQ_KProcDir *dir, const char *name, const ProcOps &ops, Site site)
{
    if (!ProcFile::add(dir, name, ops)) {
        ZEL_ERROR_AT(site, "JOQ_kProcAddFile error");
        return false;
    }
    name_ = name;
    ZEL_DETAIL("JOQ_kProcAddFile:%s OK!", name);
    return true;
}

void AnnouncedProcFile::release()
{
    if (*this && ProcFile::release())
        ZEL_DETAIL("JOQ_kProcDelFile:%s OK!", name_);
}

}  // namespace zel
