#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/errors.h"
#include "placed_dots.h"
#include "view/placement.h"

namespace {

struct Rect {
    int left, top, right, bottom;  // inclusive; right < left for none
    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};
constexpr Rect kNone{0, 0, -1, -1};

constexpr Rgb kWhite{255, 255, 255}, kBlack{0, 0, 0}, kUnder{0, 0, 200};

// An opaque black picture with a white box.
Picture Boxed(Size size, Rect box)
{
    Picture picture(size.width, size.height, 8);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const std::uint16_t v = box.Holds(x, y) ? 255 : 0;
            picture.Set(x, y, v, v, v, 255);
        }
    return picture;
}

DotColours Placed(const Picture& picture, const Placement& placement, Rgb background = kUnder)
{
    PlacementSink sink(placement, background, kDefaultLimits);
    StreamPicture(picture, sink);
    return sink.Result();
}

Placement Make(int rotate, bool mirror, bool flip, Placement::Scale scale, Size size = {},
               std::optional<Point> offset = std::nullopt, bool center = false)
{
    Placement p;
    p.rotate = rotate;
    p.mirror = mirror;
    p.flip = flip;
    p.scale = scale;
    p.size = size;
    p.offset = offset;
    p.center = center;
    return p;
}

using S = Placement::Scale;

}  // namespace

// Boxes whose edges land on whole dots, so that every dot is white, black,
// or the background where the picture does not reach.
TEST(Placement, BoxesLandOnTheDotsWorkedOut)
{
    const Size wide{1400, 160};
    const Rect wideBox{200, 20, 599, 59};  // a tenth: dots 20-59 x 2-5
    const Size tall{160, 1400};
    const Rect tallBox{20, 200, 59, 599};  // turned clockwise: columns 800-1199, rows 20-59
    const Size small{20, 10};
    const Rect smallBox{4, 2, 9, 5};
    const Rect all{0, 0, 139, 15};
    const struct {
        const char* name;
        Size size;
        Rect box;
        Placement placement;
        Rect white, covered;
    } cases[] = {
        {"fit", wide, wideBox, Make(0, false, false, S::Fit), {20, 2, 59, 5}, all},
        {"fit, turned 180", wide, wideBox, Make(180, false, false, S::Fit), {80, 10, 119, 13}, all},
        {"fit, mirrored", wide, wideBox, Make(0, true, false, S::Fit), {80, 2, 119, 5}, all},
        {"fit, flipped", wide, wideBox, Make(0, false, true, S::Fit), {20, 10, 59, 13}, all},
        {"fit, mirrored and flipped", wide, wideBox, Make(0, true, true, S::Fit), {80, 10, 119, 13}, all},
        {"fit, turned 90", tall, tallBox, Make(90, false, false, S::Fit), {80, 2, 119, 5}, all},
        {"fit, turned 270", tall, tallBox, Make(270, false, false, S::Fit), {20, 10, 59, 13}, all},
        // Turned first, then mirrored: the mirror undoes the turn's left and right.
        {"fit, turned 90 and mirrored", tall, tallBox, Make(90, true, false, S::Fit), {20, 2, 59, 5}, all},
        // 700 x 160 fits at 70 x 16, centred at 35; fills at 140 x 32, 8 rows cut above.
        {"fit, narrower",
         {700, 160},
         {100, 40, 199, 119},
         Make(0, false, false, S::Fit),
         {45, 4, 54, 11},
         {35, 0, 104, 15}},
        {"fill", {700, 160}, {100, 40, 199, 119}, Make(0, false, false, S::Fill), {20, 0, 39, 15}, all},
        {"at its own size", small, smallBox, Make(0, false, false, S::None), {4, 2, 9, 5}, {0, 0, 19, 9}},
        {"moved right and down",
         small,
         smallBox,
         Make(0, false, false, S::None, {}, Point{-10, -3}),
         {14, 5, 19, 8},
         {10, 3, 29, 12}},
        {"moved left and up",
         small,
         smallBox,
         Make(0, false, false, S::None, {}, Point{5, 2}),
         {0, 0, 4, 3},
         {0, 0, 14, 7}},
        {"cut at the bottom right",
         small,
         smallBox,
         Make(0, false, false, S::None, {}, Point{-130, -12}),
         {134, 14, 139, 15},
         {130, 12, 139, 15}},
        {"beyond the left edge", small, smallBox, Make(0, false, false, S::None, {}, Point{20, 0}), kNone, kNone},
        {"beyond the right edge", small, smallBox, Make(0, false, false, S::None, {}, Point{-140, 0}), kNone, kNone},
        {"beyond the top", small, smallBox, Make(0, false, false, S::None, {}, Point{0, 10}), kNone, kNone},
        {"beyond the bottom", small, smallBox, Make(0, false, false, S::None, {}, Point{0, -16}), kNone, kNone},
        {"centred",
         small,
         smallBox,
         Make(0, false, false, S::None, {}, std::nullopt, true),
         {64, 5, 69, 8},
         {60, 3, 79, 12}},
        {"scaled up", small, smallBox, Make(0, false, false, S::Exact, {40, 20}), {8, 4, 19, 11}, {0, 0, 39, 15}},
        {"scaled down", small, smallBox, Make(0, false, false, S::Exact, {10, 5}), {2, 1, 4, 2}, {0, 0, 9, 4}},
        {"scaled down and centred",
         small,
         smallBox,
         Make(0, false, false, S::Exact, {10, 5}, std::nullopt, true),
         {67, 6, 69, 7},
         {65, 5, 74, 9}},
        {"scaled and moved",
         small,
         smallBox,
         Make(0, false, false, S::Exact, {10, 5}, Point{-100, -10}),
         {102, 11, 104, 12},
         {100, 10, 109, 14}},
        // Wider than the display when centred: the offset rounds down, -1.
        {"centred, wider",
         {141, 16},
         {1, 0, 140, 15},
         Make(0, false, false, S::None, {}, std::nullopt, true),
         {0, 0, 139, 15},
         all},
    };
    for (const auto& c : cases) {
        const DotColours dots = Placed(Boxed(c.size, c.box), c.placement);
        int wrong = 0;
        for (int y = 0; y < kDisplayRows; ++y)
            for (int x = 0; x < kDisplayColumns; ++x) {
                const Rgb want = c.white.Holds(x, y) ? kWhite : c.covered.Holds(x, y) ? kBlack : kUnder;
                const Rgb have = dots[std::size_t(y * kDisplayColumns + x)];
                if (!(have == want) && wrong++ < 3)
                    ADD_FAILURE() << c.name << ": dot " << x << "," << y << " is " << int(have.red) << ","
                                  << int(have.green) << "," << int(have.blue);
            }
    }
}

