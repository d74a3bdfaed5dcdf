#pragma once

#include <string>

#include "display/display_geometry.h"

// A 140 x 16 PNG of the display: lit dots blue, dark dots black.
std::string DotPicturePng(const DisplayImage& image);
