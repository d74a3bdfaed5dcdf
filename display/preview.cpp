/*
 * Shows dots in two ways: as a colour judged straight from a captured pixel with the default
 * LitTest, and as text unpacked from encoded bytes.
 */
#include "display/preview.h"

std::uint32_t PreviewDotColour(const PixelArray& pixels, int row, int column)
{
    return LitTest{}(pixels(1, column + 1, row)) ? kLitDotColour : kDarkDotColour;
}

bool DotIsLit(const DisplayImage& image, int row, int column)
{
    // Undoes the encoder's packing: row 11 is band 1, bit 5.
    const int band = (row - 1) / kBandRows;
    const int bit = 7 - (row - 1) % kBandRows;
    return (image.at(static_cast<std::size_t>(band * kDisplayColumns + column)) >> bit) & 1;
}

std::string PreviewText(const DisplayImage& image)
{
    std::string text;
    text.reserve((kDisplayColumns + 1) * kDisplayRows);
    for (int row = 1; row <= kDisplayRows; ++row) {
        for (int column = 0; column < kDisplayColumns; ++column)
            text += DotIsLit(image, row, column) ? '#' : '.';
        text += '\n';
    }
    return text;
}
