#pragma once

#include <cstdint>
#include <string>

#include "display/display_geometry.h"
#include "display/dot_packing.h"  // DotIsLit, for those who read the preview from the bytes

// Colour values with red in the low byte (0x00BBGGRR).
constexpr std::uint32_t kLitDotColour = 0x00FF0000;
constexpr std::uint32_t kDarkDotColour = 0x00000000;

// Row 1..16, column 0..139, coloured from the encoded bytes.
std::uint32_t PreviewDotColour(const DisplayImage& image, int row, int column);

// The display as 16 lines of 140 characters ('#' lit, '.' dark), each ending
// in a line feed, drawn from the encoded bytes.
std::string PreviewText(const DisplayImage& image);
