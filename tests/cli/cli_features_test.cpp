/*
 * Drives the command line through Command and checks the exit status, standard output and standard
 * error that come back. Tests that need files make them through a local TestFiles and often feed
 * one run's output to another: an array written from a picture is decoded, checked or previewed
 * again and must give the same dots. Fixed dot counts, line widths and exact messages anchor those
 * comparisons between runs. The display is 140 columns by 16 rows, held as 280 bytes: 140 for the
 * upper eight rows, then 140 for the lower eight, with a band's top row in the highest bit.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>
#include <bit>
#include <map>

#include "command/choices.h"
#include "command_runner.h"
#include "display/array_reader.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

// A white bar on a transparent background: the commonest logo file.
QImage TransparentLogo()
{
    // The bar covers columns 10 to 49 and rows 4 to 7, counted from 0, which makes 40 * 4 = 160
    // dots. Outside it alpha is 0, so those dots depend on --background alone.
    return PatternPicture(140, 16, [](int x, int y) {
        return x >= 10 && x < 50 && y >= 4 && y < 8 ? QColor(255, 255, 255) : QColor(0, 0, 0, 0);
    });
}

// The default preview draws a lit dot as '#'. Newlines and dark dots are not counted, so a fully
// lit display gives 140 * 16 = 2240.
int LitDots(const std::string& preview) { return int(std::count(preview.begin(), preview.end(), '#')); }

}  // namespace

TEST(CommandLineOptions, BackgroundIsWhatTransparentPixelsShow)
{
    TestFiles files;
    const std::string logo = files.Save(TransparentLogo(), "logo.png").toStdString();
    // The button face's blue is 239: everything is lit but nothing shows the logo.
    EXPECT_EQ(LitDots(Command({"--preview", logo}).out), 2240);
    // A name, a hex value with '#' and one without must all be accepted. Black has blue 0, so the
    // background goes dark and the bar's 160 dots are left.
    for (const char* black : {"black", "#000000", "000000"})
        EXPECT_EQ(LitDots(Command({"--preview", "--background", black, logo}).out), 40 * 4) << black;
    EXPECT_EQ(LitDots(Command({"--preview", "--background=white", logo}).out), 2240);
    // Blue decides whether a dot is lit: this colour is full in red and green, but its blue of 128
    // is dark at the default threshold.
    EXPECT_EQ(LitDots(Command({"--preview", "--background", "#FFFF80", logo}).out), 40 * 4);
    // #EFEFEF is 239 in each channel, the default background, so naming it must leave the array
    // text unchanged.
    EXPECT_EQ(Command({"--background", "#EFEFEF", logo}).out, Command({logo}).out);
}

// The colour names are CSS's: Qt's list of SVG's names, which CSS took whole, and the one CSS
// added since, each with the same value.
TEST(CommandLineOptions, ColourNamesAreCssNames)
{
    // Both maps hold values as the "#rrggbb" text of QColor::name(), so one comparison at the end
    // finds missing names, extra names and wrong values together.
    std::map<std::string, std::string> expected;
    for (const QString& name : QColor::colorNames())
        if (name != "transparent")
            expected[name.toStdString()] = QColor(name).name().toStdString();
    // Pins the size of Qt's list without "transparent". If Qt's list differs, the test stops here
    // instead of blaming kColourNames.
    ASSERT_EQ(expected.size(), 147u);
    expected["rebeccapurple"] = "#663399";
    std::map<std::string, std::string> names;
    for (const Choice<Rgb>& colour : kColourNames) {
        // Looked up before it is stored, because the assignment below would overwrite an earlier
        // entry and hide a repeated word from the final comparison.
        EXPECT_EQ(names.count(std::string(colour.word)), 0u) << colour.word << " twice";
        names[std::string(colour.word)]
            = QColor(colour.value.red, colour.value.green, colour.value.blue).name().toStdString();
    }
    EXPECT_EQ(names, expected);
}

// The code points of each line of UTF-8 text.
std::vector<std::size_t> LineWidths(const std::string& text)
{
    // Starts with one open line, and each newline opens the next, so text that ends in a newline
    // gets a last width of 0: "ab\n" gives {2, 0}.
    std::vector<std::size_t> widths(1);
    // UTF-8 continuation bytes have the form 10xxxxxx, so masked with 0xC0 they give 0x80 and are
    // skipped. U+2588 is the three bytes E2 96 88 and adds 1 to its line.
    for (const char c : text)
        if (c == '\n')
            widths.push_back(0);
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++widths.back();
    return widths;
}

// Each style of --preview fits its lines, and draws the dots the default draws; the word after
// --preview stays a picture, and --decode draws in the style too.
TEST(CommandLineOptions, PreviewStylesFitTheirLines)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    const std::string ascii = Command({"--preview", logo}).out;
    EXPECT_EQ(Command({"--preview=ascii", logo}).out, ascii);
    // Sixteen lines of 140 characters, and the empty entry LineWidths adds after the last newline.
    std::vector<std::size_t> sixteen(16, 140);
    sixteen.push_back(0);
    // The ASCII preview is the reference for the other styles, so the test stops if its own shape
    // is wrong.
    ASSERT_EQ(LineWidths(ascii), sixteen);
    // A block character holds two dots, one above the other, so 16 rows take 8 lines. A braille
    // character holds 2 by 4 dots, so the display takes 4 lines of 70. Braille patterns start at
    // U+2800 with one bit for each raised dot: U+2807 is offset 7, three bits, three dots.
    const struct {
        const char* style;
        std::size_t lines, width;
        int (*lit)(char32_t);  // dots lit in a character
    } cases[] = {
        {"blocks", 8, 140, [](char32_t c) { return c == U'\u2588'                  ? 2
                                                : c == U'\u2580' || c == U'\u2584' ? 1
                                                                                   : 0; }},
        {"braille", 4, 70, [](char32_t c) { return std::popcount(static_cast<unsigned>(c - 0x2800)); }},
    };
    const std::string array = files.Write(QByteArray::fromStdString(Command({logo}).out), "logo.h").toStdString();
    for (const auto& c : cases) {
        const Outcome run = Command({std::string("--preview=") + c.style, logo});
        ASSERT_EQ(run.status, 0) << c.style << ": " << run.err;
        std::vector<std::size_t> widths(c.lines, c.width);
        widths.push_back(0);
        EXPECT_EQ(LineWidths(run.out), widths) << c.style;
        const QString text = QString::fromStdString(run.out);
        int lit = 0;
        // Works on code points, since each drawn character is several bytes of UTF-8. The newline
        // must be left out before lit is called: it lies below U+2800, and the braille subtraction
        // would wrap round to a number with many bits set.
        for (const char32_t code : text.toUcs4())
            lit += code == U'\n' ? 0 : c.lit(code);
        EXPECT_EQ(lit, std::count(ascii.begin(), ascii.end(), '#')) << c.style;
        // Here the dots come from the array's bytes instead of the picture, and the drawing must
        // still be identical.
        EXPECT_EQ(Command({"--decode", array, std::string("--preview=") + c.style}).out, run.out) << c.style;
    }
}

TEST(CommandLineOptions, TypeAndHeader)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    const std::string plain = Command({logo}).out;
    const std::string typed = Command({"--type", "const uint8_t PROGMEM", logo}).out;
    // --type replaces the words "rom unsigned char" and nothing else, so the rest of the plain
    // output, from the space before the name, must follow unchanged.
    EXPECT_EQ(typed, "const uint8_t PROGMEM" + plain.substr(std::string("rom unsigned char").size()));

    const std::string header = files.Path("splash.h").toStdString();
    // The type holds a space and the threshold is joined by '='. The header's first line must
    // quote the one and write the other as two words, so that its options can be read back
    // unambiguously.
    ASSERT_EQ(Command({"--header", "--type", "const uint8_t", "--threshold=100", "-o", header, logo}).status, 0);
    const std::string text = ReadFile(QString::fromStdString(header)).toStdString();
    // Made with the same type and threshold as the header, because another threshold could light
    // other dots and the items would no longer match.
    const std::string array = Command({"--type", "const uint8_t", "--threshold=100", logo}).out;
    // rfind with a start of 0 can match at the beginning alone, so this tests that the text starts
    // this way. The guard SPLASH_H comes from the output file's name, splash.h.
    EXPECT_EQ(text.rfind("/* Made by vfdconv " VFDCONV_VERSION " from logo.png"
                         " with --type 'const uint8_t' --threshold 100. */\n"
                         "#ifndef SPLASH_H\n#define SPLASH_H\n\n#include <stdint.h>\n\n",
                         0),
              0u)
        << text;
    // The plain array's items, in a static definition of its size.
    const std::string items = array.substr(array.find('{'), array.size() - 1 - array.find('{'));
    // The items run from the opening brace and leave off the output's last character, since the
    // expected text brings its own line ends. The size is the macro LOGO_SIZE here, not the number
    // 280.
    EXPECT_NE(text.find("\nstatic const uint8_t logo[LOGO_SIZE] LOGO_ATTR=" + items + "\n\n#endif /* SPLASH_H */\n"),
              std::string::npos)
        << text;
    // Without -o the guard comes from the array's name; rom needs no <stdint.h>.
    const std::string named = Command({"--header", "--name", "boot", logo}).out;
    EXPECT_NE(named.find("#ifndef BOOT_H\n"), std::string::npos);
    EXPECT_EQ(named.find("stdint"), std::string::npos);
    // Reading the header back must work although the array's size is a macro. The threshold has to
    // be repeated, because --check converts the picture afresh.
    EXPECT_EQ(Command({"--check", header, "--threshold=100", logo}).status, 0);

    // <stdint.h> is needed when a whole word of the type is one of its names. uint8_tx and
    // my_uint8_t contain uint8_t but are other identifiers, so they must not bring it in.
    const struct {
        const char* type;
        bool needsStdint;
    } kTypes[] = {{"const uint_fast8_t", true},   {"static const int8_t", true}, {"const uintptr_t", true},
                  {"const unsigned char", false}, {"const uint8_tx", false},     {"const my_uint8_t", false}};
    for (const auto& [type, needsStdint] : kTypes)
        EXPECT_EQ(Command({"--header", "--type", type, logo}).out.find("#include <stdint.h>") != std::string::npos,
                  needsStdint)
            << type;
}

