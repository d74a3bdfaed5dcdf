#pragma once

#include <cstdint>
#include <string>

#include "capture/pixel_buffer.h"
#include "display/display_geometry.h"

// Colour values with red in the low byte (0x00BBGGRR).
constexpr std::uint32_t kLitDotColour = 0x00FF0000;
constexpr std::uint32_t kDarkDotColour = 0x00000000;

// Row 1..16, column 0..139; reads the pixel through its checked subscripts.
std::uint32_t PreviewDotColour(const PixelArray& pixels, int row, int column);

// The display as 16 lines of 140 characters ('#' lit, '.' dark), each ending
// in a line feed, drawn from the encoded bytes.
std::string PreviewText(const DisplayImage& image);

bool DotIsLit(const DisplayImage& image, int row, int column);
