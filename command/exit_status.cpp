#include "command/exit_status.h"

#include <ostream>

#include "base/printable.h"

namespace {

struct KindOutcome {
    int status;
    const char* hint;  // after the message
};

// Every kind, so that a new one cannot go unmapped: -Wswitch names it.
KindOutcome Outcome(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::Usage: return {2, " (see vfdconv --help)"};
    case ErrorKind::Unreadable:
    case ErrorKind::Unsupported:
    case ErrorKind::Damaged:
    case ErrorKind::TooLarge:
    case ErrorKind::WriteFailed:
    case ErrorKind::Mismatch:
    case ErrorKind::Internal: break;
    }
    return {1, ""};
}

}  // namespace

int ExitStatus(ErrorKind kind) { return Outcome(kind).status; }

void ReportError(std::ostream& err, const VfdError& error)
{
    err << "vfdconv: " << Printable(error.what()) << Outcome(error.Kind()).hint << "\n";
}
