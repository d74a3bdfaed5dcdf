#pragma once

#include <cstddef>
#include <cstdint>

// What a file that is no picture but a font is, by its first bytes: "a BDF font", "a PCF font",
// "a TrueType font", "an OpenType font", "a font collection", "a WOFF font", a gzip file (as Debian's PCF fonts are),
// or null. Such a file is refused as a picture with words that say how text is drawn.
const char* FontKindOf(const std::uint8_t* data, std::size_t size);
