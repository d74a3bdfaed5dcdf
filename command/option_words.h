#pragma once

#include <string>
#include <vector>

#include "command/options.h"

// The options that shape the bytes or the array's text, as the words a shell passes to the command
// line: the table's own, then the conversion's settings. Parsed again, they give the same options.
std::vector<std::string> OptionWords(const Options& options);

// The whole command that converts `picture` with these options, each word quoted for the shell; a
// picture whose name begins with '-' follows "--", so that it is not read as an option; an empty one
// (--text draws the picture) is left out.
std::string CommandLineText(const Options& options, const std::string& picture);
