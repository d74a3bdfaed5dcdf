#pragma once

#include <array>
#include <string_view>

// What follows a font table's name in the names of its arrays, as its header writes them and as
// an array text's reader knows them, to pass them over: they hold glyphs, not displays.
inline constexpr std::array<std::string_view, 5> kFontTableArrays{"_advances", "_bearings", "_offsets", "_codes",
                                                                  "_bitmaps"};
// The macro of a table's count of glyphs, after its name in capitals, which marks a text as a table's or its source's.
inline constexpr std::string_view kFontTableGlyphs = "_GLYPHS";
