#pragma once

#include <cstdint>
#include <string>
#include <vector>

// An 8-bit RGB PNG of `rgb` (three bytes a pixel, rows without gaps). A picture libpng
// refuses to make is a WriteError with libpng's reason.
std::string EncodeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb);
