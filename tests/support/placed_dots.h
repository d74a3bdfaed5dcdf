#pragma once

#include <string>

#include "input/picture.h"
#include "view/placement.h"

// The same pixels at 16 bits: a sample s as s * 257, whose composition and
// average come to the same exact fractions, through the road that composes
// every pixel.
inline Picture Widened(const Picture& picture)
{
    Picture wide(picture.Width(), picture.Height(), 16, picture.AlphaKind());
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const std::uint16_t* p = picture.Row(y) + 4 * x;
            wide.Set(x, y, std::uint16_t(p[0] * 257), std::uint16_t(p[1] * 257), std::uint16_t(p[2] * 257),
                     std::uint16_t(p[3] * 257));
        }
    return wide;
}

// Where two placements part: the first dot whose colours differ, or "".
inline std::string FirstDifference(const DotColours& have, const DotColours& want)
{
    const auto colour
        = [](Rgb c) { return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue); };
    for (std::size_t i = 0; i < have.size(); ++i)
        if (!(have[i] == want[i]))
            return "dot " + std::to_string(i % kDisplayColumns) + "," + std::to_string(i / kDisplayColumns) + " is "
                + colour(have[i]) + ", not " + colour(want[i]);
    return "";
}
