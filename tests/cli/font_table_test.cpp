#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <cctype>
#include <string>
#include <vector>

#include "../text/test_font.h"
#include "command/choices.h"
#include "command_runner.h"
#include "display/dot_packing.h"
#include "output/font_table.h"
#include "test_pictures.h"
#include "text/text_layout.h"
#include "tool_run.h"

// A font table as firmware uses it: its bytes in the module's layout, and its drawing function
// built by each compiler of firmware, whose dots must be those of the layout of --text.

namespace {

// The test's font with characters of every UTF-8 length: 'ä' a 2 x 2 block, '中' 3 x 6 and
// U+1F600 2 x 1, whose code needs the wide table of codes.
FontFace TableFont(int lineHeight = 8, int ascent = 6)
{
    FontFace font = TestFont(lineHeight, ascent);
    font.glyphs.push_back(Block(0xE4, 3, 0, 6, 2, 2));
    font.glyphs.push_back(Block(0x4E2D, 4, 0, 6, 3, 6));
    font.glyphs.push_back(Block(0x1F600, 3, 1, 1, 2, 1));
    return font;
}

HeaderFacts Facts(const std::string& type) { return {{"test.bdf"}, "--font-table", "font.h", type, "1", ""}; }

std::string Hex(const DisplayImage& image)
{
    std::string hex;
    for (const std::uint8_t byte : image) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// The image of NAME_draw(image, x, y, text): the layout of --text --align left shifted by x
// columns and by y less the row where the layout puts the line's box.
DisplayImage Expected(const FontFace& font, const std::u32string& line, int x, int y)
{
    const DisplayDots left = LayOutText(font, {line}, {Align::Left}).ink;
    const int down = y - (16 - font.lineHeight) / 2;
    DisplayDots moved{};
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 140; ++column) {
            const int from = (row - down) * 140 + column - x;
            if (row - down >= 0 && row - down < 16 && column - x >= 0 && column - x < 140)
                moved[std::size_t(row * 140 + column)] = left[std::size_t(from)];
        }
    return PackDots(moved);
}

struct DrawCase {
    std::string text;  // its bytes
    std::u32string drawn;  // what the layout draws of it: the characters the table holds
    int x, y;
};

// With y = (16 - H) / 2 the box sits where --text puts it; the others move and clip it.
std::vector<DrawCase> DrawCases(int lineHeight)
{
    const int middle = (16 - lineHeight) / 2;
    return {
        {"A", U"A", 0, middle},
        {"AbjA TqT", U"AbjA TqT", 0, middle},
        {"\xC3\xA4\xE4\xB8\xAD\xF0\x9F\x98\x80"
         "A",
         U"\u00E4\u4E2D\U0001F600A", 0, middle},
        {"AZA", U"AA", 0, middle},  // a character the table does not hold is skipped
        {"A\xFF\xC3"
         "A\xE4\xB8"
         "b",
         U"AAb", 0, middle},  // and so are bytes that are not UTF-8
        {"AbA", U"AbA", -2, middle - 3},
        {"AbAq", U"AbAq", 133, middle + 5},
        {"TqA", U"TqA", 20, -7},
        {"A", U"A", 0, 16},
        {"A", U"A", 140, middle},
        {"", U"", 5, middle},
    };
}

// A string literal of C with every byte but letters and spaces in octal, which ends where a
// hex escape would not.
std::string Literal(const std::string& bytes)
{
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || byte == ' ')
            text += c;
        else
            text += "\\" + std::to_string(byte >> 6) + std::to_string(byte >> 3 & 7) + std::to_string(byte & 7);
    }
    return text + "\"";
}

// The host program: each case's image in hex, then the pen's column after it and the width.
std::string HostMain(const std::vector<DrawCase>& cases)
{
    std::string text = R"(#include <stdio.h>
#include <string.h>
#include "font.h"
static void show(int x, int y, const char *text)
{
    unsigned char image[280];
    int i, pen;
    memset(image, 0, sizeof image);
    pen = font_draw(image, x, y, text);
    for (i = 0; i < 280; ++i)
        printf("%02x", image[i]);
    printf(" %d %d\n", pen, font_width(text));
}
int main(void)
{
)";
    for (const DrawCase& c : cases)
        text += "    show(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + Literal(c.text) + ");\n";
    return text + "    return 0;\n}\n";
}

