#pragma once

#include <iosfwd>

#include "base/errors.h"

constexpr int kExitDone = 0;

// The exit status of a run that failed this way.
int ExitStatus(ErrorKind kind);

// The failure as the one line users read on standard error.
void ReportError(std::ostream& err, const VfdError& error);
