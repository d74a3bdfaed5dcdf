#pragma once

#include <string>
#include <vector>

#include "display/dot_packing.h"
#include "text/font_face.h"

// Where each line's pen starts: column 0, (140 - w) div 2, or 140 - w, for a line w columns wide.
enum class Align { Left, Center, Right };

struct TextStyle {
    Align align = Align::Center;
    bool kerning = false;  // the font's pairs added to the pen
};

struct LaidOutText {
    DisplayDots ink{};  // lit where a glyph's ink falls inside its line's box and the display
    std::vector<int> widths;  // each line's sum of advances (and kerning), however wide
};

// Whether a glyph's ink reaches the row `boxRow` (0 the top) of the font's line box, in the
// column `column` of its bitmap: what is drawn of it, in --text and in a table alike.
bool InkInLineBox(const FontFace& font, const Glyph& glyph, int column, int boxRow);

// The lines drawn onto the display, as README's "Text and fonts" lays them out: the block of n
// lines of H rows with its top at (16 - n H) div 2, line i's baseline at top + i H + ascent,
// every division rounded toward minus infinity. A block taller than the display is refused as a
// usage error naming its height; a character the font has no glyph for, naming it.
LaidOutText LayOutText(const FontFace& font, const std::vector<std::u32string>& lines, const TextStyle& style);

// The same lines on rows as wide as the widest of them (at least a column), each aligned within
// that width: what a scroll passes through the display. Row by row, `columns` a row.
struct WideText {
    int columns = 0;
    std::vector<bool> ink;
};
WideText LayOutWideText(const FontFace& font, const std::vector<std::u32string>& lines, const TextStyle& style,
                        int mostColumns);
