#include "fontfile/default_fonts.h"

#include <array>

namespace {

// Spleen 8x16 covers Latin-1, Latin Extended-A and box drawing; of the
// 8-row fonts misc-fixed 5x8 has the widest coverage (Latin, Greek and
// Cyrillic too), where Spleen 5x8 stops at Latin-1.
constexpr std::array kDefaults{
    DefaultFont{"/usr/share/fonts/X11/misc/spleen-8x16.pcf.gz", "fonts-spleen", "BSD-2-Clause", 16},
    DefaultFont{"/usr/share/fonts/X11/misc/5x8.pcf.gz", "xfonts-base", "public domain", 8},
};

}  // namespace

std::span<const DefaultFont> DefaultFonts() { return kDefaults; }
