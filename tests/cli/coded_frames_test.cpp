#include <gtest/gtest.h>

#include <QRegularExpression>
#include <iostream>

#include "command_runner.h"
#include "picture_writers.h"
#include "test_pictures.h"
#include "tool_run.h"

// Headers of coded frames as firmware takes them: every compiler builds the decoder without a
// warning, the host's runs it, and an emulated ATmega328P plays every frame from its flash; each
// gives the bytes of the uncompressed --frames.

namespace {

// An animation that reaches every op: a scroll by 1 column, then by 3, frames left as they were,
// one all lit, one all dark, and noise.
constexpr int kFrames = 16;
bool Dot(int frame, int column, int row)
{
    const auto marks = [](int x, int y) { return x % 9 < 6 && y > 2 && y < 13 && (x * 5 + y * 3) % 7 < 4; };
    if (frame < 6)
        return marks(column + frame, row);
    if (frame < 10)
        return marks(column + 5 + 3 * (frame - 5), row);
    if (frame < 12)
        return marks(column + 17, row);
    if (frame == 12)
        return true;
    if (frame == 13)
        return false;
    return (column * 7919 + row * 104729 + frame * 31) % 11 < 5;
}

// The display's bytes of a frame, as hex: the upper band's columns, then the lower's, the top row in bit 7.
std::string HexFrame(int frame)
{
    std::string hex;
    for (int band = 0; band < 2; ++band)
        for (int column = 0; column < 140; ++column) {
            int byte = 0;
            for (int i = 0; i < 8; ++i)
                byte |= Dot(frame, column, band * 8 + i) ? 0x80 >> i : 0;
            hex += QString::asprintf("%02x", byte).toStdString();
        }
    return hex;
}

void SaveAnimation(TestFiles& files)
{
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255)};
    std::vector<GifFrame> frames;
    for (int f = 0; f < kFrames; ++f) {
        QImage indexed(140, 16, QImage::Format_Indexed8);
        indexed.setColorTable(colours);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x)
                indexed.setPixel(x, y, Dot(f, x, y) ? 1 : 0);
        frames.push_back({indexed, 0, 0, 1, -1, 5});
    }
    files.Write(EncodeAnimatedGif(140, 16, colours, frames), "anim.gif");
}

// What --frames gives uncompressed, a frame's hex a line.
std::string UncompressedFrames(TestFiles& files)
{
    const Outcome raw = Command({"--frames", "--format", "bin", files.Path("anim.gif").toStdString()});
    EXPECT_EQ(raw.status, 0) << raw.err;
    std::string lines;
    for (std::size_t i = 0; i < raw.out.size(); ++i)
        lines += QString::asprintf("%02x", static_cast<unsigned char>(raw.out[i])).toStdString()
            + ((i + 1) % 280 == 0 ? "\n" : "");
    return lines;
}

// Two units include the header; `other` plays the frames into an image.
constexpr const char* kOther = R"(#include "anim.h"
#include "units.h"
void play(unsigned index, unsigned char image[280]) { anim_decode(index, image); }
)";
constexpr const char* kUnits = "void play(unsigned index, unsigned char image[280]);\n";
constexpr const char* kHostMain = R"(#include <stdio.h>
#include "anim.h"
#include "units.h"
int main(void)
{
    static unsigned char image[280];
    unsigned f, i;
    for (f = 0; f < ANIM_FRAMES; ++f) {
        play(f, image);
        for (i = 0; i < ANIM_SIZE; ++i)
            printf("%02x", image[i]);
        printf("\n");
    }
    return 0;
}
)";
constexpr const char* kFirmwareMain = R"(#include "anim.h"
#include "units.h"
#ifdef __SDCC
static __xdata unsigned char image[280];
#else
static unsigned char image[280];
#endif
volatile unsigned char sink;
int main(void)
{
    unsigned f;
    for (f = 0; f < ANIM_FRAMES; ++f) {
        play(f, image);
        sink = image[f];
    }
    return 0;
}
)";

// What the host's gcc prints playing anim.h, built from two units at `standard`.
std::string PlayedOnHost(TestFiles& files, const QString& standard)
{
    files.Write(kUnits, "units.h");
    files.Write(kOther, "other.c");
    files.Write(kHostMain, "main.c");
    for (const QStringList& command : BuildCommands(Compiler::Gcc, "c", standard, {}, {"main.c", "other.c"})) {
        const ToolRun built = RunTool(files.Path(""), command);
        if (built.status != 0) {
            ADD_FAILURE() << command.join(' ').toStdString() << "\n" << built.output;
            return {};
        }
    }
    return RunTool(files.Path(""), {files.Path("program")}).output;
}