// The sizes of --fit and --fill, to whole pixels with a half rounded down.
TEST(Placement, SizesRoundHalfDown)
{
    const struct {
        Size picture;
        Placement::Scale scale;
        Size size;
        Point at;
    } cases[] = {
        {{1400, 160}, S::Fit, {140, 16}, {0, 0}},
        {{100, 100}, S::Fit, {16, 16}, {62, 0}},
        {{100, 100}, S::Fill, {140, 140}, {0, -62}},
        // 16 * 35 / 80 = 7 exactly, centred at (140 - 7) / 2 rounded down.
        {{35, 80}, S::Fit, {7, 16}, {66, 0}},
        // 16 * 15 / 32 = 7.5 and 16 * 281 / 32 = 140.5: a half goes down.
        {{15, 32}, S::Fit, {7, 16}, {66, 0}},
        {{281, 32}, S::Fill, {140, 16}, {0, 0}},
        {{1000, 1}, S::Fit, {140, 1}, {0, 7}},  // 0.14 of a pixel still leaves one
        {{300, 30}, S::Fill, {160, 16}, {-10, 0}},
    };
    for (const auto& c : cases) {
        const Landing landing = Land(c.picture, Make(0, false, false, c.scale));
        EXPECT_EQ(landing.size, c.size) << c.picture.width << "x" << c.picture.height;
        EXPECT_EQ(landing.at, c.at) << c.picture.width << "x" << c.picture.height;
    }
}

