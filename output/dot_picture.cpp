/*
 * Turns a display image into an RGB PNG, with one pixel a dot or with each dot drawn enlarged.
 * Both functions start from an all-black buffer and set the blue byte alone, so dark dots and
 * outlines need no drawing.
 */
#include "output/dot_picture.h"

#include <vector>

#include "display/preview.h"
#include "output/png_writer.h"

std::string DotPicturePng(const DisplayImage& image)
{
    std::vector<std::uint8_t> rgb(std::size_t(3) * kDisplayColumns * kDisplayRows, 0);
    for (int row = 1; row <= kDisplayRows; ++row)
        for (int column = 0; column < kDisplayColumns; ++column)
            if (DotIsLit(image, row, column))
                rgb[std::size_t(3) * std::size_t((row - 1) * kDisplayColumns + column) + 2] = 255;
    return EncodeRgbPng(kDisplayColumns, kDisplayRows, rgb);
}

std::string DotMatrixPng(const DisplayImage& image)
{
    constexpr int kPitch = 8, kDot = 9;
    // Neighbours share an outline, so a further dot adds 8 pixels and the last takes its full 9:
    // 140 columns give 8 * 139 + 9 = 1121.
    constexpr int width = kPitch * (kDisplayColumns - 1) + kDot, height = kPitch * (kDisplayRows - 1) + kDot;
    std::vector<std::uint8_t> rgb(std::size_t(3) * width * height, 0);
    for (int row = 1; row <= kDisplayRows; ++row)
        for (int column = 0; column < kDisplayColumns; ++column) {
            if (!DotIsLit(image, row, column))
                continue;
            for (int y = 1; y < kDot - 1; ++y)
                for (int x = 1; x < kDot - 1; ++x)
                    rgb[std::size_t(3) * std::size_t((kPitch * (row - 1) + y) * width + kPitch * column + x) + 2] = 255;
        }
    return EncodeRgbPng(width, height, rgb);
}
