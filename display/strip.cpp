/*
 * Sets a picture between two blank displays and cuts the result into the frames of a scroll.
 * MakeStrip already packs the dots in the display's bit order, so StripWindow only has to copy 140
 * bytes from each band. ScrollFrames starts at offset 0, where the window is blank, and moves on
 * by the step.
 */
#include "display/strip.h"

#include <algorithm>
#include <string>

#include "base/errors.h"

Strip MakeStrip(const DotRows& dots)
{
    const std::size_t columns = std::size_t(dots.columns) + 2 * kDisplayColumns;
    Strip strip{std::vector<std::uint8_t>(columns, 0), std::vector<std::uint8_t>(columns, 0)};
    for (int row = 0; row < kDisplayRows; ++row) {
        std::vector<std::uint8_t>& band = row < kBandRows ? strip.upper : strip.lower;
        const auto bit = static_cast<std::uint8_t>(0x80 >> (row % kBandRows));
        for (int column = 0; column < dots.columns; ++column)
            if (dots.Lit(row, column))
                band[std::size_t(kDisplayColumns + column)] |= bit;
    }
    return strip;
}

DisplayImage StripWindow(const Strip& strip, int offset)
{
    if (offset < 0 || offset + kDisplayColumns > strip.Columns())
        throw SubscriptError();
    DisplayImage image{};
    const auto from = static_cast<std::ptrdiff_t>(offset);
    std::copy_n(strip.upper.begin() + from, kDisplayColumns, image.begin());
    std::copy_n(strip.lower.begin() + from, kDisplayColumns, image.begin() + kDisplayColumns);
    return image;
}

int ScrollFrameCount(int dotColumns, int step)
{
    const int strip = dotColumns + 2 * kDisplayColumns;
    if (step < 1 || step > strip)
        throw VfdError("--step takes 1 to the strip's " + std::to_string(strip) + " columns, not "
                           + std::to_string(step),
                       ErrorKind::Usage);
    // Rounds up, so that offsets stay below dotColumns + 140, the last one StripWindow accepts.
    // 100 columns at step 7 give 246 / 7 = 35 frames, the last at offset 238.
    return (dotColumns + kDisplayColumns + step - 1) / step;
}

std::vector<DisplayFrame> ScrollFrames(const Strip& strip, ScrollTiming timing)
{
    // Taking off both margins gives back the width MakeStrip was given; a bad step throws here,
    // before any frame is made.
    const int count = ScrollFrameCount(strip.Columns() - 2 * kDisplayColumns, timing.step);
    std::vector<DisplayFrame> frames;
    frames.reserve(std::size_t(count));
    for (int k = 0; k < count; ++k)
        frames.push_back({StripWindow(strip, k * timing.step), timing.delayMs});
    return frames;
}
