/*
 * Decides which dots of a field 16 rows high are lit, from one value a dot. Both public functions
 * take the same path: Choose picks the dots, either by error diffusion or by comparing each dot on
 * its own, and lit and dark are swapped only afterwards. DitherDots then packs the result into
 * display bytes, while DitherRows returns the dots as they are.
 */
#include "view/dither.h"

#include <vector>

#include "display/dot_packing.h"

namespace {

// The standard 8 x 8 Bayer matrix, a row for each y mod 8.
constexpr std::uint8_t kBayer[8][8] = {
    {0, 32, 8, 40, 2, 34, 10, 42},    {48, 16, 56, 24, 50, 18, 58, 26}, {12, 44, 4, 36, 14, 46, 6, 38},
    {60, 28, 52, 20, 62, 30, 54, 22}, {3, 35, 11, 43, 1, 33, 9, 41},    {51, 19, 59, 27, 49, 17, 57, 25},
    {15, 47, 7, 39, 13, 45, 5, 37},   {63, 31, 55, 23, 61, 29, 53, 21},
};

struct Spread {
    int dx, dy;
    int numerator;  // of sixteenths or eighths; 0 for what is left of the error
};

// 16 rows of `columns` values, row by row.
struct Rows {
    const std::uint8_t* values;
    int columns;
    std::size_t At(int x, int y) const { return std::size_t(y) * std::size_t(columns) + std::size_t(x); }
};

// Error diffusion left to right on every row; what would leave the rows is dropped.
template <std::size_t N>
std::vector<bool> Diffuse(const Rows& rows, int threshold, const std::array<Spread, N>& spread, int denominator)
{
    const int columns = rows.columns;
    // Signed ints, as the errors added can push a value below 0 or above 255.
    std::vector<int> v(rows.values, rows.values + rows.At(0, kDisplayRows));
    std::vector<bool> lit(v.size());
    for (int y = 0; y < kDisplayRows; ++y) {
        for (int x = 0; x < columns; ++x) {
            const int value = v[rows.At(x, y)];
            const bool on = value > threshold;
            lit[rows.At(x, y)] = on;
            const int error = value - (on ? 255 : 0);
            int left = error;
            // Every target lies to the right or on a lower row, so a value is final once the loop
            // reaches it. An error of 100 goes out as 43, 18, 31 and the remaining 8 with
            // Floyd-Steinberg; Atkinson passes on six times 12 and drops 28.
            for (const Spread& s : spread) {
                // C++ division rounds toward zero, as the rule says.
                const int share = s.numerator != 0 ? error * s.numerator / denominator : left;
                left -= share;
                const int tx = x + s.dx, ty = y + s.dy;
                if (tx >= 0 && tx < columns && ty < kDisplayRows)
                    v[rows.At(tx, ty)] += share;
            }
        }
    }
    return lit;
}

std::vector<bool> Choose(const Rows& rows, Dither dither, int threshold)
{
    static constexpr std::array<Spread, 4> kFloydSteinberg{{{1, 0, 7}, {-1, 1, 3}, {0, 1, 5}, {1, 1, 0}}};
    static constexpr std::array<Spread, 6> kAtkinson{
        {{1, 0, 1}, {2, 0, 1}, {-1, 1, 1}, {0, 1, 1}, {1, 1, 1}, {0, 2, 1}}};
    std::vector<bool> lit(rows.At(0, kDisplayRows));
    switch (dither) {
    case Dither::FloydSteinberg: return Diffuse(rows, threshold, kFloydSteinberg, 16);
    case Dither::Atkinson: return Diffuse(rows, threshold, kAtkinson, 8);
    case Dither::Ordered:
        for (int y = 0; y < kDisplayRows; ++y)
            for (int x = 0; x < rows.columns; ++x) {
                const std::size_t i = rows.At(x, y);
                // At a threshold of 128 the matrix moves the limit from 2 (entry 0) to 254 (entry
                // 63), so a value of 0 stays dark and 255 is lit at each place.
                lit[i] = rows.values[i] > threshold - 128 + 4 * kBayer[y % 8][x % 8] + 2;
            }
        return lit;
    case Dither::None: break;
    }
    for (std::size_t i = 0; i < lit.size(); ++i)
        lit[i] = rows.values[i] > threshold;
    return lit;
}

}  // namespace

DisplayImage DitherDots(const DotValues& values, Dither dither, LitTest lit)
{
    const std::vector<bool> chosen = Choose({values.data(), kDisplayColumns}, dither, lit.threshold);
    DisplayDots dots{};
    for (std::size_t i = 0; i < dots.size(); ++i)
        dots[i] = chosen[i] != lit.invert;
    return PackDots(dots);
}

// `values` must hold `columns` times 16 entries, as Choose reads that many and is given no length.
std::vector<bool> DitherRows(const std::vector<std::uint8_t>& values, int columns, Dither dither, LitTest lit)
{
    std::vector<bool> dots = Choose({values.data(), columns}, dither, lit.threshold);
    for (std::size_t i = 0; i < dots.size(); ++i)
        dots[i] = dots[i] != lit.invert;
    return dots;
}