struct Build {
    std::string name;
    std::string target;
    Compiler compiler;
    QString standard;
    bool source;
};

std::vector<Build> Builds()
{
    std::vector<Build> builds;
    const struct {
        const char* target;
        Compiler compiler;
        std::vector<QString> standards;
    } kinds[] = {
        {"c18", Compiler::Gcc, {"c99", "c11"}},    {"c18", Compiler::Gxx, {"c++17"}},
        {"avr", Compiler::Gcc, {"c99", "c11"}},    {"avr", Compiler::Gxx, {"c++17"}},
        {"sdcc", Compiler::Gcc, {"c99"}},          {"c", Compiler::Gcc, {"c99", "c11"}},
        {"c", Compiler::Gxx, {"c++17"}},           {"avr", Compiler::AvrGcc, {"c99", "c11"}},
        {"arm", Compiler::ArmGcc, {"c99", "c11"}}, {"sdcc", Compiler::Sdcc, {"c99", "c11"}},
    };
    for (const auto& kind : kinds)
        for (const QString& standard : kind.standards)
            for (const bool source : {false, true})
                builds.push_back({std::string(kind.target) + "_" + CompilerName(kind.compiler) + "_"
                                      + QString(standard).remove('+').toStdString() + (source ? "_source" : ""),
                                  kind.target, kind.compiler, standard, source});
    return builds;
}

class CodedBuilds : public testing::TestWithParam<Build> { };

}  // namespace

