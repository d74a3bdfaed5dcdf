#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/limits.h"
#include "text/font_face.h"

// The largest --size: far past the display's 16 rows, for an outline font
// whose lines are shorter than its em.
constexpr int kLargestFontSize = 64;

// What text or a font table asks of a font.
struct FontRequest {
    // --font: a font file, or a fontconfig pattern such as "DejaVu Sans:bold"; empty for the defaults.
    std::string font;
    // --size: a bitmap font's line height, an outline font's pixels per em.
    std::optional<int> size;
    // The lines of text: without --size, the largest size whose lines fit the display's rows.
    int lines = 1;
    // The characters wanted, in any order; each must have a glyph.
    std::vector<char32_t> codes;
    // Whether FontFace::kerning is filled for the pairs among `codes`.
    bool kerning = false;
    Limits limits;
};

// The font at the size chosen, and what the user is told about the choice
// (which face of a collection, which strike of several), without "vfdconv: ".
struct LoadedFont {
    FontFace face;
    std::vector<std::string> notes;
};
