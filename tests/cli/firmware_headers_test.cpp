#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <array>
#include <functional>

#include "command_runner.h"
#include "picture_writers.h"
#include "test_pictures.h"
#include "tool_run.h"

// Every preset's header as the compilers of firmware take it: two units that
// include it, linked, with the warnings as errors; and an emulated ATmega328P
// that sends the array from its flash.

namespace {

using Dots = std::function<bool(int column, int row)>;

// The test's own pictures, whose dots are known by construction.
bool LogoDot(int column, int row) { return (column * 3 + row * 5) % 7 < 3; }
bool FrameDot(int frame, int column, int row) { return (column + 2 * row + frame) % 5 == 0; }
constexpr int kFrames = 3;

// The display's bytes: the upper band's columns, then the lower's, the top row in the high bit.
std::string HexBytes(const Dots& lit)
{
    std::string hex;
    for (int band = 0; band < 2; ++band)
        for (int column = 0; column < 140; ++column) {
            int byte = 0;
            for (int i = 0; i < 8; ++i)
                byte |= lit(column, band * 8 + i) ? 0x80 >> i : 0;
            hex += QString::asprintf("%02x", byte).toStdString();
        }
    return hex;
}

// logo.png, and anim.gif whose frame f shows FrameDot(f) for (f + 1) tenths of a second.
void SavePictures(TestFiles& files)
{
    files.Save(
        PatternPicture(140, 16, [](int x, int y) { return LogoDot(x, y) ? QColor(0, 0, 255) : QColor(0, 0, 0); }),
        "logo.png");
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255)};
    std::vector<GifFrame> frames;
    for (int f = 0; f < kFrames; ++f) {
        QImage indexed(140, 16, QImage::Format_Indexed8);
        indexed.setColorTable(colours);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x)
                indexed.setPixel(x, y, FrameDot(f, x, y) ? 1 : 0);
        frames.push_back({indexed, 0, 0, 1, -1, 10 * (f + 1)});
    }
    files.Write(EncodeAnimatedGif(140, 16, colours, frames), "anim.gif");
}

// The two units: main and other include both headers; other reads the bytes.
constexpr const char* kUnits = R"(unsigned char logo_byte(unsigned i);
unsigned char anim_byte(unsigned f, unsigned i);
)";
constexpr const char* kOther = R"(#include "logo.h"
#include "anim.h"
#include "units.h"
#ifdef __AVR__
#define READ(p) pgm_read_byte(p)
#else
#define READ(p) (*(p))
#endif
unsigned char logo_byte(unsigned i) { return READ(&logo[i]); }
unsigned char anim_byte(unsigned f, unsigned i) { return READ(&anim[f][i]); }
)";
// On the build machine: prints what it sees, for the test to compare.
constexpr const char* kHostMain = R"(#include <stdio.h>
#include "logo.h"
#include "anim.h"
#include "units.h"
int main(void)
{
    unsigned i, f;
    printf("%d %d %d %d %d %d\n", LOGO_WIDTH, LOGO_HEIGHT, LOGO_SIZE, (int)sizeof logo, ANIM_FRAMES,
           (int)(sizeof anim / sizeof anim[0]));
    for (i = 0; i < LOGO_SIZE; ++i)
        printf("%02x", logo_byte(i));
    printf("\n");
    for (f = 0; f < ANIM_FRAMES; ++f) {
        printf("%lu:", (unsigned long)anim_delays_ms[f]);
        for (i = 0; i < ANIM_SIZE; ++i)
            printf("%02x", anim_byte(f, i));
        printf("\n");
    }
    return 0;
}
)";
constexpr const char* kFirmwareMain = R"(#include "logo.h"
#include "anim.h"
#include "units.h"
volatile unsigned char sink;
int main(void)
{
    unsigned i, f;
    for (i = 0; i < LOGO_SIZE; ++i)
        sink = logo_byte(i);
    for (f = 0; f < ANIM_FRAMES; ++f)
        for (i = 0; i < ANIM_SIZE; ++i)
            sink = anim_byte(f, i);
    return 0;
}
)";

std::string HostOutput()
{
    std::string text = "140 16 280 280 " + std::to_string(kFrames) + " " + std::to_string(kFrames) + "\n";
    text += HexBytes(LogoDot) + "\n";
    for (int f = 0; f < kFrames; ++f)
        text += std::to_string(100 * (f + 1)) + ":"
            + HexBytes([f](int column, int row) { return FrameDot(f, column, row); }) + "\n";
    return text;
}

