#pragma once

#include <array>
#include <cstdint>

#include "view/view_composition.h"

// Which value of a dot's colour the threshold or the dither applies to.
enum class Channel { Blue, Red, Green, Luma };

// The value of `colour` under `channel`: one byte, or Y' = (299 R + 587 G +
// 114 B + 500) div 1000 in integers, so that every build gives the same.
std::uint8_t ToneOf(Rgb colour, Channel channel);

// Gamma in thousandths: 1000 leaves the values alone.
inline constexpr int kPlainGamma = 1000;

// Each value v as round(255 (v / 255)^(1 / G)), a half up, for G =
// thousandths / 1000: worked out once in double, so a conversion looks the
// values up.
using GammaTable = std::array<std::uint8_t, 256>;
GammaTable MakeGammaTable(int thousandths);

// How many dots have each value.
using ToneHistogram = std::array<std::uint64_t, 256>;

// Otsu's threshold: the t in 0..254 that maximises the variance between the
// values <= t and those > t, compared exactly in integers, the smallest t of
// a tie; 128 when every value is the same (or there are none).
int OtsuThreshold(const ToneHistogram& histogram);
