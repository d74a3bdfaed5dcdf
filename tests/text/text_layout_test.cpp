#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "test_font.h"
#include "text/text_layout.h"

namespace {

// Dots the test expects, as rectangles of columns and rows (inclusive); a part off the display
// is not drawn, as the layout clips it.
struct Rect {
    int left, right, top, bottom;
};

DisplayDots Dots(const std::vector<Rect>& rects)
{
    DisplayDots dots{};
    for (const Rect& rect : rects)
        for (int row = rect.top; row <= rect.bottom; ++row)
            for (int column = rect.left; column <= rect.right; ++column)
                if (column >= 0 && column < 140 && row >= 0 && row < 16)
                    dots[std::size_t(row * 140 + column)] = true;
    return dots;
}

std::string Picture(const DisplayDots& dots)
{
    std::string text;
    for (int row = 0; row < 16; ++row) {
        for (int column = 0; column < 140; ++column)
            text += dots[std::size_t(row * 140 + column)] ? '#' : '.';
        text += '\n';
    }
    return text;
}

std::u32string Repeated(char32_t code, int times) { return std::u32string(std::size_t(times), code); }

struct LayoutCase {
    const char* name;
    std::vector<std::u32string> lines;
    TextStyle style;
    std::vector<Rect> dots;
    std::vector<int> widths;
    int every = 0;  // when not 0, the first rectangle again every so many columns to the edge
};

// One line of 8 rows: the box's top at (16 - 8) div 2 = 4, the baseline at 4 + 6 = 10, so 'A'
// (top 5, 5 rows) fills rows 5 to 9. Two lines: the block's top at 0, baselines at 6 and 14.
const LayoutCase kCases[] = {
    {"left", {U"A"}, {Align::Left}, {{0, 2, 5, 9}}, {4}},
    {"center", {U"A"}, {Align::Center}, {{68, 70, 5, 9}}, {4}},
    {"right", {U"A"}, {Align::Right}, {{136, 138, 5, 9}}, {4}},
    // w = 3: (140 - 3) div 2 = 68, the bearing puts the column at 69.
    {"center_of_odd_width_and_bearing_right", {U"b"}, {Align::Center}, {{69, 69, 7, 9}}, {3}},
    {"pen_moves_by_advances", {U"A A"}, {Align::Left}, {{0, 2, 5, 9}, {6, 8, 5, 9}}, {10}},
    {"two_lines", {U"A", U"bA"}, {Align::Left}, {{0, 2, 1, 5}, {1, 1, 11, 13}, {3, 5, 9, 13}}, {4, 7}},
    {"two_lines_each_aligned",
     {U"A", U"AA"},
     {Align::Right},
     {{136, 138, 1, 5}, {132, 134, 9, 13}, {136, 138, 9, 13}},
     {4, 8}},
    // The bearing left puts the first column at -1, off the display; the descender's two rows
    // below the baseline (10 and 11) are inside the line box.
    {"bearing_left_and_descender", {U"j"}, {Align::Left}, {{0, 0, 8, 11}}, {2}},
    {"bearing_left_inside", {U"Aj"}, {Align::Left}, {{0, 2, 5, 9}, {3, 4, 8, 11}}, {6}},
    // Ink above the box (rows 1 to 3) and below it (rows 12 and 13) is clipped.
    {"clipped_above_the_box", {U"T"}, {Align::Left}, {{0, 0, 4, 9}}, {2}},
    {"clipped_below_the_box", {U"q"}, {Align::Left}, {{0, 0, 10, 11}}, {2}},
    {"clipped_to_each_line_box", {U"q", U"T"}, {Align::Left}, {{0, 0, 6, 7}, {0, 0, 8, 13}}, {2, 2}},
    // 36 'A' and a 'b': w = 147; (140 - 147) div 2 = -4 toward minus infinity (not -3), so the
    // first 'A' is off the display and the second fills columns 0 to 2.
    {"wider_than_the_display_centred", {Repeated(U'A', 36) + U"b"}, {Align::Center}, {{-4, -2, 5, 9}}, {147}, 4},
    // 37 'A': w = 148, the pen starts at -8 and two are off the display.
    {"wider_than_the_display_right", {Repeated(U'A', 37)}, {Align::Right}, {{-8, -6, 5, 9}}, {148}, 4},
    {"kerning_when_asked", {U"AA"}, {Align::Left, true}, {{0, 2, 5, 9}, {3, 5, 5, 9}}, {7}},
    {"kerning_moves_the_centre", {U"AA"}, {Align::Center, true}, {{66, 68, 5, 9}, {69, 71, 5, 9}}, {7}},
    {"no_kerning_unless_asked", {U"AA"}, {Align::Left}, {{0, 2, 5, 9}, {4, 6, 5, 9}}, {8}},
    {"empty", {U""}, {Align::Center}, {}, {0}},
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class Layout : public testing::TestWithParam<LayoutCase> { };

}  // namespace

TEST_P(Layout, DrawsTheDotsOfTheRules)
{
    const LayoutCase& c = GetParam();
    std::vector<Rect> rects = c.dots;
    if (c.every != 0)
        for (Rect next = c.dots.front(); next.left < 140; next.left += c.every, next.right += c.every)
            rects.push_back(next);
    const LaidOutText laid = LayOutText(TestFont(), c.lines, c.style);
    EXPECT_EQ(Picture(laid.ink), Picture(Dots(rects)));
    EXPECT_EQ(laid.widths, c.widths);
}

INSTANTIATE_TEST_SUITE_P(Text, Layout, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.name); });

