#pragma once

#include <string_view>

#include "capture/errors.h"
#include "display/display_geometry.h"

class ArrayFormatError : public VfdError {
public:
    using VfdError::VfdError;
};

// Reads the initialiser of a C array of 280 bytes: the numbers between the
// first '{' and its '}', in hex, decimal or octal, with comments and white
// space allowed. Errors name the line and what was found there.
DisplayImage ReadDisplayArray(std::string_view text);
