#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One glyph as a font draws it at one size, in whole pixels. FreeType's
// conventions: `left` is the bitmap's first column from the pen, `top` its
// first row above the baseline (a glyph that hangs below has top < rows).
struct Glyph {
    char32_t code = 0;
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> ink;  // rows * width, row by row, 1 lit and 0 dark
};

// The kerning of a pair, in whole pixels, added to the pen after `first`.
struct KernPair {
    char32_t first = 0;
    char32_t second = 0;
    int pixels = 0;
};

// A font at one size, holding the glyphs that were asked of it: all that
// laying out text or writing a table needs, with no font library behind it.
struct FontFace {
    std::string name;  // the family, or the file's name when it has none; for messages
    int lineHeight = 0;  // H: ascender - descender of the chosen size
    int ascent = 0;
    std::vector<Glyph> glyphs;  // sorted by code, one per code
    std::vector<KernPair> kerning;  // non-zero pairs among `glyphs`, sorted by (first, second)

    // The glyph for `code`, or null when the font was not asked for it or has none.
    const Glyph* Find(char32_t code) const;
    // The kerning after `first` when `second` follows it; 0 when none is known.
    int Kerning(char32_t first, char32_t second) const;
};
