#pragma once

#include <string>

// The man page's OPTIONS section, in roff, without its heading.
std::string ManPageOptions();

// The bash completion script.
std::string CompletionScript();
