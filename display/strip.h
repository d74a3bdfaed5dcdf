#pragma once

#include <cstdint>
#include <vector>

#include "display/display_geometry.h"
#include "display/encoder.h"

// 16 rows of dots of any width, row by row: what scrolls through the display.
struct DotRows {
    int columns = 0;
    std::vector<bool> lit;  // columns * 16

    bool Lit(int row, int column) const { return lit[std::size_t(row) * std::size_t(columns) + std::size_t(column)]; }
};

// What a scroll passes through the display: each band's byte of every column, in the display's
// layout (bit 7 the band's top row), with the display's width of dark columns before and after the
// dots, so that they enter at the right edge and leave at the left.
struct Strip {
    std::vector<std::uint8_t> upper, lower;

    int Columns() const { return static_cast<int>(upper.size()); }
};

Strip MakeStrip(const DotRows& dots);

// The display showing the strip's columns from `offset` on, as a header's NAME_window copies them.
DisplayImage StripWindow(const Strip& strip, int offset);

// How a scroll moves: columns a frame and each frame's time.
struct ScrollTiming {
    int step = 1;
    int delayMs = 40;
};

// The frames of a scroll through a strip around `dotColumns` columns of dots: frame k shows the
// strip from column k * step, for ceil((dotColumns + 140) / step) frames, so a loop shows one dark
// frame. A step of 0 or wider than the strip is refused as a usage fault.
int ScrollFrameCount(int dotColumns, int step);
std::vector<DisplayFrame> ScrollFrames(const Strip& strip, ScrollTiming timing);
