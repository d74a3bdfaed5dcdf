#pragma once

#include <array>

#include "display/display_geometry.h"

// One flag a dot, lit or dark, row by row from the top left.
using DisplayDots = std::array<bool, kDisplayDots>;

// The display's bytes of `dots`: every road to the 280 bytes ends here.
DisplayImage PackDots(const DisplayDots& dots);

// Row 1..16, column 0..139 of the bytes, the way back from PackDots.
bool DotIsLit(const DisplayImage& image, int row, int column);
