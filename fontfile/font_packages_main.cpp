// Prints the packages of the default fonts, which the Debian package
// depends on by hand: the module opens the fonts by their paths.
#include <iostream>

#include "fontfile/default_fonts.h"

int main()
{
    const char* separator = "";
    for (const DefaultFont& font : DefaultFonts()) {
        std::cout << separator << font.package;
        separator = ", ";
    }
    std::cout << '\n';
}
