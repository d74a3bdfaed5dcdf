/*
 * Reduces a colour to one byte, either a single channel or a weighted sum.
 */
#include "view/tone.h"

std::uint8_t ToneOf(Rgb colour, Channel channel)
{
    switch (channel) {
    case Channel::Blue: return colour.blue;
    case Channel::Red: return colour.red;
    case Channel::Green: return colour.green;
    case Channel::Luma: break;
    }
    // The weights add up to 1000, so white gives 255500 / 1000 = 255 and the cast loses nothing.
    const unsigned luma = (299u * colour.red + 587u * colour.green + 114u * colour.blue + 500u) / 1000u;
    return static_cast<std::uint8_t>(luma);
}
