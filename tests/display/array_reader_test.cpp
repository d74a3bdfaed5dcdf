#include <gtest/gtest.h>

#include <string>

#include "display/array_reader.h"
#include "display/encoder.h"

namespace {

// Puts a comma after every item, the last included, so a caller can append a further item or close
// the list with a trailing comma.
std::string Numbers(int count, const std::string& item)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += item + ",";
    return text;
}

// Gives "no error" when the text is accepted, so a case that should have failed shows up as a
// plain mismatch of strings.
std::string ErrorOf(const std::string& text)
{
    try {
        ReadDisplayArray(text);
    } catch (const ArrayFormatError& error) {
        return error.what();
    }
    return "no error";
}

}  // namespace

TEST(ReadDisplayArray, ReadsWhatTheFormatterWrites)
{
    DisplayImage image{};
    // 37 is odd, so the first 256 bytes take each value from 0 to 255 once, beginning 11, 48, 85.
    // Every byte value therefore makes the trip through the formatter and back.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 37 + 11);
    EXPECT_EQ(ReadDisplayArray(FormatDisplayImage(image)), image);
}

TEST(ReadDisplayArray, AnyInitialiserOfBytes)
{
    DisplayImage expected{};
    expected[0] = 255;
    expected[1] = 8;
    expected[2] = 10;
    // The braces inside the comment must not open the list. Then come one hexadecimal, one octal
    // (010 is 8) and one suffixed number, with a line comment between; 3 + 277 makes the 280
    // bytes.
    const std::string text = "/* logo { not this } */ const unsigned char x[280] = { // first three\n"
                             "  0xff, 010, 10u,\n"
        + Numbers(277, "0") + "\n};\n";
    EXPECT_EQ(ReadDisplayArray(text), expected);
    EXPECT_EQ(ReadDisplayArray("{" + Numbers(279, "0") + "0}")[279], 0);  // no trailing comma
}

// Each form of number C and Arduino sketches write, as the first byte.
TEST(ReadDisplayArray, EachFormOfNumber)
{
    // The 0b form is bound by its value, so ten digits that make 3 are accepted. The B form
    // follows Arduino's constants, which have one to eight digits.
    const struct {
        const char* literal;
        int byte;
    } cases[] = {
        {"0xA0", 160},       {"0XfF", 255},    {"255", 255},        {"0377", 255},       {"0", 0},
        {"10u", 10},         {"0x10UL", 16},   {"0b10100000", 160}, {"0B11111111", 255}, {"0b1", 1},
        {"0b0000000011", 3}, {"0b101u", 5},    {"B10100000", 160},  {"B0", 0},           {"B1", 1},
        {"B11111111", 255},  {"B00000001", 1}, {"B101", 5},
    };
    // The literal, 278 zeros and a closing B1 make 280. B1 stands right before the brace, so that
    // form is also tried without a comma after it.
    for (const auto& c : cases)
        EXPECT_EQ(ReadDisplayArray(std::string("{") + c.literal + "," + Numbers(278, "0") + "B1}")[0], c.byte)
            << c.literal;
}

TEST(ReadDisplayArray, ErrorsNameTheLineAndWhatWasFound)
{
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"{\n" + Numbers(279, "0x0") + "\n};", "line 3: expected 280 bytes, found 279"},
        {"{" + Numbers(281, "1") + "}", "line 1: expected 280 bytes, found 281"},
        {"{\n0x0,\nzz,\n}", "line 3: expected a number, found 'zz,'"},
        {"{0x100}", "line 1: the value 0x100 does not fit in a byte"},
        {"{08}", "line 1: expected a number, found '08}'"},
        {"{1 2}", "line 1: expected ',' or '}', found '2}'"},
        {"no array here", "line 1: no '{' found: not a C array initialiser"},
        {"{1,2,\n", "line 2: expected '}', found the end of the text"},
        {"{1, /* open", "line 1: unterminated comment"},
        {"{-1}", "line 1: expected a number, found '-1}'"},
        {"{\n0b100000000}", "line 2: the value 0b100000000 does not fit in a byte"},
        {"{0b1012}", "line 1: expected a number, found '0b1012}'"},
        {"{0b}", "line 1: expected a number, found '0b}'"},
        {"{\n\nB000000001}", "line 3: the value B000000001 does not fit in a byte"},
        {"{B111111111}", "line 1: the value B111111111 does not fit in a byte"},
        {"{B102}", "line 1: expected a number, found 'B102}'"},
        {"{B}", "line 1: expected a number, found 'B}'"},
        {"{B1u}", "line 1: expected a number, found 'B1u}'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.text), c.error) << c.text.substr(0, 40);
}

namespace {

// An initialiser of 280 bytes counting up from `first`, as text.
std::string Counting(int first)
{
    std::string list = "{";
    // Values wrap after 255, so Counting(1) ends with (1 + 279) % 256 = 24. No comma follows the
    // last number, which leaves the caller free to place what comes next.
    for (int i = 0; i < 280; ++i)
        list += std::to_string((first + i) % 256) + (i < 279 ? "," : "");
    return list + "}";
}

DisplayImage CountingImage(int first)
{
    DisplayImage image{};
    // The same sequence as Counting writes. Lists with different first values below 256 differ in
    // every byte, so a frame that ends up in the wrong place cannot match.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>((first + int(i)) % 256);
    return image;
}

}  // namespace

