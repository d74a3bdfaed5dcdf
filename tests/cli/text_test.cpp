#include <gtest/gtest.h>

#include <QString>
#include <string>
#include <vector>

#include "bdf_font.h"
#include "command_runner.h"
#include "test_pictures.h"

// --text through the command line with a BDF font written here, whose dots are known: the
// layout's rules end to end, every picture option on the text's picture, and the refusals.

namespace {

// Lines of 8 rows, 6 above the baseline: 'A' a 3 x 5 block on the baseline (advance 4), 'b' one
// column of 3 rows 1 right of the pen (advance 3), 'j' 2 x 4 from 1 left of the pen, hanging 2
// rows below the baseline (advance 2), ' ' nothing (advance 2).
BdfFont Probe()
{
    BdfFont font;
    font.ascent = 6;
    font.descent = 2;
    const std::vector<std::string> block(5, "###");
    font.glyphs = {{' ', 2, 0, 0, {}},
                   {'A', 4, 0, 0, block},
                   {'b', 3, 1, 0, {"#", "#", "#"}},
                   {'j', 2, -1, -2, {"##", "##", "##", "##"}}};
    return font;
}

struct Rect {
    int left, right, top, bottom;
};

using Dots = std::vector<std::string>;  // 16 rows of 140, '#' lit

Dots DotsOf(const std::vector<Rect>& rects)
{
    Dots dots(16, std::string(140, '.'));
    for (const Rect& rect : rects)
        for (int row = rect.top; row <= rect.bottom; ++row)
            for (int column = rect.left; column <= rect.right; ++column)
                if (column >= 0 && column < 140 && row >= 0 && row < 16)
                    dots[std::size_t(row)][std::size_t(column)] = '#';
    return dots;
}

std::string Preview(const Dots& dots)
{
    std::string text;
    for (const std::string& row : dots)
        text += row + "\n";
    return text;
}

// The display's bytes of dots: the upper band's columns, then the lower's, bit 7 the top row.
std::string Bytes(const Dots& dots)
{
    std::string bytes;
    for (int band = 0; band < 2; ++band)
        for (int column = 0; column < 140; ++column) {
            int byte = 0;
            for (int i = 0; i < 8; ++i)
                byte |= dots[std::size_t(band * 8 + i)][std::size_t(column)] == '#' ? 0x80 >> i : 0;
            bytes += static_cast<char>(byte);
        }
    return bytes;
}

class TextCommand : public testing::Test {
protected:
    void SetUp() override
    {
        font_ = files_.Write(QByteArray::fromStdString(Probe().Text()), "probe.bdf").toStdString();
    }
    Outcome Run(std::vector<std::string> args)
    {
        args.insert(args.end(), {"--font", font_});
        return Command(args);
    }
    TestFiles files_;
    std::string font_;
};

}  // namespace