// What a build asks of the arrays' attribute, and where the linked program shows it.
struct Placing {
    std::vector<std::string> options;  // --attribute, --section, --aligned
    QStringList defines;  // the build's own NAME_ATTR, over the header's default
    QString section;  // where every copy of logo and anim lands, or empty
    unsigned aligned = 1;  // what their addresses are a multiple of
};

struct Build {
    std::string name;  // for the test's name
    std::string target;
    Compiler compiler;
    QString standard;
    bool source;  // --source: the definitions in logo.c and anim.c
    Placing placing = {};
};

std::vector<Build> Builds()
{
    const struct {
        const char* target;
        Compiler compiler;
        std::vector<QString> standards;
    } kinds[] = {
        {"c18", Compiler::Gcc, {"c99", "c11"}},    {"c18", Compiler::Gxx, {"c++17"}},
        {"xc8", Compiler::Gcc, {"c99", "c11"}},    {"xc8", Compiler::Gxx, {"c++17"}},
        {"avr", Compiler::Gcc, {"c99", "c11"}},    {"avr", Compiler::Gxx, {"c++17"}},
        {"arm", Compiler::Gcc, {"c99", "c11"}},    {"arm", Compiler::Gxx, {"c++17"}},
        {"sdcc", Compiler::Gcc, {"c99", "c11"}},   {"sdcc", Compiler::Gxx, {"c++17"}},
        {"c", Compiler::Gcc, {"c99", "c11"}},      {"c", Compiler::Gxx, {"c++17"}},
        {"avr", Compiler::AvrGcc, {"c99", "c11"}}, {"arm", Compiler::ArmGcc, {"c99", "c11"}},
        {"sdcc", Compiler::Sdcc, {"c99", "c11"}},
    };
    std::vector<Build> builds;
    for (const auto& kind : kinds)
        for (const QString& standard : kind.standards)
            for (const bool source : {false, true}) {
                std::string name = std::string(kind.target) + "_" + CompilerName(kind.compiler) + "_"
                    + QString(standard).remove('+').toStdString() + (source ? "_source" : "_static");
                builds.push_back({name, kind.target, kind.compiler, standard, source});
            }
    // A row for each compiler with an attribute: the options' default, or a build's -D over the
    // empty one of a preset that takes no options. Sections the default link scripts keep apart
    // (an orphan, not .rodata.*) show in the linked program by their names.
    const QString onC18 = R"(-DLOGO_ATTR=__attribute__((section("vfd_logo"), aligned(64))))";
    const QString animOnC18 = R"(-DANIM_ATTR=__attribute__((section("vfd_logo"), aligned(64))))";
    const struct {
        const char* name;
        const char* target;
        Compiler compiler;
        QString standard;
        Placing placing;
    } placed[] = {
        {"c_gcc_c11", "c", Compiler::Gcc, "c11", {{"--section", "vfd_logo", "--aligned", "256"}, {}, "vfd_logo", 256}},
        {"c18_gxx_c++17", "c18", Compiler::Gxx, "c++17", {{}, {onC18, animOnC18}, "vfd_logo", 64}},
        {"avr_avrgcc_c11",
         "avr",
         Compiler::AvrGcc,
         "c11",
         {{"--attribute", "__attribute__((aligned(128)))"}, {}, "", 128}},
        {"arm_armgcc_c11",
         "arm",
         Compiler::ArmGcc,
         "c11",
         {{"--attribute", R"(__attribute__((section("vfd_logo"))))", "--aligned", "32"}, {}, "vfd_logo", 32}},
        {"sdcc_sdcc_c11", "sdcc", Compiler::Sdcc, "c11", {{}, {"-DLOGO_ATTR=", "-DANIM_ATTR="}, "", 1}},
    };
    for (const auto& row : placed)
        for (const bool source : {false, true})
            builds.push_back({std::string("placed_") + QString(row.name).remove('+').toStdString()
                                  + (source ? "_source" : "_static"),
                              row.target, row.compiler, row.standard, source, row.placing});
    return builds;
}

// The symbol table's tool of the compiler's binaries; SDCC's have none.
QString Objdump(Compiler compiler)
{
    switch (compiler) {
    case Compiler::Gcc:
    case Compiler::Gxx: return "objdump";
    case Compiler::AvrGcc: return "avr-objdump";
    case Compiler::ArmGcc: return "arm-none-eabi-objdump";
    case Compiler::Sdcc: return {};
    }
    return {};
}

