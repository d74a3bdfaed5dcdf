#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

// The options that shape the bytes or the array's text, as the words a shell passes to the command
// line, in the option table's order: parsed again, they give the same options.
std::vector<std::string> OptionWords(const Options& options);

// A word as a POSIX shell reads it back: bare when it holds only characters no shell treats
// specially, else in single quotes (a quote inside as '\'').
std::string ShellQuoted(const std::string& word);

// The whole command that converts `picture` with these options, each word quoted for the shell; a
// picture whose name begins with '-' follows "--", so that it is not read as an option.
std::string CommandLineText(const Options& options, const std::string& picture);
