#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "display/display_geometry.h"

// How the values of the 140 x 16 dots become lit and dark ones.
enum class Dither { None, FloydSteinberg, Atkinson, Ordered };

// One value a dot, row by row from the top left.
using DotValues = std::array<std::uint8_t, kDisplayDots>;

// The display bytes of `values`: the threshold alone, or a dither with the
// threshold as its middle, all in integers. `lit.invert` swaps lit and dark
// after the choice, so the error a dither passes on does not depend on it.
DisplayImage DitherDots(const DotValues& values, Dither dither, LitTest lit);

// The same for 16 rows of `columns` values, row by row, as one wide picture: whether each dot is lit.
std::vector<bool> DitherRows(const std::vector<std::uint8_t>& values, int columns, Dither dither, LitTest lit);