// An array's name is the identifier before its brackets, whatever the
// brackets hold: a macro, a count, white space, or frames.
TEST(ReadDisplayArrays, NamesBeforeTheirBrackets)
{
    // The macros are not needed to read the text: the lists themselves show how many frames and
    // bytes there are. The numbers in the #define lines stand outside any braces and must be
    // ignored. The arrays also vary in spacing, in an unusual qualifier, and in comments and a
    // trailing comma among the frames.
    const std::string text = "#define LOGO_SIZE 280\n#define FRAMES 2\n"
                             "const unsigned char splash[LOGO_SIZE] = "
        + Counting(1) + ";\nrom unsigned char a[2][280]={" + Counting(2) + "," + Counting(3)
        + "};\nstatic const uint8_t anim [ FRAMES ] [ LOGO_SIZE ] = {\n/* frame 1 */ " + Counting(4)
        + ",\n/* frame 2 */ " + Counting(5) + ",\n};\nunsigned char x[280]=" + Counting(6) + ";\n";
    const std::vector<DisplayArray> arrays = ReadDisplayArrays(text);
    // Has to stop the test on a mismatch, because the loop below uses the same index for the four
    // expected entries.
    ASSERT_EQ(arrays.size(), 4u);
    const struct {
        const char* name;
        std::vector<int> firsts;  // of each frame
    } expected[] = {{"splash", {1}}, {"a", {2, 3}}, {"anim", {4, 5}}, {"x", {6}}};
    for (std::size_t i = 0; i < arrays.size(); ++i) {
        EXPECT_EQ(arrays[i].name, expected[i].name);
        ASSERT_EQ(arrays[i].frames.size(), expected[i].firsts.size()) << expected[i].name;
        for (std::size_t f = 0; f < arrays[i].frames.size(); ++f)
            EXPECT_EQ(arrays[i].frames[f], CountingImage(expected[i].firsts[f])) << expected[i].name << " frame " << f;
    }
}

// Words after the brackets, as AVR code puts PROGMEM, are not the name.
TEST(ReadDisplayArrays, NameBeforeAnAttributeAfterTheBrackets)
{
    // Searching back from the equals sign would find PROGMEM; the name has to be taken from in
    // front of the bracket.
    const std::vector<DisplayArray> arrays
        = ReadDisplayArrays("const uint8_t logo[280] PROGMEM = " + Counting(7) + ";");
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays[0].name, "logo");
    EXPECT_EQ(arrays[0].frames, std::vector<DisplayImage>{CountingImage(7)});
}

// Other arrays of a header (the delays of frames, a table of the firmware's own) are passed over; a text of no
// display names the first list's fault.
TEST(ReadDisplayArrays, PassesOverListsThatAreNoDisplay)
{
    // Only the last of the 280 bytes is 1, so checking byte 279 of the second frame shows that it
    // was read to its end.
    const std::string frame = "{" + Numbers(279, "0") + "0x1}";
    // The delays come first and 2000 does not fit in a byte, yet that is no error once the text
    // also holds a display. The short table after the display is passed over as well.
    const std::string text = "#define LOGO_FRAMES 2\nconst uint32_t logo_delays_ms[LOGO_FRAMES] = {100, 2000};\n"
                             "const uint8_t logo[LOGO_FRAMES][280] = {"
        + frame + ",\n" + frame + "};\nconst int table[3] = {1, 2, 3};\n";
    const std::vector<DisplayArray> arrays = ReadDisplayArrays(text);
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays[0].name, "logo");
    ASSERT_EQ(arrays[0].frames.size(), 2u);
    EXPECT_EQ(arrays[0].frames[1][279], 1);

    const struct {
        std::string text;
        const char* error;
    } faults[] = {
        {"a[2]={1,\n2};\nb[1]={3};", "line 2: expected 280 bytes, found 2"},
        {"ms[2]={1000,\n2};", "line 1: the value 1000 does not fit in a byte"},
        {"ms[2]={1000, x};", "line 1: the value 1000 does not fit in a byte"},
        {"a[2]={1,2};\nb[]={1 2}", "line 2: expected ',' or '}', found '2}'"},
    };
    for (const auto& c : faults) {
        // Set before each call, so a text that is wrongly accepted fails the comparison instead of
        // passing unnoticed.
        std::string error = "no error";
        try {
            ReadDisplayArrays(c.text);
        } catch (const ArrayFormatError& fault) {
            error = fault.what();
        }
        EXPECT_EQ(error, c.error) << c.text;
    }
}

