#pragma once

#include <cstdint>

// The bytes that stored row `y` of an interlaced PNG `width` pixels wide
// adds to what libpng gives to reach the first `keptRows` rows: a filter
// byte and `pixelBytes` a pixel for each pass that holds pixels of the row,
// counted from Adam7's table of starts and steps. The last pass holds only
// odd rows, and none of them is needed below the kept rows.
inline std::uint64_t InterlacedRowBytes(int width, int y, int pixelBytes, int keptRows)
{
    struct Pass {
        int x0, y0, dx, dy;
    };
    constexpr Pass kPasses[]
        = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::uint64_t bytes = 0;
    for (int p = 0; p < 7; ++p) {
        const Pass& pass = kPasses[p];
        if (y % pass.dy != pass.y0 || (p == 6 && y >= keptRows))
            continue;
        std::uint64_t columns = 0;
        for (int x = pass.x0; x < width; x += pass.dx)
            ++columns;
        if (columns > 0)
            bytes += columns * std::uint64_t(pixelBytes) + 1;
    }
    return bytes;
}
