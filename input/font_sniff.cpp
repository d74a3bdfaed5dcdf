#include "input/font_sniff.h"

#include <cstring>

namespace {

struct FontMagic {
    const char* bytes;
    std::size_t size;
    const char* kind;
};

// The signatures FreeType's drivers look for first; an OTB (bitmaps in an sfnt) is TrueType's.
constexpr FontMagic kFonts[] = {
    {"STARTFONT ", 10, "a BDF font"}, {"\1fcp", 4, "a PCF font"},      {"\0\1\0\0", 4, "a TrueType font"},
    {"true", 4, "a TrueType font"},   {"OTTO", 4, "an OpenType font"}, {"ttcf", 4, "a font collection"},
    {"wOFF", 4, "a WOFF font"},       {"wOF2", 4, "a WOFF font"},
};

}  // namespace

const char* FontKindOf(const std::uint8_t* data, std::size_t size)
{
    for (const FontMagic& font : kFonts)
        if (size >= font.size && std::memcmp(data, font.bytes, font.size) == 0)
            return font.kind;
    return nullptr;
}
