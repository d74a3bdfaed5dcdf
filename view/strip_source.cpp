/*
 * Turns a picture into strip dots: it is placed, each cell becomes a gamma-corrected tone, and the
 * tones are dithered against a threshold that may come from their own histogram.
 */
#include "view/strip_source.h"

#include <algorithm>

DotRows PictureStrip::Dots() const
{
    const PlacedStrip placed = PlaceOnStrip(input_, settings_);
    const GammaTable gamma = MakeGammaTable(settings_.gamma);
    std::vector<std::uint8_t> values(placed.cells.size());
    ToneHistogram histogram{};
    for (std::size_t i = 0; i < values.size(); ++i)
        ++histogram[values[i] = gamma[ToneOf(placed.cells[i], settings_.channel)]];
    // The threshold and the inversion decided over the picture's own dots, as over a display's.
    LitTest lit = settings_.lit;
    if (settings_.autoThreshold)
        lit.threshold = OtsuThreshold(histogram);
    if (settings_.autoInvert)
        lit.invert = false;
    std::vector<bool> dots = DitherRows(values, placed.columns, settings_.dither, lit);
    // Counted on uninverted dots; exactly half lit stays as it is: of 1600 dots, 801 flip and 800
    // do not.
    if (settings_.autoInvert && 2 * std::size_t(std::count(dots.begin(), dots.end(), true)) > dots.size())
        dots.flip();
    return {placed.columns, std::move(dots)};
}
