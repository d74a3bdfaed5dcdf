#pragma once

#include <cstdio>
#include <string>
#include <vector>

// A BDF font written by a test, whose glyphs are known dot for dot: each
// glyph is drawn as rows of '#' (lit) and '.' (dark), its bitmap's left at
// `left` from the pen and its bottom row `bottom` rows above the baseline
// (negative below it), as BDF's BBX says.
struct BdfGlyph {
    unsigned code;
    int advance;
    int left;
    int bottom;
    std::vector<std::string> rows;

    int Width() const { return rows.empty() ? 0 : static_cast<int>(rows.front().size()); }
    int Height() const { return static_cast<int>(rows.size()); }
    // FreeType's top bearing: the first row's height above the baseline.
    int Top() const { return bottom + Height(); }
};

struct BdfFont {
    std::string family = "Probe";  // empty: no FAMILY_NAME at all
    int ascent = 7;
    int descent = 2;
    std::string registry = "ISO10646";
    std::string encoding = "1";
    std::vector<BdfGlyph> glyphs;

    std::string Text() const
    {
        char line[160];
        std::string text = "STARTFONT 2.1\n";
        std::snprintf(line, sizeof line, "FONT -test-%s-Medium-R-Normal--%d-%d0-75-75-C-60-%s-%s\n",
                      family.empty() ? "none" : family.c_str(), ascent + descent, ascent + descent, registry.c_str(),
                      encoding.c_str());
        text += line;
        std::snprintf(line, sizeof line, "SIZE %d 75 75\nFONTBOUNDINGBOX 16 %d 0 %d\n", ascent + descent,
                      ascent + descent, -descent);
        text += line;
        std::snprintf(line, sizeof line, "STARTPROPERTIES %d\n", family.empty() ? 5 : 6);
        text += line;
        if (!family.empty())
            text += "FAMILY_NAME \"" + family + "\"\n";
        std::snprintf(line, sizeof line, "PIXEL_SIZE %d\nFONT_ASCENT %d\nFONT_DESCENT %d\n", ascent + descent, ascent,
                      descent);
        text += line;
        text += "CHARSET_REGISTRY \"" + registry + "\"\nCHARSET_ENCODING \"" + encoding + "\"\nENDPROPERTIES\n";
        text += "CHARS " + std::to_string(glyphs.size()) + "\n";
        for (const BdfGlyph& glyph : glyphs) {
            std::snprintf(
                line, sizeof line, "STARTCHAR U%04X\nENCODING %u\nSWIDTH 500 0\nDWIDTH %d 0\nBBX %d %d %d %d\nBITMAP\n",
                glyph.code, glyph.code, glyph.advance, glyph.Width(), glyph.Height(), glyph.left, glyph.bottom);
            text += line;
            for (const std::string& row : glyph.rows) {
                // Each row in whole bytes, the leftmost dot the top bit.
                std::string hex;
                for (std::size_t at = 0; at < row.size(); at += 8) {
                    unsigned byte = 0;
                    for (std::size_t bit = 0; bit < 8; ++bit)
                        byte |= (at + bit < row.size() && row[at + bit] == '#' ? 1u : 0u) << (7 - bit);
                    std::snprintf(line, sizeof line, "%02X", byte);
                    hex += line;
                }
                text += hex + "\n";
            }
            text += "ENDCHAR\n";
        }
        return text + "ENDFONT\n";
    }
};