TEST(CommandLineOptions, SeveralPicturesInOneRun)
{
    TestFiles files;
    const std::string boot = files.Save(TestPattern(200, 30), "boot.png").toStdString();
    // The array's name comes from the file's name made into an identifier: the space becomes '_',
    // and 'v' goes before the leading digit, giving v2nd_idle.
    const std::string idle = files.Save(SolidPicture(30, 30, Qt::blue), "2nd idle.png").toStdString();
    const std::string broken = files.Write("not a picture", "error.png").toStdString();
    const Outcome run = Command({boot, idle});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string first = Command({"--name", "boot", boot}).out,
                      second = Command({"--name", "v2nd_idle", idle}).out;
    // Arrays come out in the order of the pictures, with an extra newline between them and none
    // added after the last.
    EXPECT_EQ(run.out, first + "\n" + second);

    const std::string out = files.Path("screens.h").toStdString();
    // The unreadable picture stands between two good ones, so this shows that one failure leaves
    // no output file at all, even though boot was fine.
    const Outcome failed = Command({"-o", out, boot, broken, idle});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find(broken + ": cannot load: "), std::string::npos) << failed.err;
    // Has to be tested before the next run, which writes the same path.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));

    ASSERT_EQ(Command({"-o", out, boot, idle}).status, 0);
    EXPECT_EQ(Command({"--check", out, boot, idle}).status, 0);
    EXPECT_EQ(Command({"--check", out, idle}).status, 0);  // found by its name among two
}