// Every copy of `symbol` in `objdump -t`'s lines ("address flags section size name"): its section
// and address.
std::vector<std::pair<QString, unsigned long long>> Placed(const std::string& table, const QString& symbol)
{
    std::vector<std::pair<QString, unsigned long long>> copies;
    for (const QString& line : QString::fromStdString(table).split('\n')) {
        const QStringList fields = line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        if (fields.size() >= 5 && fields.back() == symbol && line.contains(" O "))
            copies.push_back({fields[fields.size() - 3], fields.front().toULongLong(nullptr, 16)});
    }
    return copies;
}

class HeaderBuilds : public testing::TestWithParam<Build> { };

}  // namespace

TEST_P(HeaderBuilds, CompileAndLinkFromTwoUnits)
{
    const Build& build = GetParam();
    TestFiles files;
    SavePictures(files);
    const QString folder = files.Path("");
    // logo.h of the picture, anim.h of the animation, each with its source when the build takes one.
    const std::vector<std::pair<QString, std::vector<std::string>>> headers{
        {"logo", {files.Path("logo.png").toStdString()}},
        {"anim", {"--frames", "--name", "anim", files.Path("anim.gif").toStdString()}}};
    for (const auto& [name, inputs] : headers) {
        std::vector<std::string> args{"--header", "--target", build.target, "-o",
                                      files.Path(name + ".h").toStdString()};
        if (build.source)
            args.insert(args.end(), {"--source", files.Path(name + ".c").toStdString()});
        args.insert(args.end(), build.placing.options.begin(), build.placing.options.end());
        args.insert(args.end(), inputs.begin(), inputs.end());
        const Outcome made = Command(args);
        ASSERT_EQ(made.status, 0) << made.err;
    }
    const bool host = OnHost(build.compiler);
    WritePgmspaceStub(folder);
    files.Write(kUnits, "units.h");
    files.Write(kOther, "other.c");
    files.Write(host ? kHostMain : kFirmwareMain, "main.c");
    const QStringList units
        = build.source ? QStringList{"main.c", "other.c", "logo.c", "anim.c"} : QStringList{"main.c", "other.c"};
    for (const QStringList& command :
         BuildCommands(build.compiler, build.target, build.standard, build.placing.defines, units)) {
        const ToolRun run = RunTool(folder, command);
        ASSERT_TRUE(run.ran);
        ASSERT_EQ(run.status, 0) << command.join(' ').toStdString() << "\n"
                                 << run.output << "\nlogo.h:\n"
                                 << ReadFile(files.Path("logo.h")).left(600).toStdString();
    }
    if (host) {
        const ToolRun run = RunTool(folder, {folder + "/program"});
        ASSERT_TRUE(run.ran);
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.output, HostOutput());
    }
    if (build.placing.options.empty() && build.placing.defines.isEmpty())
        return;
    const QString objdump = Objdump(build.compiler);
    if (objdump.isEmpty())
        return;
    const ToolRun table = RunTool(folder, {objdump, "-t", "-C", host ? "program" : "program.elf"});
    ASSERT_TRUE(table.ran);
    for (const QString symbol : {"logo", "anim", "anim_delays_ms"}) {
        const auto copies = Placed(table.output, symbol);
        // Static definitions give a copy to each unit that uses them, --source one; the
        // firmware's main reads no delays, which the compiler may then leave out.
        EXPECT_TRUE(!copies.empty() || symbol == QString("anim_delays_ms")) << symbol.toStdString() << "\n"
                                                                            << table.output;
        for (const auto& [section, address] : copies) {
            if (!build.placing.section.isEmpty()) {
                EXPECT_EQ(section, build.placing.section) << symbol.toStdString() << "\n" << table.output;
            }
            EXPECT_EQ(address % build.placing.aligned, 0u) << symbol.toStdString() << "\n" << table.output;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Presets, HeaderBuilds, testing::ValuesIn(Builds()),
                         [](const testing::TestParamInfo<Build>& info) { return info.param.name; });

namespace {

// Sends the array as hex text over the UART, then a terminator, then sleeps with interrupts off.
const std::string kUartFirmware = std::string(kAtmegaUart) + R"(#include "logo.h"

int main(void)
{
    unsigned i;
    uart_begin();
    for (i = 0; i < LOGO_SIZE; ++i) {
        put_hex(pgm_read_byte(&logo[i]));
        if (i % 32 == 31)
            put('\n');
    }
    put('\n');
    uart_end();
}
)";

}  // namespace

