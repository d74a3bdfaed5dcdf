#pragma once

#include <string>
#include <vector>

#include "output/header_file.h"
#include "text/font_face.h"

// A font table for firmware that draws text itself: the glyphs of `font` in the module's layout
// (each glyph its columns from the left, each column its band bytes from the top of the line box,
// bit 7 a band's top row), their advances, left bearings, offsets and code points, and the
// functions NAME_draw and NAME_width, all for the compiler of the type's words. `font` holds the
// characters asked for and no others.
struct FontTable {
    std::string name;
    const FontFace* font = nullptr;
};

// The whole header, its tables static.
std::string FontTableHeader(const FontTable& table, const HeaderFacts& facts);

// The tables defined in one unit, which includes the header as `headerName`; the header declares
// them and holds the functions.
HeaderAndSource FontTableWithSource(const FontTable& table, const HeaderFacts& facts, const std::string& headerName);

// The bytes of the bitmap data, as the table holds them: for the size a README states, and for tests.
std::vector<unsigned char> FontTableBitmaps(const FontFace& font);
