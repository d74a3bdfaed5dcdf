#include "view/tone.h"

#include <cmath>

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

GammaTable MakeGammaTable(int thousandths)
{
    GammaTable table{};
    const double exponent = 1000.0 / thousandths;
    for (int v = 0; v < 256; ++v)
        table[std::size_t(v)] = static_cast<std::uint8_t>(std::floor(255.0 * std::pow(v / 255.0, exponent) + 0.5));
    return table;
}

namespace {

__extension__ typedef unsigned __int128 Wide;

// a * b as 256 bits, high half first, so that two products compare exactly.
struct Product256 {
    Wide high, low;
    auto operator<=>(const Product256&) const = default;
};

Product256 Multiply(Wide a, Wide b)
{
    constexpr Wide kMask = ~std::uint64_t(0);
    const Wide a0 = a & kMask, a1 = a >> 64, b0 = b & kMask, b1 = b >> 64;
    const Wide p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
    const Wide middle = (p00 >> 64) + (p01 & kMask) + (p10 & kMask);
    return {p11 + (p01 >> 64) + (p10 >> 64) + (middle >> 64), (middle << 64) | (p00 & kMask)};
}

}  // namespace

int OtsuThreshold(const ToneHistogram& histogram)
{
    // With n dots of sum s, and n0 of sum s0 at or below t, the variance
    // between the classes is (s0 n - s n0)^2 / (n0 (n - n0)) over n^2; two
    // of them compare by their cross products, which need 256 bits for the
    // frames of a long animation.
    Wide n = 0, s = 0;
    for (std::size_t v = 0; v < histogram.size(); ++v) {
        n += histogram[v];
        s += Wide(histogram[v]) * v;
    }
    int best = -1;
    Wide bestSquare = 0, bestWeight = 1;
    Wide n0 = 0, s0 = 0;
    for (int t = 0; t <= 254; ++t) {
        n0 += histogram[std::size_t(t)];
        s0 += Wide(histogram[std::size_t(t)]) * unsigned(t);
        if (n0 == 0 || n0 == n)
            continue;
        const Wide a = s0 * n, b = s * n0;
        const Wide difference = a > b ? a - b : b - a;
        const Wide weight = n0 * (n - n0);
        const Wide square = difference * difference;
        if (best < 0 || Multiply(square, bestWeight) > Multiply(bestSquare, weight)) {
            best = t;
            bestSquare = square;
            bestWeight = weight;
        }
    }
    return best < 0 ? 128 : best;
}