// One line: the box's top at (16 - 8) div 2 = 4, the baseline at 10, 'A' on rows 5 to 9. Two
// lines: the block's top at 0, baselines at 6 and 14.
TEST_F(TextCommand, LaysOutTheLinesByTheRules)
{
    const struct {
        const char* name;
        std::string text;
        std::vector<std::string> options;
        std::vector<Rect> dots;
    } kCases[] = {
        {"center by default", "A", {}, {{68, 70, 5, 9}}},
        {"left", "A", {"--align", "left"}, {{0, 2, 5, 9}}},
        {"right", "A", {"--align", "right"}, {{136, 138, 5, 9}}},
        {"odd width, bearing right", "b", {}, {{69, 69, 7, 9}}},
        {"bearing left, descender", "Aj", {"--align", "left"}, {{0, 2, 5, 9}, {3, 4, 8, 11}}},
        {"two lines by \\n", "A\\nbA", {"--align", "left"}, {{0, 2, 1, 5}, {1, 1, 11, 13}, {3, 5, 9, 13}}},
        {"two lines by a line feed, each aligned",
         "A\nA A",
         {"--align", "right"},
         {{136, 138, 1, 5}, {130, 132, 9, 13}, {136, 138, 9, 13}}},
        {"a bearing left cut at the edge", "j", {"--align", "left"}, {{0, 0, 8, 11}}},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args{"--text", c.text, "--preview"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome run = Run(args);
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_EQ(run.err, "") << c.name;
        EXPECT_EQ(run.out, Preview(DotsOf(c.dots))) << c.name;
    }
}

// The text's picture is opaque white on black, so with no option its bytes are the ink's, and
// every option takes it as it takes a picture.
TEST_F(TextCommand, IsAPictureToEveryOption)
{
    const Dots ab = DotsOf({{66, 68, 5, 9}, {71, 71, 7, 9}});  // "Ab", centred: w = 7, pen 66
    Dots inverted = ab, turned(16, std::string(140, '.'));
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 140; ++column) {
            inverted[std::size_t(row)][std::size_t(column)]
                = ab[std::size_t(row)][std::size_t(column)] == '#' ? '.' : '#';
            turned[std::size_t(15 - row)][std::size_t(139 - column)] = ab[std::size_t(row)][std::size_t(column)];
        }
    const struct {
        std::vector<std::string> options;
        std::string bytes;
    } kCases[] = {
        {{}, Bytes(ab)},
        {{"--background", "red"}, Bytes(ab)},
        {{"--invert"}, Bytes(inverted)},
        {{"--rotate", "180"}, Bytes(turned)},
        {{"--channel", "luma", "--dither", "floyd-steinberg"}, Bytes(ab)},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args{"--text", "Ab", "--format", "bin"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Outcome run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(run.out == c.bytes) << testing::PrintToString(c.options);
    }
    // A header of the text, which --check then finds true, and false for another text.
    const std::string header = files_.Path("ready.h").toStdString();
    Outcome run = Run({"--text", "Ab", "--header", "--target", "avr", "-o", header});
    ASSERT_EQ(run.status, 0) << run.err;
    const QByteArray written = ReadFile(QString::fromStdString(header));
    EXPECT_TRUE(written.startsWith("/* Made by vfdconv ")) << written.left(200).toStdString();
    EXPECT_TRUE(written.contains("--text Ab")) << written.left(200).toStdString();
    EXPECT_EQ(Run({"--check", header, "--text", "Ab"}).status, 0);
    run = Run({"--check", header, "--text", "bA"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("dots differ from the text"), std::string::npos) << run.err;
}

TEST_F(TextCommand, ALineWiderThanTheDisplayIsCutWithANote)
{
    // 36 'A' and a 'b': 147 columns; (140 - 147) div 2 = -4, so the first 'A' is off the display.
    const std::string text = std::string(36, 'A') + "b";
    std::vector<Rect> dots;
    for (int left = 0; left < 140; left += 4)
        dots.push_back({left, left + 2, 5, 9});
    Outcome run = Run({"--text", text, "--preview"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, Preview(DotsOf(dots)));
    EXPECT_EQ(run.err, "vfdconv: \"" + text + "\": 147 columns, 140 fit (see --scroll)\n");
    run = Run({"--text", text, "--preview", "--quiet"});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, Preview(DotsOf(dots)));
}

TEST_F(TextCommand, RefusesWhatItCannotDraw)
{
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } kCases[] = {
        {{"--text", "AZ"}, 1, "the font Probe has no glyph for 'Z' (U+005A)"},
        {{"--text", "A\xFF"}, 2, "--text is not UTF-8: byte 2 (0xFF) begins no character"},
        {{"--text", "A\tb"}, 2, "--text holds the control character U+0009, which draws nothing"},
        {{"--text", "a\\tb"}, 2, "--text: a backslash before 't' (U+0074) is no escape"},
        {{"--text", std::string(5000, 'A')}, 2, "--text holds 5000 bytes, and at most 4096 are drawn"},
        {{"--text", "A", "logo.png"}, 2, "--text draws the picture: it takes no picture file"},
        {{"--text", "A", "--frames"}, 2, "--text draws one picture: it takes no --frames"},
        {{"--text", "A", "--font-table"}, 2, "--text and --font-table go separately"},
        {{"--align", "left", "--font-table"}, 2, "--align lays out --text: it needs --text"},
        {{"--text", "A", "--align", "middle"}, 2, "--align takes left, center or right, not 'middle'"},
        {{"--text", "A", "--watch", "-o", "x.h"}, 2, "--watch converts pictures again when they change"},
    };
    for (const auto& c : kCases) {
        const Outcome run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.err << "\n" << run.err;
        EXPECT_EQ(run.err.rfind("vfdconv: " + c.err, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // Three lines of 8 rows are taller than the display, and nothing is written.
    const std::string out = files_.Path("tall.h").toStdString();
    const Outcome tall = Run({"--text", "A\\nA\\nA", "--header", "-o", out});
    EXPECT_EQ(tall.status, 2) << tall.err;
    EXPECT_NE(tall.err.find("24"), std::string::npos) << tall.err;
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
}

// "(see --scroll)": a text scrolls at its whole width, between the strip's dark columns. "Ab" is
// 7 columns wide ('b' at 4 + 1), so the strip is 140 + 7 + 140 and --step 70 gives ceil((7 + 140) / 70) = 3
// frames: dark, the text from column 70, the text from column 0.
TEST_F(TextCommand, ScrollsAtItsWholeWidth)
{
    const Outcome run = Run({"--text", "Ab", "--scroll", "--step", "70", "--format", "bin"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string frames = Bytes(DotsOf({})) + Bytes(DotsOf({{70, 72, 5, 9}, {75, 75, 7, 9}}))
        + Bytes(DotsOf({{0, 2, 5, 9}, {5, 5, 7, 9}}));
    EXPECT_TRUE(run.out == frames) << run.out.size() << " bytes";
    // A line wider than the display scrolls whole, with no note: 36 'A' and a 'b' are 147 columns.
    const std::string wide = std::string(36, 'A') + "b";
    const Outcome scrolled = Run({"--text", wide, "--scroll", "--step", "147", "--format", "bin"});
    ASSERT_EQ(scrolled.status, 0) << scrolled.err;
    EXPECT_EQ(scrolled.err, "");
    // Frame 1 shows the strip from column 147, the text from its column 7: 'A' k at 4 k - 7 for
    // k from 2 to 35, and 'b' at 145 - 7.
    std::vector<Rect> shown;
    for (int k = 2; k <= 35; ++k)
        shown.push_back({4 * k - 7, 4 * k - 5, 5, 9});
    shown.push_back({138, 138, 7, 9});
    ASSERT_EQ(scrolled.out.size(), 2u * 280u);
    EXPECT_TRUE(scrolled.out.substr(280) == Bytes(DotsOf(shown)));
}
