/*
 * Finds glyphs and kerning pairs by binary search, so both vectors must stay sorted as the header
 * says, or entries that are there go unfound.
 */
#include "text/font_face.h"

#include <algorithm>

const Glyph* FontFace::Find(char32_t code) const
{
    const auto found = std::lower_bound(glyphs.begin(), glyphs.end(), code,
                                        [](const Glyph& glyph, char32_t wanted) { return glyph.code < wanted; });
    // The search stops at the first code not below the wanted one, which may be a later character.
    return found != glyphs.end() && found->code == code ? &*found : nullptr;
}

int FontFace::Kerning(char32_t first, char32_t second) const
{
    const auto found = std::lower_bound(kerning.begin(), kerning.end(), KernPair{first, second, 0},
                                        [](const KernPair& a, const KernPair& b) {
                                            return a.first != b.first ? a.first < b.first : a.second < b.second;
                                        });
    return found != kerning.end() && found->first == first && found->second == second ? found->pixels : 0;
}
