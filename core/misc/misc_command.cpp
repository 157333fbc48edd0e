// How the commands of the misc device fail.
#include "core/misc/misc_command.h"

namespace zel {

void MiscLine::log() const
{
    if (!text_)
        return;
    switch (level_) {
    case Level::Error:
        ZEL_ERROR_AT(kMiscIoctl, "%s", text_);
        break;
    case Level::Warning:
        ZEL_WARN_AT(kMiscIoctl, "%s", text_);
        break;
    case Level::Info:
        ZEL_INFO("%s", text_);
        break;
    }
}

int MiscCall::absent() const
{
    logAbsence();
    return (command_.rules & MiscCommand::Optional) ? 0 : -1;
}

int MiscCall::failed(int handlersResult) const
{
    if (command_.rules & MiscCommand::IgnoresResult)
        return 0;
    command_.lines.failure.log();
    return (command_.rules & MiscCommand::PassesResult) ? handlersResult : -1;
}

}  // namespace zel
