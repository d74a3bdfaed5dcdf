#include "fontfile/default_fonts.h"

#include <array>

namespace {

// Spleen 8x16 covers Latin-1, Latin Extended-A and box drawing, Spleen 5x8
// Latin-1. misc-fixed 5x8 covers more, but its package is one of X's fonts,
// which Debian's policy lets a package recommend and not depend on.
constexpr std::array kDefaults{
    DefaultFont{"/usr/share/fonts/X11/misc/spleen-8x16.pcf.gz", "fonts-spleen", "BSD-2-Clause", 16},
    DefaultFont{"/usr/share/fonts/X11/misc/spleen-5x8.pcf.gz", "fonts-spleen", "BSD-2-Clause", 8},
};

}  // namespace

std::span<const DefaultFont> DefaultFonts() { return kDefaults; }