TEST_P(CodedBuilds, EveryCodingDecodesToTheUncompressedFrames)
{
    const Build& build = GetParam();
    TestFiles files;
    SaveAnimation(files);
    std::string want;
    for (int f = 0; f < kFrames; ++f)
        want += HexFrame(f) + "\n";
    ASSERT_EQ(UncompressedFrames(files), want);
    const bool host = OnHost(build.compiler);
    WritePgmspaceStub(files.Path(""));
    files.Write(kUnits, "units.h");
    files.Write(kOther, "other.c");
    files.Write(host ? kHostMain : kFirmwareMain, "main.c");
    QStringList units{"main.c", "other.c"};
    if (build.source)
        units << "anim.c";
    for (const char* coding : {"rle", "delta", "auto"}) {
        SCOPED_TRACE(coding);
        std::vector<std::string> args{"--frames", "--header", "--compress", coding, "--name",
                                      "anim",     "--target", build.target, "-o",   files.Path("anim.h").toStdString()};
        if (build.source)
            args.insert(args.end(), {"--source", files.Path("anim.c").toStdString()});
        args.push_back(files.Path("anim.gif").toStdString());
        const Outcome made = Command(args);
        ASSERT_EQ(made.status, 0) << made.err;
        for (const QStringList& command : BuildCommands(build.compiler, build.target, build.standard, {}, units)) {
            const ToolRun run = RunTool(files.Path(""), command);
            ASSERT_TRUE(run.ran);
            ASSERT_EQ(run.status, 0) << command.join(' ').toStdString() << "\n" << run.output;
        }
        if (host) {
            const ToolRun run = RunTool(files.Path(""), {files.Path("program")});
            ASSERT_TRUE(run.ran);
            EXPECT_EQ(run.output, want);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Presets, CodedBuilds, testing::ValuesIn(Builds()),
                         [](const testing::TestParamInfo<Build>& info) { return info.param.name; });

namespace {

// Plays every frame from flash, timing each decode with Timer 1 at the CPU's clock, and sends
// each frame's hex in short lines, then its cycles, over the UART; then a terminator, and sleeps.
constexpr const char* kUartMain = R"(#include "anim.h"

int main(void)
{
    static unsigned char image[280];
    uint16_t f, i, cycles;
    uart_begin();
    TCCR1B = 1 << CS10;
    for (f = 0; f < ANIM_FRAMES; ++f) {
        TCNT1 = 0;
        anim_decode(f, image);
        cycles = TCNT1;
        for (i = 0; i < ANIM_SIZE; ++i) {
            put_hex(image[i]);
            if (i % 28 == 27)
                put('\n'); /* the console's lines are short */
        }
        put('t');
        put_hex(cycles >> 8);
        put_hex(cycles & 255);
        put('\n');
    }
    uart_end();
}
)";

}  // namespace

// The cycles that each decode takes are printed for the bench's and README's figures, and bound
// here only by what Timer 1 can count.
TEST(Firmware, AnAtmegaPlaysEveryCodedFrameFromItsFlash)
{
    TestFiles files;
    SaveAnimation(files);
    const std::string want = UncompressedFrames(files);
    for (const char* coding : {"rle", "delta", "auto"}) {
        SCOPED_TRACE(coding);
        const Outcome made = Command({"--frames", "--header", "--compress", coding, "--name", "anim", "--target", "avr",
                                      "-o", files.Path("anim.h").toStdString(), files.Path("anim.gif").toStdString()});
        ASSERT_EQ(made.status, 0) << made.err;
        files.Write(QByteArray(kAtmegaUart) + kUartMain, "firmware.c");
        const UartRun run = RunFirmwareOnAtmega(files.Path(""));
        std::string sent, frame;
        int most = 0;
        for (const std::string& text : run.lines) {
            const QString line = QString::fromStdString(text);
            if (QRegularExpression("^[0-9a-f]+$").match(line).hasMatch())
                frame += text;
            if (QRegularExpression("^t[0-9a-f]{4}$").match(line).hasMatch()) {
                sent += frame + "\n";
                frame.clear();
                most = std::max(most, line.mid(1).toInt(nullptr, 16));
            }
        }
        EXPECT_TRUE(run.ended) << run.console;
        EXPECT_EQ(sent, want);
        std::cout << coding << ": at most " << most << " AVR cycles a frame\n";
    }
}

// A raw animation over avr-gcc's bound is refused, coded it fits; options that cannot code
// frames are refused; a coded header whose data are damaged is refused saying where.
TEST(CodedFrames, Refusals)
{
    TestFiles files;
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255)};
    std::vector<GifFrame> frames;
    for (int f = 0; f < 118; ++f) {
        QImage indexed(140, 16, QImage::Format_Indexed8);
        indexed.setColorTable(colours);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x)
                indexed.setPixel(x, y, (x + f) % 10 < 3 ? 1 : 0);
        frames.push_back({indexed, 0, 0, 1, -1, 5});
    }
    const std::string gif = files.Write(EncodeAnimatedGif(140, 16, colours, frames), "long.gif").toStdString();
    const std::string header = files.Path("long.h").toStdString();
    // 118 frames of 280 bytes: 33,040, over 32,767.
    const Outcome raw = Command({"--frames", "--header", "--target", "avr", "-o", header, gif});
    EXPECT_EQ(raw.status, 1);
    EXPECT_EQ(raw.err,
              "vfdconv: logo would hold 33,040 bytes, and avr-gcc holds at most 32,767 in one array: use "
              "--compress\n");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(header)));
    const Outcome text = Command({"--frames", "--target", "avr", gif});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.err.find("33,040 bytes, and avr-gcc holds at most 32,767"), std::string::npos) << text.err;
    EXPECT_EQ(Command({"--frames", "--header", "--target", "arm", gif}).status, 0);
    ASSERT_EQ(Command({"--frames", "--header", "--target", "avr", "--compress", "auto", "-o", header, gif}).status, 0);
    const Outcome check = Command({"--check", header, "--frames", gif});
    EXPECT_EQ(check.status, 0) << check.err;

    const std::string usage = "vfdconv: --compress codes the frames of a header: it needs --frames or --scroll, and "
                              "--header (see vfdconv --help)\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--compress", "rle", "--header", gif},
          {"--compress", "auto", "--frames", gif},
          {"--compress", "delta", "--frames", "--format", "bin", "-o", files.Path("x.bin").toStdString(), gif}}) {
        const Outcome refused = Command(args);
        EXPECT_EQ(refused.status, 2);
        EXPECT_EQ(refused.err, usage);
    }
    EXPECT_EQ(Command({"--compress", "zip", "--frames", "--header", gif}).status, 2);

    // The coded header, its last offset one short of its bytes, then a byte that runs past the display.
    QString text2 = ReadFile(QString::fromStdString(header));
    const QRegularExpression offsets(R"(logo_offsets\[LOGO_FRAMES\] LOGO_ATTR=\{([0-9,\n]*)\})");
    const QRegularExpressionMatch found = offsets.match(text2);
    ASSERT_TRUE(found.hasMatch()) << text2.toStdString();
    QStringList values = found.captured(1).split(QRegularExpression("[,\n]"), Qt::SkipEmptyParts);
    const QString last = values.back();
    values.back() = QString::number(last.toInt() - 1);
    files.Write(QString(text2).replace(found.captured(1), values.join(',') + ",").toUtf8(), "cut.h");
    const Outcome cut = Command({"--decode", files.Path("cut.h").toStdString(), "--preview"});
    EXPECT_EQ(cut.status, 1);
    EXPECT_EQ(cut.err,
              "vfdconv: " + files.Path("cut.h").toStdString()
                  + ": logo_coded: the last frame ends at coded "
                    "byte "
                  + std::to_string(last.toInt() - 1) + " of " + last.toStdString() + "\n");
}

