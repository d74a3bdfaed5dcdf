#pragma once

#include <iosfwd>

#include <string>
#include <vector>

// The command-line mode; args excludes the program name, and "-" reads `in`. Returns the exit status: 0 done, 1 a
// picture or array could not be converted or written, 2 usage.
int RunCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The same with the process's own arguments and streams.
int RunCommandLine(int argc, char** argv);
