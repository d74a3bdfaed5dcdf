#pragma once

#include <string>
#include <string_view>

#include "capture/pixel_buffer.h"
#include "display/display_geometry.h"

// Reads channel 1 of columns 1..140, rows 1..16 through the checked subscripts.
DisplayImage EncodeDisplayImage(const PixelArray& pixels, LitTest lit = {});

// The C array definition: header, 280 items with a line feed after every
// eighth, then "};" with nothing after it.
std::string FormatDisplayImage(const DisplayImage& image, std::string_view name = "logo");

std::string CountText(int byteCount);
