/*
 * Follows a window capture from coloured pixels to the 280 display bytes, and from those bytes to
 * C source text and to text previews. Captures are made by calling a colour function for each
 * pixel, then encoded and compared with images whose two bands of 140 bytes are filled in by hand.
 * Packing is checked on its own first, since the later preview tests feed packed dots to the
 * drawing code. Indexing differs by layer: dots are counted from 0, pixels from 1, and the
 * functions that read an image back take rows from 1 but columns from 0.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "display/dot_packing.h"
#include "display/encoder.h"
#include "display/preview.h"

namespace {

struct Rgb {
    std::uint8_t red, green, blue;
};

// A capture of the window's size, every pixel coloured by colourAt(column, row).
PixelArray Capture(const std::function<Rgb(int column, int row)>& colourAt)
{
    // The subscripts are the byte within a pixel, the column and the row, all starting at 1. Blue
    // is the first byte, so swapping the order below would make the encoder tests read red as
    // blue.
    PixelArray pixels(4, 461, 62);
    for (int y = 1; y <= 61; ++y)
        for (int x = 1; x <= 461; ++x) {
            const Rgb c = colourAt(x, y);
            pixels(1, x, y) = c.blue;
            pixels(2, x, y) = c.green;
            pixels(3, x, y) = c.red;
        }
    return pixels;
}

PixelArray LitWhere(const std::function<bool(int column, int row)>& lit)
{
    // Pure blue at 255 lies above the default threshold of 128 and black lies below it, so the
    // predicate alone decides each dot.
    return Capture([&](int x, int y) { return lit(x, y) ? Rgb{0, 0, 255} : Rgb{0, 0, 0}; });
}

DisplayImage Bytes(std::uint8_t upper, std::uint8_t lower)
{
    DisplayImage image{};
    // The first 140 bytes are rows 1 to 8, one byte a column, and the remaining 140 are rows 9 to
    // 16.
    std::fill(image.begin(), image.begin() + 140, upper);
    std::fill(image.begin() + 140, image.end(), lower);
    return image;
}

std::vector<std::string> Lines(const std::string& text)
{
    // Starting with one empty line means text that ends in a line feed yields an empty last
    // element: "a\nb\n" gives "a", "b" and "". Callers count on that extra element.
    std::vector<std::string> lines(1);
    for (const char c : text) {
        if (c == '\n')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

}  // namespace

// One dot at a time: which byte and bit it sets, worked out by hand from
// the layout (upper band, then lower band; bit 7 the band's top row).
TEST(PackDots, EachDotsByteAndBit)
{
    // For row 12, column 5: row 12 is in the lower band, so the byte is 140 + 5 = 145; it is the
    // band's row 4, so the bit is 7 - 4 = 3, which is 0x08.
    const struct {
        int row, column;  // 0-based
        std::size_t byte;
        std::uint8_t value;
    } cases[] = {
        {0, 0, 0, 0x80},      {7, 0, 0, 0x01},   {0, 139, 139, 0x80}, {8, 0, 140, 0x80},
        {15, 139, 279, 0x01}, {3, 70, 70, 0x10}, {12, 5, 145, 0x08},
    };
    for (const auto& c : cases) {
        DisplayDots dots{};
        dots[std::size_t(c.row * 140 + c.column)] = true;
        DisplayImage expected{};
        expected[c.byte] = c.value;
        EXPECT_EQ(PackDots(dots), expected) << c.row << "," << c.column;
        // Reads all 2240 dots back, so a dot that also shows up elsewhere is caught. DotIsLit
        // counts rows from 1, hence the + 1, and the assertion stops at the first wrong dot
        // instead of reporting thousands.
        for (int row = 1; row <= 16; ++row)
            for (int column = 0; column < 140; ++column)
                ASSERT_EQ(DotIsLit(expected, row, column), row == c.row + 1 && column == c.column)
                    << c.row << "," << c.column << " read at " << row << "," << column;
    }
    DisplayDots all;
    all.fill(true);
    EXPECT_EQ(PackDots(all), Bytes(0xFF, 0xFF));
    EXPECT_EQ(PackDots(DisplayDots{}), Bytes(0, 0));
}

TEST(EncodeDisplayImage, BandsBitsAndTheLitTest)
{
    const struct {
        const char* name;
        PixelArray pixels;
        DisplayImage expected;
    } cases[] = {
        {"blue 128 is dark", Capture([](int x, int y) {
             // A single pixel sits exactly on the default threshold, which must not light it.
             return Rgb{0, 0, std::uint8_t(x == 1 && y == 1 ? 128 : 0)};
         }),
         Bytes(0, 0)},
        {"only the blue byte counts", Capture([](int, int) {
             // Red and green at full strength with no blue: an encoder that used brightness would
             // light these.
             return Rgb{255, 255, 0};
         }),
         Bytes(0, 0)},
        {"pure blue is lit", Capture([](int, int) {
             return Rgb{0, 0, 255};
         }),
         Bytes(0xFF, 0xFF)},
        {"row 1", LitWhere([](int, int y) { return y == 1; }), Bytes(0x80, 0)},
        {"row 8", LitWhere([](int, int y) { return y == 8; }), Bytes(0x01, 0)},
        {"row 9", LitWhere([](int, int y) { return y == 9; }), Bytes(0, 0x80)},
        {"row 16", LitWhere([](int, int y) { return y == 16; }), Bytes(0, 0x01)},
        {"outside the 140 x 16 corner", LitWhere([](int x, int y) { return x > 140 || y > 16; }), Bytes(0, 0)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EncodeDisplayImage(c.pixels), c.expected) << c.name;

    // The first and last dots of the image: column 1, row 1 is bit 7 of byte 0, and column 140,
    // row 16 is bit 0 of byte 279.
    DisplayImage corner{};
    corner[0] = 0x80;
    corner[279] = 0x01;
    EXPECT_EQ(EncodeDisplayImage(LitWhere([](int x, int y) { return (x == 1 && y == 1) || (x == 140 && y == 16); })),
              corner);
    // One pixel at 129 among neighbours at 128 shows the lit test is strictly greater than the
    // threshold.
    DisplayImage edge{};
    edge[0] = 0x80;
    EXPECT_EQ(EncodeDisplayImage(Capture([](int x, int y) {
                  return Rgb{0, 0, std::uint8_t(x == 1 && y == 1 ? 129 : 128)};
              })),
              edge);
}

TEST(EncodeDisplayImage, ThresholdAndInvert)
{
    // The same blue value of 100 against three thresholds: 100 > 99 lights it, 100 > 100 does not,
    // and 100 > 128 fails but the inversion then turns the dark result into a lit one.
    const PixelArray grey = Capture([](int, int) { return Rgb{0, 0, 100}; });
    EXPECT_EQ(EncodeDisplayImage(grey, {.threshold = 99}), Bytes(0xFF, 0xFF));
    EXPECT_EQ(EncodeDisplayImage(grey, {.threshold = 100}), Bytes(0, 0));
    EXPECT_EQ(EncodeDisplayImage(grey, {.threshold = 128, .invert = true}), Bytes(0xFF, 0xFF));
}

TEST(EncodeDisplayImage, TooSmallCaptureIsASubscriptError)
{
    // One column short, then one row short, then exactly the 140 x 16 corner, which is all the
    // encoder needs.
    EXPECT_THROW(EncodeDisplayImage(PixelArray(4, 139, 62)), SubscriptError);
    EXPECT_THROW(EncodeDisplayImage(PixelArray(4, 461, 15)), SubscriptError);
    EXPECT_NO_THROW(EncodeDisplayImage(PixelArray(4, 140, 16)));
}

TEST(FormatDisplayImage, TextCases)
{
    // 35 lines of eight values make the 280 bytes. The comma follows the last value too, and no
    // line feed follows the closing brace.
    std::string allDark = "rom unsigned char logo[]={";
    for (int line = 0; line < 35; ++line)
        allDark += "0x0,0x0,0x0,0x0,0x0,0x0,0x0,0x0,\n";
    allDark += "};";

    DisplayImage digits{};
    digits[0] = 10;
    digits[1] = 15;
    digits[2] = 16;
    digits[3] = 128;
    digits[4] = 255;
    digits[5] = 9;

    const struct {
        const char* name;
        DisplayImage image;
        // All dark is 26 characters of declaration, 280 values of 4 characters, 35 line feeds and
        // the 2 closing characters: 1183. A byte of 16 or more takes a second hex digit, so all
        // lit adds 280 to reach 1463, and the digits case adds 3 for 16, 128 and 255.
        std::size_t length;
        const char* startsWith;
    } cases[] = {
        {"all dark", Bytes(0, 0), 1183, "rom unsigned char logo[]={0x0,0x0,"},
        {"all lit", Bytes(0xFF, 0xFF), 1463, "rom unsigned char logo[]={0xFF,0xFF,"},
        {"digits", digits, 1183 + 3, "rom unsigned char logo[]={0xA,0xF,0x10,0x80,0xFF,0x9,0x0,0x0,\n0x0,"},
    };
    for (const auto& c : cases) {
        const std::string text = FormatDisplayImage(c.image);
        EXPECT_EQ(text.size(), c.length) << c.name;
        // Searching backwards from position 0 can match only there, which makes this a test of the
        // prefix.
        EXPECT_EQ(text.rfind(c.startsWith, 0), 0u) << c.name << ": " << text.substr(0, 80);
        const std::vector<std::string> lines = Lines(text);
        // 35 lines of values and the closing line; the declaration shares the first line with its
        // eight values.
        ASSERT_EQ(lines.size(), 36u) << c.name;
        EXPECT_EQ(lines.back(), "};") << c.name;
        EXPECT_EQ(text.find('\r'), std::string::npos) << c.name;
        for (std::size_t i = 1; i + 1 < lines.size(); ++i)
            EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 8) << c.name << " line " << i + 1;
    }
    EXPECT_EQ(FormatDisplayImage(Bytes(0, 0)), allDark);
    EXPECT_EQ(Lines(FormatDisplayImage(Bytes(0x11, 0x22)))[17], "0x11,0x11,0x11,0x11,0x22,0x22,0x22,0x22,");
    EXPECT_EQ(FormatDisplayImage(Bytes(0, 0), "splash").rfind("rom unsigned char splash[]={0x0,", 0), 0u);
    EXPECT_EQ(CountText(280), "280 bytes");
}

TEST(Preview, DotColoursFollowTheBlueByte)
{
    const struct {
        Rgb pixel;
        std::uint32_t colour;
    } cases[] = {
        {{0, 0, 128}, kDarkDotColour},   {{0, 0, 129}, kLitDotColour},     {{0, 0, 0}, kDarkDotColour},
        {{0, 0, 255}, kLitDotColour},    {{255, 0, 0}, kDarkDotColour},    {{0, 255, 0}, kDarkDotColour},
        {{255, 255, 0}, kDarkDotColour}, {{255, 255, 255}, kLitDotColour},
    };
    for (const auto& c : cases) {
        // The whole capture has one colour, so the first dot and the last one, checked below, must
        // agree.
        const DisplayImage image = EncodeDisplayImage(Capture([&](int, int) { return c.pixel; }));
        EXPECT_EQ(PreviewDotColour(image, 1, 0), c.colour)
            << int(c.pixel.red) << "," << int(c.pixel.green) << "," << int(c.pixel.blue);
        EXPECT_EQ(PreviewDotColour(image, 16, 139), c.colour);
    }
    // The cases compare against the named constants, so they would still pass if a constant
    // changed; this pins the number itself.
    EXPECT_EQ(kLitDotColour, 0x00FF0000u);
}

TEST(Preview, TextRowsComeFromTheBytes)
{
    DisplayImage image{};
    image[0] = 0x80;  // row 1, column 0
    image[139] = 0x01;  // row 8, column 139
    image[140 + 5] = 0x81;  // rows 9 and 16, column 5
    const std::vector<std::string> rows = Lines(PreviewText(image));
    ASSERT_EQ(rows.size(), 17u);  // 16 rows, each ending in a line feed
    EXPECT_EQ(rows[16], "");
    for (int r = 0; r < 16; ++r)
        EXPECT_EQ(rows[std::size_t(r)].size(), 140u);
    EXPECT_EQ(rows[0][0], '#');
    EXPECT_EQ(rows[7][139], '#');
    EXPECT_EQ(rows[8][5], '#');
    EXPECT_EQ(rows[15][5], '#');
    // Counting over the joined rows rules out stray dots: 0x80 and 0x01 give one each and 0x81
    // gives two.
    std::string all;
    for (const auto& row : rows)
        all += row;
    EXPECT_EQ(std::count(all.begin(), all.end(), '#'), 4);
}

namespace {

// The code points of UTF-8 text, by lines; a malformed byte comes out as 0xFFFFFFFF.
std::vector<std::u32string> CodeLines(const std::string& text)
{
    std::vector<std::u32string> lines(1);
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // The lead byte tells the length. Sequences of up to three bytes are enough for the block
        // and braille characters; a continuation byte or a four-byte lead gets 0 and is treated as
        // malformed.
        const std::size_t length = byte < 0x80 ? 1 : (byte & 0xE0) == 0xC0 ? 2 : (byte & 0xF0) == 0xE0 ? 3 : 0;
        // A sequence running past the end is rejected here, before its continuation bytes are
        // read. Skipping a single byte lets decoding resume at the next one.
        if (length == 0 || at + length > text.size()) {
            lines.back() += char32_t(0xFFFFFFFF);
            ++at;
            continue;
        }
        // The mask strips the length marker from the lead byte, then each later byte adds six
        // bits: E2 96 88 becomes 0x2, then 0x96, then 0x2588, the full block.
        char32_t code = length == 1 ? byte : byte & (length == 2 ? 0x1F : 0x0F);
        for (std::size_t i = 1; i < length; ++i)
            code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
        at += length;
        if (code == U'\n')
            lines.emplace_back();
        else
            lines.back() += code;
    }
    return lines;
}

}  // namespace

// Two rows a character: each of the four pairs of dots, in every place, gives its half block.
TEST(Preview, BlocksDrawTwoRowsACharacter)
{
    // Lit above, lit below: none, the upper half, the lower half, both.
    const char32_t glyphs[4] = {U' ', U'\u2580', U'\u2584', U'\u2588'};
    DisplayDots dots{};
    const auto pair = [](int line, int column) { return (line * 3 + column) % 4; };
    for (int line = 0; line < 8; ++line)
        for (int column = 0; column < 140; ++column) {
            dots[std::size_t((2 * line) * 140 + column)] = (pair(line, column) & 1) != 0;
            dots[std::size_t((2 * line + 1) * 140 + column)] = (pair(line, column) & 2) != 0;
        }
    const std::vector<std::u32string> lines = CodeLines(PreviewText(PackDots(dots), PreviewStyle::Blocks));
    ASSERT_EQ(lines.size(), 9u);  // 8 lines, each ending in a line feed
    EXPECT_EQ(lines[8], U"");
    for (int line = 0; line < 8; ++line) {
        ASSERT_EQ(lines[std::size_t(line)].size(), 140u) << line;
        for (int column = 0; column < 140; ++column)
            EXPECT_EQ(lines[std::size_t(line)][std::size_t(column)], glyphs[pair(line, column)])
                << "line " << line << ", column " << column;
    }
}

// A braille cell of 2 x 4 dots a character: each of the 256 cells, and some twice, where U+2800 plus
// the bits of its dots says, dot n being bit n - 1.
TEST(Preview, BrailleDrawsTwoByFourDotsACharacter)
{
    // The numbers of a cell's dots, by row and then column: 1 2 3 down the left, 4 5 6 down the
    // right, then 7 and 8 under them, as Unicode numbers them.
    const int dotNumbers[4][2] = {{1, 4}, {2, 5}, {3, 6}, {7, 8}};
    // 73 is odd and so shares no factor with 256, which means any 256 cells in a row get different
    // values. The 280 cells therefore cover all of them and repeat 24.
    const auto cellBits = [](int line, int cell) { return (line * 70 + cell) * 73 % 256; };
    DisplayDots dots{};
    std::vector<bool> seen(256);
    for (int line = 0; line < 4; ++line)
        for (int cell = 0; cell < 70; ++cell) {
            const int bits = cellBits(line, cell);
            seen[std::size_t(bits)] = true;
            // Cell 1 of the first line has the value 73, bits 0, 3 and 6, so dots 1, 4 and 7 are
            // lit: both in the top row and the left one in the bottom row. It must come out as
            // U+2849.
            for (int down = 0; down < 4; ++down)
                for (int across = 0; across < 2; ++across)
                    dots[std::size_t((4 * line + down) * 140 + 2 * cell + across)]
                        = (bits >> (dotNumbers[down][across] - 1) & 1) != 0;
        }
    // Checks the test's own data, so that a changed formula cannot quietly leave cells untried.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256) << "not every cell is drawn";
    const std::vector<std::u32string> lines = CodeLines(PreviewText(PackDots(dots), PreviewStyle::Braille));
    // Sixteen rows at four a line make 4 lines, and the final line feed adds the empty fifth.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[4], U"");
    for (int line = 0; line < 4; ++line) {
        ASSERT_EQ(lines[std::size_t(line)].size(), 70u) << line;
        for (int cell = 0; cell < 70; ++cell)
            EXPECT_EQ(lines[std::size_t(line)][std::size_t(cell)], char32_t(0x2800 + cellBits(line, cell)))
                << "line " << line << ", cell " << cell;
    }
}
