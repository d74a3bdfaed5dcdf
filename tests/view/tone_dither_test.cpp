#include <gtest/gtest.h>

#include <vector>

#include "view/dither.h"
#include "view/tone.h"

namespace {

bool Lit(const DisplayImage& image, int x, int y)
{
    return (image[std::size_t(y / 8 * kDisplayColumns + x)] & (0x80 >> (y % 8))) != 0;
}

int LitCount(const DisplayImage& image)
{
    int count = 0;
    for (int y = 0; y < kDisplayRows; ++y)
        for (int x = 0; x < kDisplayColumns; ++x)
            count += Lit(image, x, y) ? 1 : 0;
    return count;
}

DotValues Flat(std::uint8_t v)
{
    DotValues values;
    values.fill(v);
    return values;
}

}  // namespace

TEST(Tone, EachChannelOfYellowWhiteRedAndGrey)
{
    const Rgb yellow{255, 255, 0}, white{255, 255, 255}, red{255, 0, 0};
    const struct {
        Rgb colour;
        std::uint8_t blue, red, green, luma;
    } cases[] = {
        // (299 + 587) * 255 + 500 = 226430: 226.
        {yellow, 0, 255, 255, 226},
        {white, 255, 255, 255, 255},
        // 299 * 255 + 500 = 76745: 76.
        {red, 0, 255, 0, 76},
        {{0, 0, 255}, 255, 0, 0, 29},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToneOf(c.colour, Channel::Blue), c.blue);
        EXPECT_EQ(ToneOf(c.colour, Channel::Red), c.red);
        EXPECT_EQ(ToneOf(c.colour, Channel::Green), c.green);
        EXPECT_EQ(ToneOf(c.colour, Channel::Luma), c.luma);
    }
    // A grey is its own value under every channel.
    for (int v = 0; v < 256; ++v) {
        const Rgb grey{std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)};
        for (const Channel channel : {Channel::Blue, Channel::Red, Channel::Green, Channel::Luma})
            EXPECT_EQ(ToneOf(grey, channel), v) << v;
    }
}

TEST(Dither, NoneIsTheThreshold)
{
    DotValues values{};
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = std::uint8_t(i % 256);
    for (const LitTest lit : {LitTest{128, false}, LitTest{10, true}}) {
        const DisplayImage image = DitherDots(values, Dither::None, lit);
        for (int y = 0; y < kDisplayRows; ++y)
            for (int x = 0; x < kDisplayColumns; ++x)
                EXPECT_EQ(Lit(image, x, y), (values[std::size_t(y * 140 + x)] > lit.threshold) != lit.invert);
    }
}

// Over the whole display, a flat grey lights its share of the dots.
TEST(Dither, FloydSteinbergAndOrderedKeepTheShareOfAFlatGrey)
{
    for (const Dither dither : {Dither::FloydSteinberg, Dither::Ordered})
        for (int v = 0; v < 256; ++v) {
            const double share = LitCount(DitherDots(Flat(std::uint8_t(v)), dither, {})) / 2240.0;
            EXPECT_NEAR(share, v / 255.0, 0.02) << "dither " << int(dither) << ", grey " << v;
        }
}

// Worked out by hand from the rule, N = 128. Dot (0,0) = 120 stays dark and
// passes 120 / 8 = 15 on; dot (1,0) = 120 + 15 = 135 is lit, e = -120,
// passing -15 on: (2,0) = 15 - 15 = 0, (0,1) = 15 - 15 = 0, (1,1) = 15 - 15
// = 0, (2,1) = -15, (1,2) = -15, (3,0) = -15. Nothing else comes near.
// With all the error kept (Floyd-Steinberg) the same two dots give another
// second dot: 7 * 120 / 16 = 52 to the right, 3 * 120 / 16 = 22 below left
// (dropped), 5 * 120 / 16 = 37 below and the rest, 120 - 52 - 22 - 37 = 9,
// below right: (1,0) = 172 is lit, e = -83.
TEST(Dither, AtkinsonPassesOnSixEighthsRoundedTowardZero)
{
    DotValues values{};
    values[0] = values[1] = 120;
    const DisplayImage atkinson = DitherDots(values, Dither::Atkinson, {});
    EXPECT_EQ(LitCount(atkinson), 1);
    EXPECT_TRUE(Lit(atkinson, 1, 0));

    // Flat 200 at the top row of one column block: (0,0) lit, e = -55, -55 / 8 = -6
    // (toward zero); (1,0) = 194 lit, e = -61, -7; (2,0) = 200 - 6 - 7 = 187 lit.
    DotValues row{};
    row[0] = row[1] = row[2] = 200;
    const DisplayImage three = DitherDots(row, Dither::Atkinson, {});
    EXPECT_EQ(LitCount(three), 3);
    // By design it darkens a dark grey: at 60 it lights fewer than 60 / 255 of the dots.
    EXPECT_LT(LitCount(DitherDots(Flat(60), Dither::Atkinson, {})),
              LitCount(DitherDots(Flat(60), Dither::FloydSteinberg, {})));
}

