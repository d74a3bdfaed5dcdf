#pragma once

#include <array>
#include <cstdint>

constexpr int kDisplayColumns = 140;
constexpr int kDisplayRows = 16;
constexpr int kBandRows = 8;
constexpr int kDisplayDots = kDisplayColumns * kDisplayRows;
constexpr int kDisplayBytes = 2 * kDisplayColumns;
constexpr int kDefaultThreshold = 128;

// Upper band columns 0..139, then lower band columns 0..139; bit 7 is the
// band's top row.
using DisplayImage = std::array<std::uint8_t, kDisplayBytes>;

struct LitTest {
    int threshold = kDefaultThreshold;  // lit when the blue byte is above it
    bool invert = false;

    bool operator()(std::uint8_t blue) const { return (blue > threshold) != invert; }
};
