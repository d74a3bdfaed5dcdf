#pragma once

#include <string>

#include "cli/options.h"

// The options that change the bytes or the text, as they would be typed.
std::string MadeWith(const Options& options);
