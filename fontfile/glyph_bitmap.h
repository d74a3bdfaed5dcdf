#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include "text/font_face.h"

// The glyph FreeType has loaded into `slot`, as a Glyph of `code`: a
// monochrome bitmap bit for bit, a grey one lit from half its levels up.
// Returns false for a bitmap of another kind (colour, LCD).
bool TakeGlyph(const FT_GlyphSlot slot, char32_t code, Glyph& glyph);