std::string ExpectedOutput(const FontFace& font, const std::vector<DrawCase>& cases)
{
    std::string text;
    for (const DrawCase& c : cases) {
        const int width = LayOutText(font, {c.drawn}, {Align::Left}).widths.front();
        text += Hex(Expected(font, c.drawn, c.x, c.y)) + " " + std::to_string(c.x + width) + " " + std::to_string(width)
            + "\n";
    }
    return text;
}

std::string TargetType(const std::string& target) { return std::string(ValueOf(kTargets, target)->type); }

void WriteText(const QString& path, const std::string& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
}

}  // namespace

TEST(FontTable, HoldsEachGlyphsColumnsAsBandBytesOfTheLineBox)
{
    // Box rows are ascent - top + r: 'A' fills 1 to 5 (0x7C a column), 'T' 0 to 5 once clipped
    // (0xFC), 'b' 3 to 5 (0x1C), 'j' 4 to 7 (0x0F), 'q' 6 to 7 once clipped (0x03); ' ' has none.
    EXPECT_EQ(FontTableBitmaps(TestFont()),
              (std::vector<unsigned char>{0x7C, 0x7C, 0x7C, 0xFC, 0x1C, 0x0F, 0x0F, 0x03}));
    // Lines of 16 rows, ascent 12: 'A' fills box rows 7 to 11, the upper band's last row and the
    // lower's first four; 'T' rows 3 to 11; 'q' rows 12 to 15; each column upper byte first.
    FontFace tall = TestFont(16, 12);
    tall.glyphs = {tall.glyphs[1], tall.glyphs[2], tall.glyphs[5]};
    EXPECT_EQ(FontTableBitmaps(tall),
              (std::vector<unsigned char>{0x01, 0xF0, 0x01, 0xF0, 0x01, 0xF0, 0x1F, 0xF0, 0x00, 0x0F}));
}

TEST(FontTable, DeclaresItsFactsAndTablesWithTheTypesWords)
{
    const FontFace font = TableFont();
    const std::string header = FontTableHeader({"font", &font}, Facts(TargetType("avr")));
    for (const char* line : {
             "#include <avr/pgmspace.h>\n#include <stdint.h>\n",
             "#define FONT_LINE_HEIGHT 8\n#define FONT_ASCENT 6\n#define FONT_BANDS 1\n#define FONT_GLYPHS 9\n",
             "static const uint8_t PROGMEM font_advances[FONT_GLYPHS] FONT_ATTR={2,4,2,3,2,2,3,4,3};\n",
             "static const int8_t PROGMEM font_bearings[FONT_GLYPHS] FONT_ATTR={0,0,0,1,-1,0,0,0,1};\n",
             "static const uint16_t PROGMEM font_offsets[FONT_GLYPHS + 1] FONT_ATTR={0,0,3,4,5,7,8,10,13,15};\n",
             "static const uint32_t PROGMEM font_codes[FONT_GLYPHS] "
             "FONT_ATTR={32,65,84,98,106,113,228,20013,128512};\n",
             "#define FONT_READ8(table, i) pgm_read_byte(&(table)[i])\n",
             "static inline int font_draw(unsigned char image[280], int x, int y, const char *text) FONT_REENTRANT\n",
             "static inline int font_width(const char *text) FONT_REENTRANT\n",
         })
        EXPECT_NE(header.find(line), std::string::npos) << line << "\n" << header;
    // Without <stdint.h>, and codes that fit 16 bits.
    FontFace narrow = TestFont();
    const std::string c18 = FontTableHeader({"small", &narrow}, Facts(TargetType("c18")));
    for (const char* line : {
             "rom unsigned char small_advances[SMALL_GLYPHS] SMALL_ATTR=",
             "rom signed char small_bearings[SMALL_GLYPHS] SMALL_ATTR=",
             "rom unsigned int small_offsets[SMALL_GLYPHS + 1] SMALL_ATTR=",
             "rom unsigned int small_codes[SMALL_GLYPHS] SMALL_ATTR={32,65,84,98,106,113};\n",
             "#define SMALL_READ8(table, i) ((table)[i])\n",
         })
        EXPECT_NE(c18.find(line), std::string::npos) << line << "\n" << c18;
    EXPECT_EQ(c18.find("stdint"), std::string::npos);
}