TEST(Firmware, AnAtmegaSendsTheArrayFromItsFlash)
{
    TestFiles files;
    SavePictures(files);
    const Outcome made = Command({"--header", "--target", "avr", "-o", files.Path("logo.h").toStdString(),
                                  files.Path("logo.png").toStdString()});
    ASSERT_EQ(made.status, 0) << made.err;
    files.Write(kUartFirmware.c_str(), "firmware.c");
    const UartRun sent = RunFirmwareOnAtmega(files.Path(""));
    EXPECT_TRUE(sent.ended) << sent.console;
    EXPECT_EQ(sent.hex, HexBytes(LogoDot)) << sent.console;
}

namespace {

// A link of the logo alone, as a firmware's own script lays out its flash: the section the
// option names lands where the script says, apart from the code and the other constants.
constexpr const char* kPlacingScript = R"(ENTRY(byte_at)
SECTIONS
{
    . = 0x08000000;
    .text : { *(.text*) *(.rodata) }
    . = 0x08010000;
    .rodata.logo : { KEEP(*(.rodata.logo)) }
}
)";
constexpr const char* kPlacingUnit = R"(#include "logo.h"
unsigned char byte_at(unsigned i) { return logo[i]; }
)";

}  // namespace

TEST(Firmware, AnArmLinkerScriptPlacesTheSectionThatTheHeaderNames)
{
    TestFiles files;
    SavePictures(files);
    const Outcome made = Command({"--header", "--target", "arm", "--section", ".rodata.logo", "--aligned", "16", "-o",
                                  files.Path("logo.h").toStdString(), files.Path("logo.png").toStdString()});
    ASSERT_EQ(made.status, 0) << made.err;
    files.Write(kPlacingUnit, "unit.c");
    files.Write(kPlacingScript, "placing.ld");
    const QString folder = files.Path("");
    for (const QStringList& command :
         {QStringList{"arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-Os", "-std=c11", "-Wall", "-Wextra",
                      "-Wpedantic", "-Werror", "-c", "unit.c"},
          QStringList{"arm-none-eabi-ld", "-T", "placing.ld", "-o", "placed.elf", "unit.o"}}) {
        const ToolRun run = RunTool(folder, command);
        ASSERT_TRUE(run.ran);
        ASSERT_EQ(run.status, 0) << command.join(' ').toStdString() << "\n" << run.output;
    }
    // "Idx Name Size VMA ...": the section holds the 280 bytes, 0x118, at the script's address.
    const ToolRun headers = RunTool(folder, {"arm-none-eabi-objdump", "-h", "placed.elf"});
    ASSERT_TRUE(headers.ran);
    EXPECT_TRUE(QRegularExpression(R"(\n\s*\d+\s+\.rodata\.logo\s+00000118\s+08010000\s)")
                    .match(QString::fromStdString(headers.output))
                    .hasMatch())
        << headers.output;
    const ToolRun symbols = RunTool(folder, {"arm-none-eabi-nm", "placed.elf"});
    ASSERT_TRUE(symbols.ran);
    EXPECT_NE(symbols.output.find("08010000 r logo\n"), std::string::npos) << symbols.output;
}

namespace {

// --strip's header in firmware: a strip of the logo's dots, 23 columns wide.
constexpr int kStripColumns = 23;

std::string StripPicture(TestFiles& files)
{
    return files
        .Save(PatternPicture(kStripColumns, 16,
                             [](int x, int y) { return LogoDot(x, y) ? QColor(0, 0, 255) : QColor(0, 0, 0); }),
              "wide.png")
        .toStdString();
}

// The frames of --scroll as hex, a line each.
std::string ScrollHex(const std::string& picture, int step)
{
    const Outcome run = Command({"--scroll", "--step", std::to_string(step), "--format", "bin", picture});
    EXPECT_EQ(run.status, 0) << run.err;
    std::string hex;
    for (std::size_t i = 0; i < run.out.size(); ++i)
        hex += QString::asprintf("%02x", static_cast<unsigned char>(run.out[i])).toStdString()
            + (i % 280 == 279 ? "\n" : "");
    return hex;
}

// Two units call NAME_window: the main one for odd frames, the other for even ones.
constexpr const char* kStripOther = R"(#include "logo.h"
void other_window(unsigned char image[280], unsigned offset);
void other_window(unsigned char image[280], unsigned offset) { logo_window(image, offset); }
)";

constexpr const char* kStripHostMain = R"(#include <stdio.h>
#include "logo.h"
void other_window(unsigned char image[280], unsigned offset);
int main(void)
{
    unsigned char image[280];
    unsigned k, i;
    for (k = 0; k < LOGO_FRAMES; ++k) {
        if (k % 2)
            logo_window(image, k * LOGO_STEP);
        else
            other_window(image, k * LOGO_STEP);
        for (i = 0; i < LOGO_SIZE; ++i)
            printf("%02x", image[i]);
        printf("\n");
    }
    return 0;
}
)";

