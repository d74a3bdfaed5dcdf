#pragma once

#include <string>

// The man page's OPTIONS section, in roff, without its heading.
std::string ManPageOptions();

// The shells' completion scripts, each offering the options, their words and file names.
std::string BashCompletion();
std::string ZshCompletion();
std::string FishCompletion();