namespace {

struct TableBuild {
    std::string name;
    std::string target;
    Compiler compiler;
    QString standard;
    bool source;
    int lineHeight;
};

std::vector<TableBuild> AllTableBuilds()
{
    const struct {
        const char* target;
        Compiler compiler;
        const char* standard;
    } kinds[] = {
        {"c", Compiler::Gcc, "c99"},      {"c", Compiler::Gcc, "c11"},      {"c", Compiler::Gxx, "c++17"},
        {"c18", Compiler::Gcc, "c99"},    {"xc8", Compiler::Gxx, "c++17"},  {"sdcc", Compiler::Gcc, "c11"},
        {"avr", Compiler::Gcc, "c11"},    {"avr", Compiler::AvrGcc, "c99"}, {"avr", Compiler::AvrGcc, "c11"},
        {"arm", Compiler::ArmGcc, "c99"}, {"arm", Compiler::ArmGcc, "c11"}, {"sdcc", Compiler::Sdcc, "c99"},
        {"sdcc", Compiler::Sdcc, "c11"},
    };
    std::vector<TableBuild> builds;
    for (const auto& kind : kinds)
        for (const bool source : {false, true})
            for (const int lineHeight : {8, 16})
                builds.push_back({std::string(kind.target) + "_" + CompilerName(kind.compiler) + "_"
                                      + QString(kind.standard).remove('+').toStdString()
                                      + (source ? "_source_" : "_static_") + std::to_string(lineHeight),
                                  kind.target, kind.compiler, kind.standard, source, lineHeight});
    return builds;
}

// Calls both functions, so that an unused one would not hide a warning in the other.
// An 8051's image lives in its external RAM: the internal one holds 128 bytes.
constexpr const char* kFirmwareMain = R"(#include "font.h"
#ifdef __SDCC
__xdata
#endif
unsigned char image[280];
volatile int sink;
int main(void)
{
    sink = font_draw(image, 0, (16 - FONT_LINE_HEIGHT) / 2, "AbjA \xC3\xA4");
    sink = font_width("TqT");
    return 0;
}
)";
constexpr const char* kOther = "#include \"font.h\"\nint other(void) { return font_width(\"A\"); }\n";

std::vector<QStringList> TableCommands(const TableBuild& build)
{
    QStringList units{"main.c", "other.c"};
    if (build.source)
        units << "font.c";
    return BuildCommands(build.compiler, build.target, build.standard, {}, units);
}

// A build as test lists name it.
void PrintTo(const TableBuild& build, std::ostream* out) { *out << build.name; }

class TableBuilds : public testing::TestWithParam<TableBuild> { };

}  // namespace

TEST_P(TableBuilds, CompileWithoutWarningAndDrawAsTheLayoutDoes)
{
    const TableBuild& build = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const FontFace font = TableFont(build.lineHeight, build.lineHeight - 2);
    const HeaderFacts facts = Facts(TargetType(build.target));
    if (build.source) {
        const HeaderAndSource both = FontTableWithSource({"font", &font}, facts, "font.h");
        WriteText(folder + "/font.h", both.header);
        WriteText(folder + "/font.c", both.source);
    } else {
        WriteText(folder + "/font.h", FontTableHeader({"font", &font}, facts));
    }
    WritePgmspaceStub(folder);
    const bool host = OnHost(build.compiler);
    const std::vector<DrawCase> cases = DrawCases(font.lineHeight);
    WriteText(folder + "/main.c", host ? HostMain(cases) : kFirmwareMain);
    WriteText(folder + "/other.c", kOther);
    for (const QStringList& command : TableCommands(build)) {
        const ToolRun run = RunTool(folder, command);
        ASSERT_TRUE(run.ran);
        ASSERT_EQ(run.status, 0) << command.join(' ').toStdString() << "\n" << run.output;
    }
    if (!host)
        return;
    const ToolRun run = RunTool(folder, {folder + "/program"});
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, ExpectedOutput(font, cases));
}

