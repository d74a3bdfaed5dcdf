#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A message made safe for a terminal and kept to one line: control
// characters (from a file name or an input's bytes) are shown as \n, \t,
// \e or \xNN instead of acting on the terminal.
std::string Printable(std::string_view text);

// A count as people read it: 33,320.
std::string WithThousands(long long value);
