#pragma once

#include <string>
#include <vector>

#include "cli/options.h"

// The options that change the bytes or the text, as they would be typed.
std::string MadeWith(const Options& options);

// The pictures as a header names them: by file name, without the folders, which differ between checkouts.
std::vector<std::string> PictureNames(const Options& options);
