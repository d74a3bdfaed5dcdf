/*
 * Builds XPM files as strings, reads them with ReadXpm from memory into a PictureCollector, and
 * checks the result in several ways. Xpm and Pattern make the text; Read returns the picture,
 * Refusal turns a PictureFault into its message, and DifferenceFromQt compares with QImage pixel
 * by pixel. The remaining tests use pixels worked out by hand, views smaller than the picture,
 * files cut at each length, and a table of faulty files with the exact message expected for each.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "case_names.h"
#include "counting_source.h"
#include "input/picture_fault.h"
#include "input/x11_colours.h"
#include "input/xpm_reader.h"

// The XPM reader against Qt's decode of the same bytes, which read every
// XPM before it; against pixels worked out by hand; and on files cut short,
// damaged, or followed by more than the XPM.

namespace {

using Bytes = std::string;

// An XPM of these strings, each on its line, with `between` after each.
Bytes Xpm(const std::vector<Bytes>& strings, const Bytes& between = "")
{
    // The strings go in unescaped, so they must hold no quote or backslash. `between` comes after
    // the comma and also after the last string, which has no comma, so it can put comments or
    // padding right up to the closing brace.
    Bytes text = "/* XPM */\nstatic char *picture[] = {\n";
    for (std::size_t i = 0; i < strings.size(); ++i)
        text += "\"" + strings[i] + "\"" + (i + 1 < strings.size() ? "," : "") + between + "\n";
    return text + "};\n";
}

// The key of colour `index` in `characters` characters, from the
// characters X11 writes keys in.
Bytes Key(std::size_t index, int characters)
{
    // These 92 characters are all different and include neither the quote nor the backslash, which
    // would break the C string the key is written in.
    static const Bytes printable
        = " .XoO+@#$%&*=-;:>,<1234567890qwertyuipasdfghjklzxcvbnmMNBVCZASDFGHJKLPIUYTREWQ!~^/()_`'][{}|";
    Bytes key;
    // Writes the index in base 92, lowest digit first: in two characters, index 1 is ". " and
    // index 92 is " .". Keys are distinct only while the index is below 92 to the power of
    // `characters`, which is 8464 for two.
    for (int i = 0; i < characters; ++i) {
        key += printable[index % printable.size()];
        index /= printable.size();
    }
    return key;
}

// `width` x `height` pixels of the colours in turn, keyed in `characters` characters.
Bytes Pattern(int width, int height, const std::vector<Bytes>& colours, int characters, const Bytes& between = "")
{
    // The first string of an XPM gives the width, the height, the number of colours and the
    // characters per pixel.
    std::vector<Bytes> strings{std::to_string(width) + " " + std::to_string(height) + " "
                               + std::to_string(colours.size()) + " " + std::to_string(characters)};
    for (std::size_t i = 0; i < colours.size(); ++i)
        strings.push_back(Key(i, characters) + " c " + colours[i]);
    for (int y = 0; y < height; ++y) {
        Bytes row;
        // The colours run on from one row to the next. With 8 colours and a width of 9 the second
        // row starts at colour 1, so neighbouring rows differ and a mix-up of rows shows.
        for (int x = 0; x < width; ++x)
            row += Key(std::size_t(y * width + x) % colours.size(), characters);
        strings.push_back(row);
    }
    return Xpm(strings, between);
}

