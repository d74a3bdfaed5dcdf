#pragma once

#include <cstdint>
#include <vector>

#include "input/picture.h"

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// Qt's default button-face colour, which the window's views show unless a
// desktop theme changes it; the command line composes over it.
constexpr Rgb kDefaultButtonFace{239, 239, 239};

// What a picture view shows, as 32-bit pixels: blue, green, red, 0xFF in
// memory, rows without gaps.
class ViewImage {
public:
    ViewImage(Size size, Rgb background);

    Size Dimensions() const { return size_; }
    int BytesPerLine() const { return 4 * size_.width; }
    const std::uint8_t* Bits() const { return bits_.data(); }
    std::uint8_t* Bits() { return bits_.data(); }
    // Red, green and blue of one pixel.
    Rgb Pixel(int x, int y) const;

    bool operator==(const ViewImage&) const = default;

private:
    Size size_;
    std::vector<std::uint8_t> bits_;
};

// The background, then the picture at its own size at the top left, cut at
// the edges. A pixel with alpha is composed at the picture's own precision
// and rounded once to 8 bits, to the nearest.
ViewImage ComposeView(const Picture* picture, Size interior, Rgb background);

// One sample over one background byte: the composition of a single channel.
std::uint8_t ComposeSample(std::uint32_t sample, std::uint32_t alpha, std::uint8_t background, std::uint32_t max,
                           bool premultiplied);
