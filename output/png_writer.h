#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// An 8-bit RGB PNG of `rgb` (three bytes a pixel, rows without gaps). A picture libpng
// refuses to make is a WriteError with libpng's reason.
std::string EncodeRgbPng(int width, int height, const std::vector<std::uint8_t>& rgb);

struct PngColour {
    std::uint8_t red, green, blue;
};

// A PNG of up to four colours whose rows `row` gives one at a time, an index of `palette` a byte
// for each pixel, so that a tall picture is never held whole.
std::string EncodePalettePng(int width, int height, std::span<const PngColour> palette,
                             const std::function<void(int y, std::uint8_t* row)>& row);