INSTANTIATE_TEST_SUITE_P(Compilers, TableBuilds, testing::ValuesIn(AllTableBuilds()),
                         [](const testing::TestParamInfo<TableBuild>& info) { return info.param.name; });

namespace {

// Texts of the default table's characters, ASCII's space to tilde, and of a table with more.
const std::vector<std::string> kTableTexts{"READY", "TEMP 21.5 C", "Hello, World! {}|~", "  ", "gjpqy_^`", ""};

std::string HexOf(const std::string& bytes)
{
    DisplayImage image{};
    for (std::size_t i = 0; i < image.size() && i < bytes.size(); ++i)
        image[i] = static_cast<std::uint8_t>(bytes[i]);
    return bytes.size() == image.size() ? Hex(image) : "(" + std::to_string(bytes.size()) + " bytes)";
}

// The command line's 280 bytes of --text TEXT --align left, with the font options given.
std::string TextBytes(const std::string& text, const std::vector<std::string>& font)
{
    std::vector<std::string> args{"--text", text, "--align", "left", "--format", "bin", "--quiet"};
    args.insert(args.end(), font.begin(), font.end());
    const Outcome made = Command(args);
    EXPECT_EQ(made.status, 0) << text << ": " << made.err;
    return HexOf(made.out);
}

std::string HostDraws(const std::vector<std::string>& texts)
{
    std::string text = R"(#include <stdio.h>
#include <string.h>
#include "font.h"
int main(void)
{
    unsigned char image[280];
    int i;
)";
    for (const std::string& line : texts)
        text += "    memset(image, 0, sizeof image);\n    font_draw(image, 0, (16 - FONT_LINE_HEIGHT) / 2, "
            + Literal(line)
            + ");\n    for (i = 0; i < 280; ++i)\n        printf(\"%02x\", image[i]);\n    printf(\"\\n\");\n";
    return text + "    return 0;\n}\n";
}

}  // namespace

TEST(FontTable, TheCommandLinesTableDrawsWhatItsTextGives)
{
    const struct {
        const char* name;
        std::vector<std::string> options;  // of the font and the table's characters
        std::vector<std::string> texts;
    } kFonts[] = {
        {"default", {}, kTableTexts},
        {"umlauts",
         {"--chars", " -~\xC3\xA4\xC3\xB6\xC3\xBC\xC3\x9F"},
         {"\xC3\xA4\xC3\xB6\xC3\xBC \xC3\x9F 20",
          "Gr\xC3\xBC\xC3\x9F"
          "e"}},
    };
    for (const auto& font : kFonts) {
        SCOPED_TRACE(font.name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path();
        std::vector<std::string> args{"--font-table", "--target", "c", "-o", (folder + "/font.h").toStdString()};
        args.insert(args.end(), font.options.begin(), font.options.end());
        const Outcome made = Command(args);
        ASSERT_EQ(made.status, 0) << made.err;
        WriteText(folder + "/main.c", HostDraws(font.texts));
        const ToolRun built = RunTool(
            folder, {"gcc", "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-o", "program", "main.c"});
        ASSERT_TRUE(built.ran);
        ASSERT_EQ(built.status, 0) << built.output;
        const ToolRun run = RunTool(folder, {folder + "/program"});
        ASSERT_TRUE(run.ran);
        std::string expected;
        std::vector<std::string> textFont;  // --chars is the table's alone
        for (const std::string& text : font.texts)
            expected += TextBytes(text, textFont) + "\n";
        EXPECT_EQ(run.output, expected);
    }
}

namespace {

// Draws a text from the PROGMEM table and sends the image as hex over the UART.
const std::string kUartTextFirmware = std::string(kAtmegaUart) + R"(#include "font.h"

static unsigned char image[280];

int main(void)
{
    unsigned i;
    uart_begin();
    font_draw(image, 0, (16 - FONT_LINE_HEIGHT) / 2, TEXT);
    for (i = 0; i < sizeof image; ++i) {
        put_hex(image[i]);
        if (i % 32 == 31)
            put('\n');
    }
    put('\n');
    uart_end();
}
)";

}  // namespace

