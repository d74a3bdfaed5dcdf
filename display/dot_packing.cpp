/*
 * Packs one flag a dot into the display's bytes, eight rows of a column to a byte, and reads
 * single dots back; packing counts rows from 0, reading back from 1.
 */
#include "display/dot_packing.h"

#include <cstddef>
#include <cstdint>

DisplayImage PackDots(const DisplayDots& dots)
{
    DisplayImage image{};
    for (int row = 0; row < kDisplayRows; ++row)
        for (int column = 0; column < kDisplayColumns; ++column)
            if (dots[static_cast<std::size_t>(row * kDisplayColumns + column)])
                image[static_cast<std::size_t>(row / kBandRows * kDisplayColumns + column)]
                    |= static_cast<std::uint8_t>(0x80 >> (row % kBandRows));
    return image;
}

bool DotIsLit(const DisplayImage& image, int row, int column)
{
    // Row 9, column 3 gives band 1 and bit 7: the top bit of byte 143.
    const int band = (row - 1) / kBandRows;
    const int bit = 7 - (row - 1) % kBandRows;
    return (image.at(static_cast<std::size_t>(band * kDisplayColumns + column)) >> bit) & 1;
}