TEST(CommandLineOptions, CheckComparesBytesNotText)
{
    TestFiles files;
    const QImage pattern = TestPattern(200, 30);
    const std::string logo = files.Save(pattern, "logo.png").toStdString();
    // The same bytes in another declaration, decimal, with comments.
    const std::vector<DisplayArray> arrays = ReadDisplayArrays(Command({logo}).out);
    std::string other = "/* generated */\nconst uint8_t logo[280] = {\n";
    // Each byte is followed by its own line comment, so the reader must skip comments between
    // items as well as before the declaration.
    for (const std::uint8_t byte : arrays.front().frames.front())
        other += std::to_string(byte) + ", // a byte\n";
    other += "};\n";
    const std::string array = files.Write(QByteArray::fromStdString(other), "logo.h").toStdString();
    EXPECT_EQ(Command({"--check", array, logo}).status, 0);
    // And in binary, as hand-edited arrays and Arduino sketches write it.
    std::string binary = "const byte logo[] = {\n";
    // Alternates the 0b prefix with the B prefix and writes the highest bit first: a byte of 5
    // becomes 0b00000101 at an even index and B00000101 at an odd one. The declaration gives no
    // size, so it has to follow from the items.
    for (std::size_t i = 0; i < 280; ++i) {
        const std::uint8_t byte = arrays.front().frames.front()[i];
        binary += i % 2 == 0 ? "0b" : "B";
        for (int bit = 7; bit >= 0; --bit)
            binary += (byte >> bit) & 1 ? '1' : '0';
        binary += ",\n";
    }
    const std::string binaryArray = files.Write(QByteArray::fromStdString(binary + "};\n"), "bin.h").toStdString();
    EXPECT_EQ(Command({"--check", binaryArray, logo}).status, 0);
    EXPECT_EQ(Command({"--decode", binaryArray, "--preview"}).out, Command({"--preview", logo}).out);

    // One dot changed: column 12 of row 5 is bit 3 of upper-band byte 12.
    QImage changed = pattern;
    // A preview line is 140 characters and a newline, so row 5, index 4, starts at 4 * 141 and
    // this dot is character 576.
    const bool lit = Command({"--preview", logo}).out[4 * 141 + 12] == '#';
    // Picks a colour on the other side of the threshold: blue 60 turns a lit dot dark, and blue
    // 200 lights a dark one. The 200 by 30 picture is cropped from its top left corner, not
    // scaled, so one changed pixel changes one dot at the same place.
    changed.setPixelColor(12, 4, lit ? QColor(200, 220, 60) : QColor(40, 90, 200));
    const std::string changedLogo = files.Save(changed, "changed.png").toStdString();
    const Outcome run = Command({"--check", array, changedLogo});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "vfdconv: " + array + ": 1 of 2,240 dots differ from " + changedLogo + " (first at column 12, row 5)\n");
    EXPECT_EQ(run.out, "");

    // A readable file without any array is a failure, not a match with nothing.
    const std::string noArray = files.Write("int x;", "none.h").toStdString();
    EXPECT_EQ(Command({"--check", noArray, logo}).status, 1);
}