TEST(FontTable, AnAtmegaDrawsTextFromItsFlashAsTheCommandLineDoes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const Outcome made = Command({"--font-table", "--target", "avr", "-o", (folder + "/font.h").toStdString()});
    ASSERT_EQ(made.status, 0) << made.err;
    WriteText(folder + "/firmware.c", kUartTextFirmware);
    const UartRun run = RunFirmwareOnAtmega(folder, {"-DTEXT=\"TEMP 21.5 C\""});
    EXPECT_TRUE(run.ended) << run.console;
    EXPECT_EQ(run.hex, TextBytes("TEMP 21.5 C", {})) << run.console;
}

// The same from the test's table, whose codes need 32 bits (pgm_read_dword) and whose glyphs
// reach past the line box, in each of its sizes.
TEST(FontTable, AnAtmegaReadsWideCodesFromItsFlash)
{
    for (const int lineHeight : {8, 16}) {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = dir.path();
        const FontFace font = TableFont(lineHeight, lineHeight - 2);
        WriteText(folder + "/font.h", FontTableHeader({"font", &font}, Facts(TargetType("avr"))));
        WriteText(folder + "/firmware.c", kUartTextFirmware);
        const UartRun run = RunFirmwareOnAtmega(folder, {"-DTEXT=\"Aj\\360\\237\\230\\200T\\344\\270\\255q b\""});
        EXPECT_TRUE(run.ended) << run.console;
        EXPECT_EQ(run.hex, Hex(Expected(font, U"Aj\U0001F600T\u4E2Dq b", 0, (16 - lineHeight) / 2))) << run.console;
    }
}