constexpr const char* kStripFirmwareMain = R"(#include "logo.h"
#ifdef __SDCC
#define FAR __xdata
#else
#define FAR
#endif
void other_window(unsigned char image[280], unsigned offset);
volatile unsigned char sink;
static FAR unsigned char image[LOGO_SIZE];
int main(void)
{
    unsigned k, i;
    for (k = 0; k < LOGO_FRAMES; ++k) {
        if (k % 2)
            logo_window(image, k * LOGO_STEP);
        else
            other_window(image, k * LOGO_STEP);
        for (i = 0; i < LOGO_SIZE; ++i)
            sink = image[i];
    }
    return 0;
}
)";

class StripBuilds : public testing::TestWithParam<Build> { };

}  // namespace

// Every preset's --strip header, with every compiler, from two units; on the host, frame k is
// NAME_window(image, k * NAME_STEP), the bytes of --scroll.
TEST_P(StripBuilds, EveryFrameFromTheStrip)
{
    const Build& build = GetParam();
    TestFiles files;
    const std::string picture = StripPicture(files);
    const QString folder = files.Path("");
    std::vector<std::string> args{"--strip",  "--step",     "5",  "--header",
                                  "--target", build.target, "-o", files.Path("logo.h").toStdString()};
    if (build.source)
        args.insert(args.end(), {"--source", files.Path("logo.c").toStdString()});
    args.insert(args.end(), build.placing.options.begin(), build.placing.options.end());
    args.push_back(picture);
    const Outcome made = Command(args);
    ASSERT_EQ(made.status, 0) << made.err;
    const bool host = OnHost(build.compiler);
    WritePgmspaceStub(folder);
    files.Write(kStripOther, "other.c");
    files.Write(host ? kStripHostMain : kStripFirmwareMain, "main.c");
    const QStringList units
        = build.source ? QStringList{"main.c", "other.c", "logo.c"} : QStringList{"main.c", "other.c"};
    for (const QStringList& command :
         BuildCommands(build.compiler, build.target, build.standard, build.placing.defines, units)) {
        const ToolRun run = RunTool(folder, command);
        ASSERT_TRUE(run.ran);
        ASSERT_EQ(run.status, 0) << command.join(' ').toStdString() << "\n"
                                 << run.output << "\nlogo.h:\n"
                                 << ReadFile(files.Path("logo.h")).right(900).toStdString();
    }
    if (!host)
        return;
    const ToolRun run = RunTool(folder, {folder + "/program"});
    ASSERT_TRUE(run.ran);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, ScrollHex(picture, 5));
}

INSTANTIATE_TEST_SUITE_P(Presets, StripBuilds, testing::ValuesIn(Builds()),
                         [](const testing::TestParamInfo<Build>& info) { return info.param.name; });

namespace {

// Makes each frame from the strip in flash and sends it as hex, a line a frame, then END.
const std::string kStripUartFirmware = std::string(kAtmegaUart) + R"(#include "logo.h"

int main(void)
{
    static unsigned char image[LOGO_SIZE];
    unsigned k, i;
    uart_begin();
    for (k = 0; k < LOGO_FRAMES; ++k) {
        logo_window(image, k * LOGO_STEP);
        for (i = 0; i < LOGO_SIZE; ++i)
            put_hex(image[i]);
        put('\n');
    }
    uart_end();
}
)";

}  // namespace

TEST(Firmware, AnAtmegaPlaysTheScrollFromTheStripInItsFlash)
{
    TestFiles files;
    const std::string picture = StripPicture(files);
    const Outcome made = Command(
        {"--strip", "--step", "20", "--header", "--target", "avr", "-o", files.Path("logo.h").toStdString(), picture});
    ASSERT_EQ(made.status, 0) << made.err;
    files.Write(kStripUartFirmware.c_str(), "firmware.c");
    const UartRun sent = RunFirmwareOnAtmega(files.Path(""));
    EXPECT_TRUE(sent.ended) << sent.console;
    std::string frames = ScrollHex(picture, 20);
    frames.erase(std::remove(frames.begin(), frames.end(), '\n'), frames.end());
    EXPECT_EQ(frames.size(), std::size_t(9 * 560));  // ceil((23 + 140) / 20) frames
    EXPECT_EQ(sent.hex, frames) << sent.console;
}
