#pragma once

#include <string>

#include "cli/options.h"

// A whole header file around `arrays`: a comment naming the pictures and the
// options that made them, an include guard from `guardName`, and
// <stdint.h> when the type uses one of its names.
std::string HeaderFile(const std::string& arrays, const std::string& guardName, const Options& options);

// The options that change the bytes or the text, as they would be typed.
std::string MadeWith(const Options& options);
