#pragma once

#include <optional>
#include <string>

// A file installed with the program: beside the running executable (the
// build tree), or in the program's own folder under the installed prefix.
std::optional<std::string> ProgramFile(const std::string& name);
