/*
 * Turns a display into a PNG of one pixel per dot, starting from black and raising the blue byte
 * of each lit dot.
 */
#include "cli/dot_picture.h"

#include <vector>

#include "display/preview.h"
#include "picture/png_writer.h"

std::string DotPicturePng(const DisplayImage& image)
{
    std::vector<std::uint8_t> rgb(std::size_t(3) * kDisplayColumns * kDisplayRows, 0);
    // Rows count from 1 but columns from 0.
    for (int row = 1; row <= kDisplayRows; ++row)
        for (int column = 0; column < kDisplayColumns; ++column)
            if (DotIsLit(image, row, column))
                rgb[std::size_t(3) * std::size_t((row - 1) * kDisplayColumns + column) + 2] = 255;
    return EncodeRgbPng(kDisplayColumns, kDisplayRows, rgb);
}