TEST(CommandLineOptions, BinaryBytesRoundTrip)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    const Outcome run = Command({"--format", "bin", logo});
    ASSERT_EQ(run.status, 0);
    // Checked before the comparison below, which walks as many bytes of the expected image as the
    // output has.
    ASSERT_EQ(run.out.size(), 280u);
    const DisplayArray text = ReadDisplayArrays(Command({logo}).out).front();
    const DisplayImage& expected = text.frames.front();
    // char may be signed, in which case 0x80 would compare as -128 against 128. The cast makes
    // both sides unsigned.
    EXPECT_TRUE(std::equal(run.out.begin(), run.out.end(), expected.begin(),
                           [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    // The raw bytes carry no name or size of their own, yet --decode and --check must both accept
    // them.
    const std::string bin = files.Write(QByteArray::fromStdString(run.out), "logo.bin").toStdString();
    EXPECT_EQ(Command({"--decode", bin, "--preview"}).out, Command({"--preview", logo}).out);
    EXPECT_EQ(Command({"--check", bin, logo}).status, 0);
}

TEST(CommandLineOptions, PreviewPictureIsTheWindowsDotMatrix)
{
    TestFiles files;
    // Lit only at column 0 of row 1 and column 139 of row 16.
    const QImage corners = PatternPicture(140, 16, [](int x, int y) {
        return (x == 0 && y == 0) || (x == 139 && y == 15) ? QColor(0, 0, 255) : QColor(0, 0, 0);
    });
    const std::string picture = files.Save(corners, "corners.png").toStdString();
    const QString png = files.Path("dots.png");
    ASSERT_EQ(Command({"--preview", "-o", png.toStdString(), picture}).status, 0);
    const QImage dots(png);
    // Dots sit 8 pixels apart and are 9 wide, so neighbours share an outline: the last starts at 8
    // * 139 = 1112, and the picture is 1121 by 129.
    ASSERT_EQ(dots.size(), QSize(8 * 139 + 9, 8 * 15 + 9));
    const auto pixel = [&](int x, int y) { return dots.pixelColor(x, y).rgb(); };
    // The first and last dots are tested pixel by pixel. Together they show that the spacing holds
    // over the full width and height.
    for (const QPoint origin : {QPoint(0, 0), QPoint(8 * 139, 8 * 15)})
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 9; ++x) {
                // The edge of the 9 by 9 square is outline, which leaves 7 by 7 pixels in the
                // dot's colour.
                const bool outline = x == 0 || y == 0 || x == 8 || y == 8;
                ASSERT_EQ(pixel(origin.x() + x, origin.y() + y), outline ? qRgb(0, 0, 0) : qRgb(0, 0, 255))
                    << origin.x() + x << "," << origin.y() + y;
            }
    EXPECT_EQ(pixel(8 * 1 + 4, 4), qRgb(0, 0, 0));  // column 1, row 1: dark
}

TEST(CommandLineOptions, FramesOfAnAnimatedGif)
{
    TestFiles files;
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(9, 9, 9)};
    // Yellow, index 2, has blue 0 and therefore counts as dark. Index 3 is used as the transparent
    // colour of the fourth frame.
    const auto indexed = [&](int w, int h, int index) {
        QImage image(w, h, QImage::Format_Indexed8);
        image.setColorTable(colours);
        image.fill(uint(index));
        return image;
    };
    // Over white: 1 draws a dark (yellow) block at 0-19 and keeps it; 2 one at
    // 40-49, cleared afterwards to the background; 3 one at 60-69, put back
    // afterwards to what was before it; 4 only transparent pixels.
    const GifFrame first{indexed(20, 16, 2), 0, 0, 1, -1, 10};
    const GifFrame second{indexed(10, 16, 2), 40, 0, 2, -1, 20};
    const GifFrame third{indexed(10, 16, 2), 60, 0, 3, -1, 30};
    // The position is followed by the disposal (1 keep, 2 clear, 3 put back), the transparent
    // index or -1 for none, and the delay in hundredths of a second, so 40 is reported as 400 ms.
    const GifFrame fourth{indexed(5, 5, 3), 100, 0, 1, 3, 40};
    const QByteArray gif = EncodeAnimatedGif(140, 16, colours, {first, second, third, fourth});
    const std::string path = files.Write(gif, "anim.gif").toStdString();

    const Outcome run = Command({"--frames", "--background", "white", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("rom unsigned char logo[4][280]={\n/* frame 1: 100 ms */\n{", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("/* frame 4: 400 ms */"), std::string::npos);
    const std::vector<DisplayArray> arrays = ReadDisplayArrays(run.out);
    ASSERT_EQ(arrays.size(), 1u);
    ASSERT_EQ(arrays[0].frames.size(), 4u);
    // A column is '#' when its byte in the upper band and the one 140 further on are both 0xFF.
    // The blocks are 16 rows high, so a column is either fully lit or fully dark.
    const auto litColumns = [](const DisplayImage& image) {
        std::string columns;
        for (int c = 0; c < 140; ++c)
            columns += image[std::size_t(c)] == 0xFF && image[std::size_t(140 + c)] == 0xFF ? '#' : '.';
        return columns;
    };
    // Writes a row of columns as run lengths, which should add up to 140: 20 + 20 + 10 + 90 for
    // the second frame.
    const auto runs = [](std::initializer_list<std::pair<int, char>> parts) {
        std::string columns;
        for (const auto& [count, c] : parts)
            columns += std::string(std::size_t(count), c);
        return columns;
    };
    EXPECT_EQ(litColumns(arrays[0].frames[0]), runs({{20, '.'}, {120, '#'}}));
    EXPECT_EQ(litColumns(arrays[0].frames[1]), runs({{20, '.'}, {20, '#'}, {10, '.'}, {90, '#'}}));
    // The block at 40-49 is gone, because the second frame is cleared before the third is drawn.
    EXPECT_EQ(litColumns(arrays[0].frames[2]), runs({{20, '.'}, {40, '#'}, {10, '.'}, {70, '#'}}));
    EXPECT_EQ(litColumns(arrays[0].frames[3]), runs({{20, '.'}, {120, '#'}}));

    const std::string saved = files.Write(QByteArray::fromStdString(run.out), "anim.h").toStdString();
    EXPECT_EQ(Command({"--check", saved, "--frames", "--background=white", path}).status, 0);
    // On black, the 120 columns outside the first block turn dark while the array has them lit:
    // 120 * 16 = 1,920 dots.
    const Outcome differs = Command({"--check", saved, "--frames", "--background=black", path});
    EXPECT_EQ(differs.status, 1);
    EXPECT_NE(differs.err.find(": frame 1: 1,920 of 2,240 dots differ from"), std::string::npos) << differs.err;

    // --frames needs an animation, so a GIF with a single frame is refused, and so is a format
    // that holds no frames.
    const std::string still = files.Write(EncodeGif(indexed(20, 16, 1)), "still.gif").toStdString();
    Outcome refused = Command({"--frames", still});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("one frame"), std::string::npos) << refused.err;
    refused = Command({"--frames", files.Save(TestPattern(20, 20), "still.png").toStdString()});
    EXPECT_NE(refused.err.find("frames are read from a GIF or WebP, and this is PNG"), std::string::npos)
        << refused.err;
}

// Each way an array file can fail its pictures is exit 1 with one line naming it, and nothing on standard output.
TEST(CommandLineOptions, CheckNamesEachFault)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    const std::string idle = files.Save(SolidPicture(30, 30, Qt::blue), "idle.png").toStdString();
    const std::string error = files.Save(SolidPicture(30, 30, Qt::black), "error.png").toStdString();
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255)};
    QImage dark(140, 16, QImage::Format_Indexed8), lit(140, 16, QImage::Format_Indexed8);
    dark.setColorTable(colours);
    lit.setColorTable(colours);
    dark.fill(0u);
    lit.fill(1u);
    const std::string anim
        = files
              .Write(EncodeAnimatedGif(140, 16, colours, {{dark, 0, 0, 1, -1, 10}, {lit, 0, 0, 1, -1, 10}}), "anim.gif")
              .toStdString();
    // Saves the output of a successful run as an array file. It returns a value, so it uses
    // EXPECT: GoogleTest's ASSERT macros need a function returning void.
    const auto arrayFile = [&](const std::vector<std::string>& args, const char* name) {
        const Outcome run = Command(args);
        EXPECT_EQ(run.status, 0) << run.err;
        return files.Write(QByteArray::fromStdString(run.out), name).toStdString();
    };
    const std::string one = arrayFile({logo}, "one.h");
    const std::string boot = arrayFile({"--name", "boot", logo}, "boot.h");
    const std::string two = arrayFile({logo, idle}, "two.h");
    const std::string three = arrayFile({logo, idle, error}, "three.h");
    const std::string frames = arrayFile({"--frames", anim}, "frames.h");
    const std::string missing = files.Path("missing.h").toStdString(), folder = files.Path("").toStdString();
    // The loop adds the "vfdconv: " prefix and the last newline, so an entry that expects two
    // lines holds the second prefix itself. The array file is always args[1], which the failure
    // messages rely on.
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--check", missing, logo}, 1, missing + ": cannot read: no such file"},
        {{"--check", folder, logo}, 1, folder + ": cannot read: it is a folder"},
        {{"--check", one, "--frames", anim}, 1, one + ": 1 frames, " + anim + " gives 2"},
        {{"--check", frames, "--frames", anim}, 0, ""},
        {{"--check", frames, idle}, 1, frames + ": 2 frames, " + idle + " gives 1"},
        {{"--check", three, logo, idle}, 1, three + ": 3 arrays for 2 pictures"},
        {{"--check", two, logo, idle, error},
         1,
         two + ": 2 arrays for 3 pictures\nvfdconv: " + two + ": no array named error"},
        {{"--check", two, logo, error}, 1, two + ": no array named error"},
        {{"--check", three, error}, 0, ""},  // one picture: its array among several
        // One array is compared by its bytes whatever its name, unless --name names the one wanted.
        {{"--check", boot, logo}, 0, ""},
        {{"--check", boot, "--name", "boot", logo}, 0, ""},
        {{"--check", one, "--name", "boot", logo}, 1, one + ": no array named boot"},
    };
    for (const auto& c : cases) {
        const Outcome run = Command(c.args);
        EXPECT_EQ(run.status, c.status) << c.args[1] << " " << c.args.back();
        EXPECT_EQ(run.err, c.err.empty() ? "" : "vfdconv: " + c.err + "\n") << c.args[1] << " " << c.args.back();
        EXPECT_EQ(run.out, "");
    }
}
