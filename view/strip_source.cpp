#include "view/strip_source.h"

DotRows PictureStrip::Dots() const
{
    const PlacedStrip placed = PlaceOnStrip(input_, settings_);
    std::vector<std::uint8_t> values(placed.cells.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = ToneOf(placed.cells[i], settings_.channel);
    return {placed.columns, DitherRows(values, placed.columns, settings_.dither, settings_.lit)};
}
