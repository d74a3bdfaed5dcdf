/*
 * Turns the bitmap in a FreeType slot into a glyph with one byte of 0 or 1 for each pixel, rows
 * from the top, whatever the row order and depth of the source.
 */
#include "fontfile/glyph_bitmap.h"

#include <cstddef>

namespace {

// Whole pixels from 26.6, rounded half up, as FreeType's own FT_PIX_ROUND.
int Pixels(FT_Pos value) { return static_cast<int>((value + 32) >> 6); }

}  // namespace

bool TakeGlyph(const FT_GlyphSlot slot, char32_t code, Glyph& glyph)
{
    const FT_Bitmap& bitmap = slot->bitmap;
    // An empty bitmap passes in any mode, since a space still has an advance. The refusal comes
    // before the first write, so the glyph is then unchanged.
    if (bitmap.rows != 0 && bitmap.width != 0 && bitmap.pixel_mode != FT_PIXEL_MODE_MONO
        && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return false;
    glyph.code = code;
    // An advance of 608 is 9.5 pixels and gives 10.
    glyph.advance = Pixels(slot->advance.x);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.ink.assign(static_cast<std::size_t>(glyph.width) * static_cast<std::size_t>(glyph.rows), 0);
    const auto stride = static_cast<std::ptrdiff_t>(bitmap.pitch < 0 ? -bitmap.pitch : bitmap.pitch);
    // 256 levels light the values from 128 up; with no usable level count, any value but 0 is lit.
    const unsigned half = bitmap.num_grays > 1 ? static_cast<unsigned>(bitmap.num_grays) / 2 : 1;
    for (int y = 0; y < glyph.rows; ++y) {
        // A negative pitch stores the bottom row first.
        const int stored = bitmap.pitch < 0 ? glyph.rows - 1 - y : y;
        const unsigned char* row = bitmap.buffer + stored * stride;
        for (int x = 0; x < glyph.width; ++x) {
            // The leftmost pixel is the top bit: x = 10 is bit 5 of byte 1.
            const bool lit = bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x] >= half;
            glyph.ink[static_cast<std::size_t>(y) * static_cast<std::size_t>(glyph.width) + static_cast<std::size_t>(x)]
                = lit ? 1 : 0;
        }
    }
    return true;
}