// The exact area average of composed colours, each channel rounded to the
// nearest with a half up.
TEST(Placement, AveragesTheExactAreaOfComposedPixels)
{
    const auto row = [](std::initializer_list<std::array<std::uint16_t, 4>> pixels, int bits = 8) {
        Picture picture(static_cast<int>(pixels.size()), 1, bits);
        int x = 0;
        for (const auto& p : pixels)
            picture.Set(x++, 0, p[0], p[1], p[2], p[3]);
        return picture;
    };
    // A sample at alpha over a background byte, to the nearest: s a / max
    // in 8-bit steps plus the background's share of (max - a) / max.
    const auto over = [](double sample, double alpha, double under, double max) {
        return static_cast<std::uint8_t>(std::lround(255 * sample * alpha / (max * max) + under * (max - alpha) / max));
    };
    const Rgb under{0, 100, 200};
    const struct {
        const char* name;
        Picture picture;
        Size size;
        Rgb background;
        int column;  // of the dot in row 0
        Rgb colour;
    } cases[] = {
        // 127.5 rounds up.
        {"half and half", row({{0, 0, 0, 255}, {255, 255, 255, 255}}), {1, 1}, kBlack, 0, {128, 128, 128}},
        // Two thirds of the first pixel's 255 and a third of the second's 0 ... over 1.5 pixels: 170.
        {"partial pixels", row({{255, 30, 0, 255}, {0, 0, 0, 255}, {0, 0, 0, 255}}), {2, 1}, kBlack, 0, {170, 20, 0}},
        // The white pixel lies half in each dot: a third of the second one's 1.5 pixels.
        {"a pixel over two dots",
         row({{0, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}}),
         {2, 1},
         kBlack,
         1,
         {85, 85, 85}},
        // Composed first: a clear pixel shows the background, then the average.
        {"clear and white", row({{255, 255, 255, 0}, {255, 255, 255, 255}}), {1, 1}, under, 0, {128, 178, 228}},
        // Each channel over its own background channel.
        {"half-alpha red",
         row({{255, 0, 0, 128}}),
         {1, 1},
         under,
         0,
         {over(255, 128, 0, 255), over(0, 128, 100, 255), over(0, 128, 200, 255)}},
        // 16-bit samples composed and rounded once: 65535 * 32768 / 65535 over 255 * 257 -> 128.
        {"16-bit half alpha", row({{65535, 0, 65535, 32768}}, 16), {1, 1}, kBlack, 0, {128, 0, 128}},
        {"16-bit half-alpha red",
         row({{65535, 0, 0, 32768}}, 16),
         {1, 1},
         under,
         0,
         {over(65535, 32768, 0, 65535), over(0, 32768, 100, 65535), over(0, 32768, 200, 65535)}},
        // Enlarging keeps every pixel's colour.
        {"enlarged", row({{10, 20, 30, 255}}), {140, 16}, kBlack, 0, {10, 20, 30}},
    };
    for (const auto& c : cases) {
        const DotColours dots = Placed(c.picture, Make(0, false, false, S::Exact, c.size), c.background);
        const Rgb have = dots[std::size_t(c.column)];
        EXPECT_EQ(have, c.colour) << c.name << ": " << int(have.red) << "," << int(have.green) << "," << int(have.blue);
    }
}

// A picture is read only as far as its rows reach a dot.
TEST(Placement, StopsAfterTheLastRowThatReachesADot)
{
    PlacementSink sink(Make(0, false, false, S::None), kBlack, kDefaultLimits);
    sink.Begin({{10, 100}, 8, Picture::Alpha::Straight});
    const std::vector<std::uint16_t> samples(40, 255);
    int taken = 0;
    while (sink.Take({taken, samples.data(), 10}))
        ++taken;
    EXPECT_EQ(taken, kDisplayRows - 1);
    // Flipped, the rows that reach the display are the last ones: all are read.
    PlacementSink flipped(Make(0, false, true, S::None), kBlack, kDefaultLimits);
    flipped.Begin({{10, 100}, 8, Picture::Alpha::Straight});
    taken = 0;
    while (flipped.Take({taken, samples.data(), 10}))
        ++taken;
    EXPECT_EQ(taken, 99);
}

// Wider rows than the budget holds are refused before any is read.
TEST(Placement, RefusesARowWiderThanTheBudget)
{
    Limits small;
    small.decodeBudget = 64 * 1000;
    PlacementSink sink(Make(0, false, false, S::Fit), kBlack, small);
    EXPECT_EQ(sink.Needs().width, 1000);
    EXPECT_THROW(sink.Begin({{1001, 1}, 8, Picture::Alpha::Straight}), VfdError);
    EXPECT_NO_THROW(sink.Begin({{1000, 1}, 8, Picture::Alpha::Straight}));
}

namespace {

// The rows as a reader that holds them as bytes gives them.
DotColours PlacedFromBytes(const Picture& picture, const Placement& placement)
{
    PlacementSink sink(placement, kUnder, kDefaultLimits);
    EXPECT_TRUE(sink.TakesBytes());
    sink.Begin({{picture.Width(), picture.Height()}, 8, picture.AlphaKind()});
    std::vector<std::uint8_t> bytes(std::size_t(4) * std::size_t(picture.Width()));
    for (int y = 0; y < picture.Height(); ++y) {
        std::copy(picture.Row(y), picture.Row(y) + bytes.size(), bytes.begin());
        if (!sink.Take({y, nullptr, picture.Width(), bytes.data()}))
            break;
    }
    return sink.Result();
}

// Samples of a fixed sequence over the whole byte, so that sums reach every bit.
Picture Noise(Size size, std::uint32_t seed)
{
    Picture picture(size.width, size.height, 8);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            std::uint16_t s[3];
            for (auto& v : s) {
                seed = seed * 1103515245u + 12345u;
                v = static_cast<std::uint16_t>(seed >> 24);
            }
            picture.Set(x, y, s[0], s[1], s[2], 255);
        }
    return picture;
}

}  // namespace