TEST(FontTable, TheCommandLineChoosesItsCharactersAndName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    WriteText(dir.path() + "/de.txt",
              "Gr\xC3\xBC\xC3\x9F"
              "e\r\nGr\xC3\xBC\xC3\x9F"
              "e\n");
    const struct {
        std::vector<std::string> args;
        std::string line;  // that the header holds
    } kCases[] = {
        {{}, "#define FONT_GLYPHS 95\n"},
        {{"--chars", "0-9:"}, "font_codes[FONT_GLYPHS] FONT_ATTR={48,49,50,51,52,53,54,55,56,57,58};\n"},
        {{"--chars-file", folder + "/de.txt"}, "font_codes[FONT_GLYPHS] FONT_ATTR={71,101,114,223,252};\n"},
        {{"--name", "big", "--chars", "A"}, "static rom unsigned char big_advances[BIG_GLYPHS] BIG_ATTR={8};\n"},
        {{"--size", "8", "--chars", "A"}, "#define FONT_LINE_HEIGHT 8\n#define FONT_ASCENT 7\n#define FONT_BANDS 1\n"},
        {{"--target", "arm", "--aligned", "4", "--chars", "A"},
         "#ifndef FONT_ATTR\n#define FONT_ATTR __attribute__((aligned(4)))\n#endif\n"},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args{"--font-table"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = Command(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(c.line), std::string::npos) << c.line << "\n" << run.out.substr(0, 900);
    }
    // With --source, both files; the source defines what the header declares.
    const std::string header = folder + "/font.h", source = folder + "/font.c";
    const Outcome both
        = Command({"--font-table", "--target", "arm", "--chars", "A-C", "-o", header, "--source", source});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_TRUE(ReadFile(QString::fromStdString(header))
                    .contains("extern const uint8_t font_advances[FONT_GLYPHS] FONT_ATTR;"));
    EXPECT_TRUE(ReadFile(QString::fromStdString(source)).contains("#include \"font.h\"\n"));
    EXPECT_TRUE(ReadFile(QString::fromStdString(source))
                    .contains("const uint8_t font_advances[FONT_GLYPHS] FONT_ATTR={8,8,8};"));
}

TEST(FontTable, TheCommandLineRefusesAndWritesNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string folder = dir.path().toStdString();
    WriteText(dir.path() + "/bad.txt", "ab\xFF");
    const std::string out = folder + "/font.h";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } kCases[] = {
        {{"--chars", "~- "}, 2, "--chars: the range '~' (U+007E)-' ' (U+0020) is reversed"},
        {{"--chars", "\xF4\x90\x80\x80"}, 2, "--chars holds a character beyond U+10FFFF at byte 1"},
        {{"--chars", "A\xE4\xB8\xAD"}, 1, "the font Spleen has no glyph for '\xE4\xB8\xAD' (U+4E2D)"},
        {{"--chars-file", folder + "/bad.txt"}, 1, folder + "/bad.txt is not UTF-8: byte 3 (0xFF) begins no character"},
        {{"--chars-file", folder + "/none.txt"}, 1, folder + "/none.txt"},
        {{"--chars", "A", "--chars-file", folder + "/bad.txt"}, 2, "--chars and --chars-file go separately"},
        {{"logo.png"}, 2, "--font-table writes a font: it takes no picture, --decode or --check"},
        {{"--preview"}, 2, "--font-table writes a header: it takes no --preview"},
        {{"--invert"}, 2, "--font-table keeps the font's dots"},
        {{"--type", "unsigned char"}, 2, "--header defines static arrays"},
    };
    for (const auto& c : kCases) {
        std::vector<std::string> args{"--font-table", "-o", out};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = Command(args);
        EXPECT_EQ(run.status, c.status) << c.err << "\n" << run.err;
        EXPECT_EQ(run.err.rfind("vfdconv: " + c.err, 0), 0u) << run.err;
        EXPECT_FALSE(QFile::exists(QString::fromStdString(out))) << c.err;
    }
    const Outcome chars = Command({"--chars", "A-Z", "logo.png"});
    EXPECT_EQ(chars.status, 2);
    EXPECT_EQ(chars.err.rfind("vfdconv: --chars chooses the characters of --font-table", 0), 0u) << chars.err;
}

// A table of more than 65535 columns takes 32-bit offsets, and draws its last glyphs from them.
TEST(FontTable, OffsetsPast16BitsAreWide)
{
    FontFace font = TestFont();
    font.glyphs.clear();
    for (char32_t code = 0x100; code < 0x100 + 260; ++code) {
        Glyph glyph = Block(code, 4, 0, 5, 256, 5);
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 256; ++column)
                glyph.ink[std::size_t(row * 256 + column)] = (column + row + int(code)) % 3 == 0 || column < 2;
        font.glyphs.push_back(glyph);
    }
    const std::string header = FontTableHeader({"font", &font}, Facts(TargetType("c")));
    EXPECT_NE(header.find("static const uint32_t font_offsets[FONT_GLYPHS + 1] FONT_ATTR={0,256,512,"),
              std::string::npos);
    EXPECT_NE(header.find("static const uint16_t font_codes[FONT_GLYPHS] FONT_ATTR={256,257,"), std::string::npos);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    WriteText(dir.path() + "/font.h", header);
    // The last glyphs, each 256 columns from 4 apart, from the left edge and moved right (the
    // layout it is compared with keeps only the display's columns, so it moves right alone).
    const std::vector<DrawCase> cases{{"\xC5\x80\xC5\x81\xC5\x82", U"\u0140\u0141\u0142", 0, 4},
                                      {"\xC5\x82", U"\u0142", 60, 6}};
    WriteText(dir.path() + "/main.c", HostMain(cases));
    const ToolRun built = RunTool(
        dir.path(), {"gcc", "-std=c99", "-Wall", "-Wextra", "-Wpedantic", "-Werror", "-o", "program", "main.c"});
    ASSERT_TRUE(built.ran);
    ASSERT_EQ(built.status, 0) << built.output;
    const ToolRun run = RunTool(dir.path(), {dir.path() + "/program"});
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.output, ExpectedOutput(font, cases));
}
