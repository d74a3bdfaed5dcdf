#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// X11's colour names, as XPM files name their colours.
struct X11Colour {
    const char* name;  // lower case, without spaces
    struct {
        std::uint8_t red, green, blue;
    } rgb;
};

// Every name of X11's colour list (rgb.txt) in the form X11 and Qt match
// them: lower case with the spaces left out, in byte order.
std::span<const X11Colour> X11Colours();

// The colour of a name in that form; nothing for a name the list lacks.
std::optional<X11Colour> FindX11Colour(std::string_view name);