// The default view is far larger than the test pictures, so they are read whole. A PictureFault
// passes through to the caller.
Picture Read(const Bytes& bytes, Size visible = {1 << 20, 1 << 20}, const Limits& limits = kDefaultLimits)
{
    MemorySource source(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    PictureCollector collector(visible);
    ReadXpm(source, collector, limits);
    return std::move(collector).Result();
}

// Gives "read" when nothing is thrown, so a test can compare one string for success and failure
// alike. Other exceptions are not caught and fail the test.
std::string Refusal(const Bytes& bytes, Size visible = {1 << 20, 1 << 20}, const Limits& limits = kDefaultLimits)
{
    try {
        Read(bytes, visible, limits);
    } catch (const PictureFault& fault) {
        return fault.what();
    }
    return "read";
}

// The first pixel where the reader and Qt differ, or empty.
std::string DifferenceFromQt(const Bytes& bytes)
{
    // RGBA8888 is bytes in the order red, green, blue, alpha on any machine, with alpha not
    // multiplied in, so they can be compared one by one with the reader's channels.
    const QImage qt = QImage::fromData(QByteArray(bytes.data(), qsizetype(bytes.size())), "XPM")
                          .convertToFormat(QImage::Format_RGBA8888);
    if (qt.isNull())
        return "Qt does not read it";
    const Picture ours = Read(bytes);
    // Checked before the loops, which index both pictures by Qt's size.
    if (ours.Width() != qt.width() || ours.Height() != qt.height() || ours.Bits() != 8)
        return "the size differs";
    for (int y = 0; y < qt.height(); ++y)
        for (int x = 0; x < qt.width(); ++x) {
            const std::uint8_t* want = qt.constScanLine(y) + 4 * x;
            for (int c = 0; c < 4; ++c)
                if (ours.Row(y)[4 * x + c] != want[c])
                    return "pixel " + std::to_string(x) + "," + std::to_string(y) + " channel " + std::to_string(c)
                        + ": " + std::to_string(ours.Row(y)[4 * x + c]) + " where Qt has " + std::to_string(want[c]);
        }
    return "";
}

struct QtCase {
    const char* name;
    Bytes bytes;
};

std::vector<QtCase> QtCases()
{
    std::vector<Bytes> names;
    for (const X11Colour& colour : X11Colours())
        names.emplace_back(colour.name);
    names.emplace_back("None");
    std::vector<Bytes> wide;
    // Every 16-bit value in each channel, over 256 colours so in Qt's 32-bit road.
    for (unsigned v = 0; v < 65536; v += 1) {
        char hex[16];
        // Red counts up, green counts down, and blue takes steps of 7 modulo 65536; as 7 is odd,
        // blue also meets each value once. For v = 1 this is #0001FFFE0007. The 13 characters and
        // the terminator fit in the 16 bytes.
        std::snprintf(hex, sizeof hex, "#%04X%04X%04X", v, 65535 - v, (v * 7) & 0xFFFF);
        wide.emplace_back(hex);
    }
    // No expected pixels are given, since Qt supplies them. The case of all X11 names is as wide
    // as the list, so each row shows each name. The 16-bit case has 256 * 256 = 65536 pixels, one
    // for each colour, and needs three characters a key because two give only 8464.
    return {
        {"names spelled as people write them",
         Pattern(9, 3,
                 {"red", "Light Goldenrod", "LightGoldenrod", "gray50", "GREY", "navy blue m white s blue_thing",
                  "DarkSlateGrey", "None"},
                 1)},
        {"every X11 name", Pattern(int(names.size()), 2, names, 2)},
        {"hex of every length",
         Pattern(7, 4, {"#f0a", "#FF8000", "#123456789", "#0000FFFF8000", "#11223344", "#FfFf", "#80808080"}, 1)},
        {"every 16-bit channel value", Pattern(256, 256, wide, 3)},
        {"three characters a pixel", Pattern(20, 5, {"#102030", "None", "blue", "#FFF"}, 3)},
        {"four characters a pixel", Pattern(20, 5, {"#102030", "None", "blue", "#FFF"}, 4)},
        {"two characters a pixel", Pattern(20, 5, {"#102030", "None", "blue", "#FFF"}, 2)},
        {"comments between the strings", Pattern(6, 4, {"#FF0000", "#00FF00", "None"}, 1, " /* a } and a , */")},
        {"comments before the values",
         "/* XPM */\n/* made by hand\n * width height ncolors chars_per_pixel */\nstatic char * x_xpm[] = {\n"
         "/* values */\n\"2 2 2 1\",\n/* colors */\n\"a c #FF0000\",\n\"b c #0000FF\",\n/* pixels */\n\"ab\",\n"
         "\"ba\"\n};\n"},
        {"a hot spot and extensions",
         Xpm({"3 2 2 1 1 0 XPMEXT", ". c #FF0000", "# c None", ".#.", "#.#", "XPMEXT one two", "data", "XPMEXT two",
              "XPMENDEXT"})},
        {"m, g and g4 for lack of c",
         Xpm({"4 1 4 1", "a m black", "b g4 #808080 m white", "c g white m black", "d s thing c red m white", "abcd"})},
        {"tabs and keys of spaces", Xpm({"2 1 2 2", "  \tc\t#FF0000", ". \tc #00FF00", "  . "})},
        {"rows longer than the width", Xpm({"2 2 2 1", "a c #FF0000", "b c #0000FF", "abba", "babab"})},
        {"colours in upper-case keys", Xpm({"2 1 2 1", "a C #FF0000", "b M white", "ab"})},
        {"a written picture", Pattern(40, 30, {"#000000", "#FFFFFF", "#7F7F7F", "None", "#FF00FF"}, 1)},
    };
}

class SameAsQt : public testing::TestWithParam<QtCase> { };

}  // namespace