// Past 65,535 coded bytes the offsets take 32 bits: noise, which stays raw, in 240 frames.
TEST(CodedFrames, OffsetsPast16Bits)
{
    TestFiles files;
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255)};
    std::vector<GifFrame> frames;
    std::uint32_t seed = 1;
    for (int f = 0; f < 240; ++f) {
        QImage indexed(140, 16, QImage::Format_Indexed8);
        indexed.setColorTable(colours);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x) {
                seed = seed * 1103515245u + 12345u;
                indexed.setPixel(x, y, (seed >> 16) & 1);
            }
        frames.push_back({indexed, 0, 0, 1, -1, 5});
    }
    files.Write(EncodeAnimatedGif(140, 16, colours, frames), "anim.gif");
    const std::string want = UncompressedFrames(files);
    ASSERT_EQ(want.size(), 240u * 561);
    const Outcome made = Command({"--frames", "--header", "--compress", "auto", "--name", "anim", "--target", "c", "-o",
                                  files.Path("anim.h").toStdString(), files.Path("anim.gif").toStdString()});
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_TRUE(ReadFile(files.Path("anim.h")).contains("static const uint32_t anim_offsets[ANIM_FRAMES]"));
    EXPECT_EQ(PlayedOnHost(files, "c99"), want);
}

// Offsets of empty frames cost two characters each: more frames than an animation may have are refused.
TEST(CodedFrames, MoreFramesThanAnAnimationMayHaveAreRefused)
{
    for (const int frames : {1000, 1001}) {
        // Dark runs of 255 and 25, then frames that change nothing.
        std::string text = "static const unsigned char a_coded[3]={0x80,0xFF,0x99};\n"
                           "static const unsigned int a_offsets[]={3";
        for (int f = 1; f < frames; ++f)
            text += ",3";
        text += "};\n";
        const Outcome decoded = Command({"--decode", "-", "--preview"}, text);
        if (frames == 1000) {
            EXPECT_EQ(decoded.status, 0) << decoded.err;
            EXPECT_EQ(decoded.out.substr(0, 141), std::string(140, '.') + "\n");
        } else {
            EXPECT_EQ(decoded.status, 1);
            EXPECT_EQ(decoded.err,
                      "vfdconv: standard input: a_offsets: 1001 frames, over the 1000 an animation may have\n");
        }
    }
}

// A scroll's frames are coded as an animation's: each is the one before shifted, so each costs
// its shift, and the host's build plays them as --scroll writes them raw; the strip is not coded.
TEST(CodedFrames, AScrollIsCodedAsItsShifts)
{
    TestFiles files;
    const std::string wide
        = files
              .Save(PatternPicture(
                        200, 16,
                        [](int x, int y) { return (x * 7 + y * 3) % 11 < 4 ? QColor(0, 0, 255) : QColor(0, 0, 0); }),
                    "wide.png")
              .toStdString();
    const Outcome raw
        = Command({"--scroll", "--step", "2", "--format", "bin", "-o", files.Path("raw.bin").toStdString(), wide});
    ASSERT_EQ(raw.status, 0) << raw.err;
    std::string want;
    const QByteArray bytes = ReadFile(files.Path("raw.bin"));
    for (qsizetype i = 0; i < bytes.size(); ++i)
        want += QString::asprintf("%02x", static_cast<unsigned char>(bytes[i])).toStdString()
            + ((i + 1) % 280 == 0 ? "\n" : "");
    ASSERT_EQ(bytes.size(), 280 * 170);  // (200 + 140) / 2 frames
    const Outcome made = Command({"--scroll", "--step", "2", "--header", "--compress", "auto", "--name", "anim",
                                  "--target", "c", "-o", files.Path("anim.h").toStdString(), wide});
    ASSERT_EQ(made.status, 0) << made.err;
    // The first frame two runs of dark (a head, a head and a count), each after it a shift of 2: head,
    // 0 and two columns of two bands.
    EXPECT_TRUE(
        ReadFile(files.Path("anim.h")).contains(QString("#define ANIM_CODED_SIZE %1\n").arg(3 + 169 * 6).toUtf8()))
        << ReadFile(files.Path("anim.h")).left(800).toStdString();
    EXPECT_EQ(PlayedOnHost(files, "c11"), want);

    const Outcome strip = Command({"--strip", "--header", "--compress", "auto", wide});
    EXPECT_EQ(strip.status, 2);
    EXPECT_EQ(strip.err,
              "vfdconv: --strip writes the strip raw, for NAME_window: it takes no --compress (see vfdconv --help)\n");
}
