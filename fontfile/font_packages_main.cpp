// Prints the packages of the default fonts, which the Debian package
// depends on by hand: the module opens the fonts by their paths.
#include <iostream>
#include <set>
#include <string>

#include "fontfile/default_fonts.h"

int main()
{
    std::set<std::string> packages;
    for (const DefaultFont& font : DefaultFonts())
        packages.insert(font.package);
    const char* separator = "";
    for (const std::string& package : packages) {
        std::cout << separator << package;
        separator = ", ";
    }
    std::cout << '\n';
}