// Comparing with an empty string makes a failure print the first differing pixel and both its
// values.
TEST_P(SameAsQt, GivesQtsPixels) { EXPECT_EQ(DifferenceFromQt(GetParam().bytes), ""); }

INSTANTIATE_TEST_SUITE_P(XpmReader, SameAsQt, testing::ValuesIn(QtCases()), CaseName());

// Worked out by hand: 12 bits widen to 16 (0x123 to 0x1231) and round to 8
// (0x12); four digits of ImageMagick's alpha leave #RGB; None is clear.
TEST(XpmReader, GivesThePixelsWorkedOutByHand)
{
    const Picture picture
        = Read(Xpm({"3 2 4 2", "r. c #FF0000", ".. c None", "gy c gray50", "hx c #123456789", "r...gy", "hxgyr."}));
    // Keys are two characters here, so "r...gy" is "r.", ".." and "gy". A reader that stepped by
    // one character would find ".." too early. The clear pixel must have 0 in its colour channels
    // as well as in its alpha.
    const std::uint8_t want[2][3][4]{{{255, 0, 0, 255}, {0, 0, 0, 0}, {127, 127, 127, 255}},
                                     {{0x12, 0x45, 0x78, 255}, {127, 127, 127, 255}, {255, 0, 0, 255}}};
    ASSERT_EQ(picture.Width(), 3);
    ASSERT_EQ(picture.Height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            for (int c = 0; c < 4; ++c)
                EXPECT_EQ(picture.Row(y)[4 * x + c], want[y][x][c]) << x << "," << y << " channel " << c;
}

// Pixels outside the view are not looked up: a key that is no colour
// there passes, and refuses the picture once the view takes it in.
TEST(XpmReader, LooksUpThePixelsOfTheViewAlone)
{
    std::vector<Bytes> strings{"16 100 2 1", "a c #FF0000", "b c #0000FF"};
    // The first two rows have real colours in columns 0 to 7 and 'z' after them; the other rows
    // are 'z' throughout. A view of 8 by 2 thus holds exactly the good pixels.
    for (int y = 0; y < 100; ++y)
        strings.push_back(y < 2 ? Bytes("abababab") + "zzzzzzzz" : Bytes(16, 'z'));
    const Bytes xpm = Xpm(strings);
    const Picture view = Read(xpm, {8, 2});
    EXPECT_EQ(view.Width(), 8);
    // The blue channel of the second pixel in row 1, which is 'b', #0000FF.
    EXPECT_EQ(view.Row(1)[4 * 1 + 2], 255);
    // One column more takes in the 'z' at column 8 of row 0, and one row more, in the next check,
    // the first of row 2.
    EXPECT_EQ(Refusal(xpm, {9, 2}), "the XPM data is damaged (row 0 has a pixel 'z' that is none of its colours)");
    EXPECT_EQ(Refusal(xpm, {8, 3}), "the XPM data is damaged (row 2 has a pixel 'z' that is none of its colours)");
}

// The reader stops at the closing brace: what follows it is not read.
TEST(XpmReader, ReadsNothingAfterItsClosingBrace)
{
    const Bytes xpm = Pattern(200, 40, {"#000000", "#FFFFFF", "None"}, 1);
    // The 9 MiB of zero bytes after the brace make reading on unmistakable against the 64 KiB of
    // overshoot allowed below, which leaves room for a reader that fetches its input in blocks.
    CountingSource source(xpm + Bytes(std::size_t(9) << 20, '\0'));
    PictureCollector collector({140, 16});
    ReadXpm(source, collector, kDefaultLimits);
    EXPECT_LE(source.bytes, xpm.size() + 64 * 1024) << "it read on past the brace";
}

// Cut after any byte before its closing brace, an XPM is refused as cut
// short, whatever part the cut falls in.
TEST(XpmReader, RefusesAFileCutShortAnywhere)
{
    // The comment after each string holds a single quote mark, so some cuts fall inside a comment,
    // and a reader that took that mark for the start of a string would go wrong. The hot spot and
    // the extension lines give further places to be cut.
    const Bytes xpm = Xpm({"4 3 3 2 0 0 XPMEXT", "a. c #FF0000 m white", "b. c None", "c. c navy blue", "a.b.c.a.",
                           "b.c.a.b.", "c.a.b.c.", "XPMEXT note", "XPMENDEXT"},
                          " /* \" */");
    const std::size_t brace = xpm.rfind('}');
    for (std::size_t size = 9; size <= brace; ++size) {
        const std::string refusal = Refusal(xpm.substr(0, size), {140, 16});
        // rfind with position 0 finds the text only at the very start, so this asks whether the
        // refusal begins with it. What follows the bracket varies with the place of the cut.
        EXPECT_EQ(refusal.rfind("the XPM data is cut short (", 0), 0u) << size << " bytes: " << refusal;
    }
    // One byte more, the brace itself, and the file is complete: the semicolon after it is not
    // needed.
    EXPECT_EQ(Refusal(xpm.substr(0, brace + 1), {140, 16}), "read");
}

namespace {

struct RefusalCase {
    const char* name;
    Bytes bytes;
    // The whole message, compared exactly, so a change of wording in the reader has to be made
    // here too.
    std::string reason;
    Limits limits = kDefaultLimits;
};

Limits SmallBound()
{
    Limits limits;
    limits.xpmBytes = 1 << 20;
    return limits;
}

std::vector<RefusalCase> RefusalCases()
{
    // Each of the three strings is followed by 1 MiB of spaces, so the file passes the 1 MiB of
    // SmallBound well before its brace. The message gives the size of the whole file, which is why
    // the expected text is built from overBound.size().
    const Bytes overBound = Xpm({"1 1 1 1", "a c red", "a"}, Bytes(1 << 20, ' '));
    // Colour values are quoted in lower case, so #GGG comes back as '#ggg', and long ones are cut
    // to 40 characters, the # and 39 zeros, before the dots. The two pictures with huge sizes must
    // fail on the rows they lack, not on the size they claim: the second has rows 0 and 1, so row
    // 2 is the missing one.
    return {
        {"a key defined twice", Xpm({"2 1 2 1", "a c red", "a c blue", "aa"}),
         "the XPM data is damaged (colour 'a' is defined twice)"},
        {"a pixel of no colour", Xpm({"2 1 1 1", "a c red", "ab"}),
         "the XPM data is damaged (row 0 has a pixel 'b' that is none of its colours)"},
        {"a colour name X11 lacks", Xpm({"1 1 1 1", "a c debianred", "a"}),
         "the XPM data is damaged (colour 'a' is 'debianred', which is no colour this program knows)"},
        {"hex of fifteen digits", Xpm({"1 1 1 1", "a c #123456789ABCDEF", "a"}),
         "the XPM data is damaged (colour 'a' is '#123456789abcdef', which is no colour this program knows)"},
        {"hex that is not hex", Xpm({"1 1 1 1", "a c #GGG", "a"}),
         "the XPM data is damaged (colour 'a' is '#ggg', which is no colour this program knows)"},
        {"a long value, shown cut", Xpm({"1 1 1 1", "a c #" + Bytes(3000, '0') + "1", "a"}),
         "the XPM data is damaged (colour 'a' is '#" + Bytes(39, '0') + "...', which is no colour this program knows)"},
        {"a symbol alone", Xpm({"1 1 1 1", "a s thing", "a"}),
         "the XPM data is damaged (colour 'a' has no c, g, g4 or m key)"},
        {"a key without a value", Xpm({"1 1 1 1", "a c", "a"}),
         "the XPM data is damaged (colour 'a' has no value after its key)"},
        {"a key of a control byte", Xpm({"1 1 1 1", "\x01 c", "\x01"}),
         "the XPM data is damaged (colour '\\x01' has no value after its key)"},
        {"no colours", Xpm({"1 1 0 1", "a"}), "the XPM data is damaged (0 colours)"},
        {"no width", Xpm({"0 1 1 1", "a c red", ""}), "the picture has no pixels (0 x 1)"},
        {"a claim far past the bound", Xpm({"100000 100000 1 1", "a c red", "aaaa"}),
         "the XPM data is cut short (row 0 is short)"},
        {"rows far more than the bound holds", Xpm({"1 4000000000 1 1", "a c red", "a", "a"}),
         "the XPM data is cut short (row 2 is missing)"},
        {"over its bound before its brace", overBound,
         "the XPM is " + std::to_string(overBound.size()) + " bytes, more than the 1 MB this program reads of an XPM",
         SmallBound()},
    };
}

class XpmRefusal : public testing::TestWithParam<RefusalCase> { };

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

TEST_P(XpmRefusal, IsRefusedSayingWhy)
{
    const RefusalCase& c = GetParam();
    // The view is 140 by 16, so a fault in the pixels has to lie within it to be reported.
    EXPECT_EQ(Refusal(c.bytes, {140, 16}, c.limits), c.reason);
}

INSTANTIATE_TEST_SUITE_P(XpmReader, XpmRefusal, testing::ValuesIn(RefusalCases()), CaseName());