// Opaque 8-bit rows are summed as they come, without composing them; the
// dots are those of the road that composes every pixel, wherever the
// picture lands and however its runs fall on the dots.
TEST(Placement, OpaqueRowsGiveTheComposedRoadsDots)
{
    Picture white(3001, 3, 8);  // runs of 1500 pixels of 255: past the widest a lane sums at once
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3001; ++x)
            white.Set(x, y, 255, 255, 255, 255);
    Picture mixed = Noise({301, 37}, 7);  // some rows with partial and clear pixels
    mixed.Set(5, 3, 200, 10, 90, 128);
    mixed.Set(300, 3, 20, 250, 90, 1);
    mixed.Set(150, 20, 255, 255, 255, 0);
    mixed.Set(0, 36, 40, 50, 60, 254);
    const struct {
        const char* name;
        Picture picture;
    } pictures[] = {
        {"noise", Noise({301, 37}, 1)},
        {"wide noise", Noise({1403, 161}, 2)},
        {"small noise", Noise({13, 5}, 3)},
        {"white", white},
        {"mixed alpha", mixed},
    };
    const Placement placements[] = {
        Make(0, false, false, S::Fit),
        Make(0, false, false, S::Fill),
        Make(0, false, false, S::None),
        Make(0, false, false, S::Exact, {37, 5}),
        Make(0, false, false, S::Exact, {2, 1}),
        Make(0, false, false, S::Exact, {140, 16}),
        Make(0, false, false, S::Exact, {300, 40}, Point{20, 3}),
        Make(90, false, false, S::Fit),
        Make(180, true, false, S::Exact, {41, 7}, std::nullopt, true),
        Make(270, false, true, S::Fill),
        Make(0, true, true, S::Exact, {23, 11}, Point{-100, -2}),
    };
    for (const auto& p : pictures)
        for (std::size_t i = 0; i < std::size(placements); ++i) {
            const DotColours composed = Placed(Widened(p.picture), placements[i]);
            EXPECT_EQ(FirstDifference(Placed(p.picture, placements[i]), composed), "") << p.name << ", placement " << i;
            EXPECT_EQ(FirstDifference(PlacedFromBytes(p.picture, placements[i]), composed), "")
                << p.name << ", placement " << i << ", bytes";
        }
}

// Every dot of a scaled picture is the area average worked out here pixel by
// pixel: pixel x spans [x T, (x + 1) T) and dot X spans [X W, (X + 1) W) for a
// picture W wide scaled to T, and the same down the rows.
TEST(Placement, ScaledDotsAreTheExactAreaAverage)
{
    const auto overlap = [](std::int64_t pixel, std::int64_t dot, std::int64_t source, std::int64_t target) {
        return std::max<std::int64_t>(
            0, std::min((pixel + 1) * target, (dot + 1) * source) - std::max(pixel * target, dot * source));
    };
    const struct {
        Size picture, size;
    } cases[] = {{{3, 1}, {2, 1}}, {{13, 5}, {5, 3}}, {{301, 37}, {37, 5}}, {{7, 3}, {140, 16}}, {{64, 9}, {50, 16}}};
    for (const auto& c : cases) {
        const Picture picture = Noise(c.picture, 11);
        const DotColours dots = Placed(picture, Make(0, false, false, S::Exact, c.size));
        const std::int64_t w = c.picture.width, h = c.picture.height;
        for (int dy = 0; dy < c.size.height; ++dy)
            for (int dx = 0; dx < c.size.width; ++dx) {
                std::int64_t sums[3] = {};
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const std::int64_t area = overlap(x, dx, w, c.size.width) * overlap(y, dy, h, c.size.height);
                        for (int k = 0; k < 3; ++k)
                            sums[k] += area * picture.Row(y)[4 * x + k];
                    }
                const Rgb have = dots[std::size_t(dy * kDisplayColumns + dx)];
                const std::uint8_t* channels[3] = {&have.red, &have.green, &have.blue};
                for (int k = 0; k < 3; ++k)
                    EXPECT_EQ(*channels[k], (2 * sums[k] + w * h) / (2 * w * h))
                        << c.picture.width << "x" << c.picture.height << " to " << c.size.width << "x" << c.size.height
                        << ", dot " << dx << "," << dy << ", channel " << k;
            }
    }
}
