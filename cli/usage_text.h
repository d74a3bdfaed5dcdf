#pragma once

#include <string>

// What --help prints: the usage lines, every option of the table, and what the options do together.
std::string UsageText();
