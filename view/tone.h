#pragma once

#include <cstdint>

#include "view/view_composition.h"

// Which value of a dot's colour the threshold or the dither applies to.
enum class Channel { Blue, Red, Green, Luma };

// The value of `colour` under `channel`: one byte, or Y' = (299 R + 587 G +
// 114 B + 500) div 1000 in integers, so that every build gives the same.
std::uint8_t ToneOf(Rgb colour, Channel channel);
