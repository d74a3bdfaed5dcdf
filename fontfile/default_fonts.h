#pragma once

#include <span>

// The fonts used without --font, opened by their paths: Debian's fontconfig
// hides bitmap fonts. The package depends on the packages named here.
struct DefaultFont {
    const char* path;
    const char* package;
    const char* licence;
    int lineHeight;  // H of its one strike
};

// From the tallest line down.
std::span<const DefaultFont> DefaultFonts();