namespace {

std::string Array(const std::string& name, int first)
{
    return "const uint8_t " + name + "[280] = {" + std::to_string(first) + "," + Numbers(278, "0") + "0};\n";
}

// The arrays read, as "name:first byte of each frame", or the fault.
std::string ArraysIn(const std::string& text)
{
    try {
        std::string read;
        for (const DisplayArray& array : ReadDisplayArrays(text)) {
            read += (read.empty() ? "" : " ") + array.name + ":";
            for (std::size_t f = 0; f < array.frames.size(); ++f)
                read += (f > 0 ? "," : "") + std::to_string(array.frames[f][0]);
        }
        return read;
    } catch (const ArrayFormatError& fault) {
        return fault.what();
    }
}

}  // namespace

// What `#if 0` holds is no array of the program, up to its #else (read) or #endif, nested groups, comments and
// quotes within it passed whole; other conditions are not known here, so each of their parts is read, as before.
TEST(ReadDisplayArrays, LeavesOutWhatIfZeroHolds)
{
    const std::string frame = Numbers(278, "0") + "0}";  // after a first byte
    const struct {
        std::string text;
        const char* read;
    } cases[] = {
        {"#if 0\n" + Array("old", 1) + "#endif\n" + Array("logo", 2), "logo:2"},
        {"#if 0\n" + Array("old", 1) + "#else\n" + Array("logo", 2) + "#endif\n", "logo:2"},
        {"  #  if 0 // the old one\n" + Array("old", 1) + "\t#else /* new */\n" + Array("logo", 2) + "#endif\n",
         "logo:2"},
        {"#if 0\n#ifdef X\n" + Array("a", 1) + "#else\n" + Array("b", 2) + "#endif\n" + Array("c", 3) + "#endif\n"
             + Array("logo", 4),
         "logo:4"},
        {"#if 0\n" + Array("a", 1) + "#elif 0\n" + Array("b", 2) + "#elif defined(__AVR__)\n" + Array("c", 3)
             + "#else\n" + Array("d", 4) + "#endif\n" + Array("logo", 5),
         "c:3 logo:5"},
        {"#if 0\n/*\n#endif\n*/\n" + Array("a", 1) + "#endif\n" + Array("logo", 2), "logo:2"},
        {"#if 0\nconst char* s = \"/*\";\nchar c = '\"';\n" + Array("a", 1) + "#endif\n" + Array("logo", 2), "logo:2"},
        {"const uint8_t logo[2][280] = {{7," + frame + ",\n#if 0\n{9," + frame + ",\n#endif\n{8," + frame + "};",
         "logo:7,8"},
        {"#ifdef __AVR__\n" + Array("a", 1) + "#else\n" + Array("b", 2) + "#endif\n", "a:1 b:2"},
        {"#if 1\n" + Array("a", 1) + "#endif\n#if 01\n" + Array("b", 2) + "#endif\n", "a:1 b:2"},
        {"#if \\\n 0\n" + Array("a", 1) + "#endif\nconst uint8_t logo[280] = {1};",
         "line 5: expected 280 bytes, found 1"},
        {"x\n#if 0\n" + Array("a", 1), "line 2: #if without its #endif"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ArraysIn(c.text), c.read) << c.text.substr(0, 60);
}

// A font table's header and source: its arrays are glyphs, even a bitmap of 280 bytes, and its
// drawing functions are code; a display beside them is read, and a text of a table alone names it.
TEST(ReadDisplayArrays, PassesOverAFontTableByItsNames)
{
    const std::string table = "#define SMALL_GLYPHS 2\n"
                              "static const uint8_t small_advances[SMALL_GLYPHS] SMALL_ATTR={3,4};\n"
                              "static const uint16_t small_codes[SMALL_GLYPHS] SMALL_ATTR={65,66};\n"
                              "static const uint8_t small_bitmaps[280] SMALL_ATTR={"
        + Numbers(279, "1")
        + "1};\n"
          "#define SMALL_READ8(table, i) ((table)[i])\n"
          "static inline int small_width(const char *text) SMALL_REENTRANT\n"
          "{\n    int x = 0; /* } */\n    while (*text != '\\0' && *text != '}') {\n"
          "        x += SMALL_READ8(small_advances, 0);\n        ++text;\n    }\n"
          "    return x + (\"{\"[0] == '{');\n}\n";
    EXPECT_EQ(ArraysIn(table + Array("logo", 7)), "logo:7");
    EXPECT_EQ(ArraysIn(Array("logo", 7) + table + Array("splash", 9)), "logo:7 splash:9");
    EXPECT_EQ(ArraysIn(table), "line 2: a font table, which holds glyphs and no display");
    // Its source defines the arrays by the count its header defines; the header declares them.
    EXPECT_EQ(ArraysIn("#include \"small.h\"\nconst uint8_t small_bitmaps[280]={" + Numbers(279, "0")
                       + "0};\n"
                         "const uint8_t small_advances[SMALL_GLYPHS]={3,4};\n"),
              "line 2: a font table, which holds glyphs and no display");
    EXPECT_EQ(ArraysIn("extern const uint8_t small_advances[SMALL_GLYPHS] SMALL_ATTR;\n"
                       "static inline int small_width(const char *text) { return text[0]; }\n"),
              "line 1: a font table, which holds glyphs and no display");
    // An array of those names in a text that names no table is a display as before.
    EXPECT_EQ(ArraysIn(Array("logo_bitmaps", 5)), "logo_bitmaps:5");
}
