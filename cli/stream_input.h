#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "input/input_file.h"

// Reads a stream to its end, at most `limit` bytes, letting `check` see the
// first bytes before the rest is read. InputError gives the reason.
std::vector<std::uint8_t> ReadStream(std::istream& in, std::size_t limit, const FirstBytesCheck& check = {});