// A few values placed so that one share of the error decides a dot next to
// the threshold (N = 128); every other dot is 0 and passes nothing on until
// an error reaches it. Worked out by hand, rounding toward zero; a dot that
// lands on 255 or 0 exactly passes nothing on, and what would leave the
// display is dropped.
TEST(Dither, EachShareDecidesADotNextToTheThreshold)
{
    struct Placed {
        int x, y;
        std::uint8_t value;
    };
    struct Dot {
        int x, y;
    };
    const struct {
        const char* name;
        Dither dither;
        std::vector<Placed> placed;
        std::vector<Dot> lit;
    } cases[] = {
        // In the last row only the right share stays: 100 passes 7 * 100 / 16
        // = 43, so 86 becomes 129 and is lit; its -126 leaves only dark dots
        // to the right.
        {"Floyd-Steinberg, 7/16 to the right", Dither::FloydSteinberg, {{10, 15, 100}, {11, 15, 86}}, {{11, 15}}},
        // In the last column only the shares below stay: 3 * 100 / 16 = 18
        // below left makes 105 into 123, dark, which passes 7 * 123 / 16 = 53
        // on to its right; 5 * 100 / 16 = 31 below makes 50 into 50 + 31 + 53
        // = 134, lit. With 3 and 5 exchanged the first is 136, lit, and the
        // second 50 + 18 - 52 = 16.
        {"Floyd-Steinberg, 3/16 below left and 5/16 below",
         Dither::FloydSteinberg,
         {{139, 14, 100}, {138, 15, 105}, {139, 15, 50}},
         {{139, 15}}},
        // 100 passes 43 right, 18 below left and 31 below, each of which
        // makes its dot 255 exactly; below right gets the rest, 100 - 43 -
        // 18 - 31 = 8, not a sixteenth (6): 121 becomes 129.
        {"Floyd-Steinberg, the rest below right",
         Dither::FloydSteinberg,
         {{10, 14, 100}, {11, 14, 212}, {9, 15, 237}, {10, 15, 224}, {11, 15, 121}},
         {{11, 14}, {9, 15}, {10, 15}, {11, 15}}},
        // 200 is lit and passes -55 / 8 = -6 to each of its six; in the last
        // column three are dropped, the two below make 6 into 0 exactly, and
        // two rows down 145 becomes 139, lit. Were that share the rest, -55
        // - 5 * -6 = -25, it would be 120.
        {"Atkinson, an eighth two rows down",
         Dither::Atkinson,
         {{139, 13, 200}, {138, 14, 6}, {139, 14, 6}, {139, 15, 145}},
         {{139, 13}, {139, 15}}},
    };
    for (const auto& c : cases) {
        DotValues values{};
        for (const Placed& p : c.placed)
            values[std::size_t(p.y * kDisplayColumns + p.x)] = p.value;
        const DisplayImage image = DitherDots(values, c.dither, {});
        std::vector<bool> expected(kDisplayColumns * kDisplayRows, false);
        for (const Dot& d : c.lit)
            expected[std::size_t(d.y * kDisplayColumns + d.x)] = true;
        for (int y = 0; y < kDisplayRows; ++y)
            for (int x = 0; x < kDisplayColumns; ++x)
                EXPECT_EQ(Lit(image, x, y), expected[std::size_t(y * kDisplayColumns + x)])
                    << c.name << ": dot " << x << "," << y;
    }
}

// Ordered: lit when v > N - 128 + 4 B + 2, with B from the 8 x 8 Bayer matrix.
TEST(Dither, OrderedFollowsTheBayerMatrix)
{
    // At 3 only B = 0 lights: (0,0) of every 8 x 8 block, 18 across (the
    // last one cut to 4 columns) and 2 down.
    const DisplayImage three = DitherDots(Flat(3), Dither::Ordered, {});
    EXPECT_EQ(LitCount(three), 36);
    EXPECT_TRUE(Lit(three, 0, 0));
    EXPECT_TRUE(Lit(three, 8, 8));
    // At 7 B = 1 too, which sits at x = 4, y = 4 of a block: 17 across, 2 down.
    const DisplayImage seven = DitherDots(Flat(7), Dither::Ordered, {});
    EXPECT_EQ(LitCount(seven), 36 + 34);
    EXPECT_TRUE(Lit(seven, 4, 4));
    // B = 32 at x = 1, y = 0 lights above 4 * 32 + 2 = 130, with the threshold 128.
    EXPECT_FALSE(Lit(DitherDots(Flat(130), Dither::Ordered, {}), 1, 0));
    EXPECT_TRUE(Lit(DitherDots(Flat(131), Dither::Ordered, {}), 1, 0));
    // The threshold moves the middle: with N = 138 the same dot needs 141.
    EXPECT_FALSE(Lit(DitherDots(Flat(140), Dither::Ordered, {138, false}), 1, 0));
    EXPECT_TRUE(Lit(DitherDots(Flat(141), Dither::Ordered, {138, false}), 1, 0));
}
