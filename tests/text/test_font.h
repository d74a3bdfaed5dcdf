#pragma once

#include <string>
#include <vector>

#include "text/font_face.h"

// A font whose dots the tests know by construction: lines of 8 rows, 6 above the baseline.
//   'A' a solid 3 x 5 block on the baseline, advance 4
//   'b' one column, 3 rows on the baseline, 1 right of the pen (bearing right), advance 3
//   'j' 2 x 4, 1 left of the pen (bearing left), 2 rows below the baseline, advance 2
//   'T' 1 x 9 from 9 above the baseline: 3 rows above the line box, clipped
//   'q' 1 x 4 from the baseline down: 2 rows below the line box, clipped
//   ' ' no bitmap, advance 2
// and the kerning of "AA", -1.
inline Glyph Block(char32_t code, int advance, int left, int top, int width, int rows)
{
    return {code, advance, left, top, width, rows, std::vector<std::uint8_t>(std::size_t(width * rows), 1)};
}

inline FontFace TestFont(int lineHeight = 8, int ascent = 6)
{
    FontFace font;
    font.name = "Test";
    font.lineHeight = lineHeight;
    font.ascent = ascent;
    font.glyphs = {Block(U' ', 2, 0, 0, 0, 0), Block(U'A', 4, 0, 5, 3, 5),  Block(U'T', 2, 0, 9, 1, 9),
                   Block(U'b', 3, 1, 3, 1, 3), Block(U'j', 2, -1, 2, 2, 4), Block(U'q', 2, 0, 0, 1, 4)};
    font.kerning = {{U'A', U'A', -1}};
    return font;
}