TEST(Layout, ALineOfSixteenRowsFillsTheDisplayFromTheTop)
{
    // H = 16, ascent 12: the box's top at 0 and the baseline at 12; 'A' then fills rows 7 to 11,
    // and 'q' hangs from 12 to 15.
    const LaidOutText laid = LayOutText(TestFont(16, 12), {U"Aq"}, {Align::Left});
    EXPECT_EQ(Picture(laid.ink), Picture(Dots({{0, 2, 7, 11}, {4, 4, 12, 15}})));
}

TEST(Layout, AnOddBlockHeightRoundsItsTopDown)
{
    // One line of 7 rows: the top at (16 - 7) div 2 = 4, the baseline at 4 + 6 = 10; 'q''s
    // fourth row (box row 9) is clipped by the box of 7, so rows 10 and only 10 show.
    const LaidOutText laid = LayOutText(TestFont(7, 6), {U"q"}, {Align::Left});
    EXPECT_EQ(Picture(laid.ink), Picture(Dots({{0, 0, 10, 10}})));
}

TEST(Layout, RefusesABlockTallerThanTheDisplayNamingItsHeight)
{
    try {
        LayOutText(TestFont(), {U"A", U"A", U"A"}, {});
        FAIL() << "three lines of 8 rows were drawn";
    } catch (const VfdError& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::Usage);
        EXPECT_STREQ(error.what(), "the text is 24 rows high (3 lines of 8), and the display has 16");
    }
    EXPECT_NO_THROW(LayOutText(TestFont(), {U"A", U"A"}, {}));
    EXPECT_THROW(LayOutText(TestFont(17, 12), {U"A"}, {}), VfdError);
}

TEST(Layout, RefusesACharacterTheFontHasNoGlyphFor)
{
    for (const auto& [line, named] :
         std::vector<std::pair<std::u32string, std::string>>{{U"AZ", "'Z' (U+005A)"},
                                                             {U"b\u4E2D", "'\xE4\xB8\xAD' (U+4E2D)"},
                                                             {U"\U0001F600", "'\xF0\x9F\x98\x80' (U+1F600)"}}) {
        try {
            LayOutText(TestFont(), {U"A", line}, {});
            ADD_FAILURE() << named << " was drawn";
        } catch (const VfdError& error) {
            EXPECT_EQ(error.Kind(), ErrorKind::Unsupported);
            EXPECT_EQ(std::string(error.what()), "the font Test has no glyph for " + named);
        }
    }
}

TEST(Layout, InkInTheLineBoxFollowsTheGlyphsRowsWithinTheBox)
{
    const FontFace font = TestFont();
    // With ascent 6, a glyph's first row is box row 6 - top: 'j' (top 2, 4 rows) fills box rows
    // 4 to 7; 'T' (top 9, 9 rows) would reach from -3 to 5 and 'q' (top 0, 4 rows) from 6 to 9,
    // and the box of 8 rows keeps 0 to 5 and 6 to 7 of them.
    const struct {
        char32_t code;
        int first, last, width;
    } kCases[] = {{U'j', 4, 7, 2}, {U'T', 0, 5, 1}, {U'q', 6, 7, 1}};
    for (const auto& c : kCases)
        for (int row = -4; row <= 10; ++row)
            for (int column = -1; column <= 2; ++column)
                EXPECT_EQ(InkInLineBox(font, *font.Find(c.code), column, row),
                          row >= c.first && row <= c.last && column >= 0 && column < c.width)
                    << char(c.code) << " " << column << "," << row;
}
