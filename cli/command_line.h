#pragma once

#include <iosfwd>

#include "cli/options.h"
#include "display/encoder.h"
#include "view/conversion.h"
#include <string>
#include <vector>

// The command-line mode; args excludes the program name, and "-" reads `in`. Returns the exit status: 0 done, 1 a
// picture or array could not be converted or written, 2 usage.
int RunCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);

// The same with the process's own arguments and streams.
int RunCommandLine(int argc, char** argv);

// For the window, which converts one picture itself: the array text that the command line writes
// for its frames with these options (without the last line feed), and the header of --header.
std::string PictureText(const Options& options, const std::vector<DisplayFrame>& frames);
std::string PictureHeader(const Options& options, const ConversionResult& result);
