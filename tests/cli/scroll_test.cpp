#include <gtest/gtest.h>

#include <QFileInfo>
#include <functional>

#include "command_runner.h"
#include "test_pictures.h"

// --scroll: the strip is the placed picture between 140 dark columns before and after it, and
// frame k shows its 140 columns from k * step. The pictures' dots are known by construction, and
// the frames are worked out here from that rule alone.

namespace {

using Lit = std::function<bool(int x, int y)>;

bool Pattern(int x, int y) { return (x * 7 + y * 3) % 5 < 2; }

QColor Dot(bool lit) { return lit ? QColor(0, 0, 255) : QColor(0, 0, 0); }

// The raw frames of a scroll of `width` columns of dots: ceil((width + 140) / step) displays.
std::string ScrollBytes(int width, int step, const Lit& lit)
{
    const int frames = (width + 140 + step - 1) / step;
    std::string bytes;
    for (int k = 0; k < frames; ++k)
        for (int band = 0; band < 2; ++band)
            for (int column = 0; column < 140; ++column) {
                const int x = k * step + column - 140;
                int byte = 0;
                for (int bit = 0; bit < 8; ++bit)
                    if (x >= 0 && x < width && lit(x, band * 8 + bit))
                        byte |= 0x80 >> bit;
                bytes += char(byte);
            }
    return bytes;
}

}  // namespace

TEST(Scroll, FramesShowTheStripFromEachStep)
{
    TestFiles files;
    const auto save = [&](int width, int height, const Lit& lit, const char* name) {
        return files.Save(PatternPicture(width, height, [&](int x, int y) { return Dot(lit(x, y)); }), name)
            .toStdString();
    };
    const std::string wide = save(37, 16, Pattern, "wide.png");
    // Turned a quarter clockwise, it is the pattern again.
    const std::string upright = save(
        16, 37, [](int u, int v) { return Pattern(36 - v, u); }, "upright.png");
    // Each 2 x 2 block is one dot of the pattern under --fit's scale of 16 / 32.
    const std::string tall = save(
        74, 32, [](int x, int y) { return Pattern(x / 2, y / 2); }, "tall.png");
    // 8 rows grow to 16: each pixel is 2 x 2 dots.
    const std::string low = save(20, 8, Pattern, "low.png");
    // 75 x 32 by 16 / 32 is 37.5 columns: a half is rounded down.
    const std::string half = save(
        75, 32, [](int, int) { return true; }, "half.png");
    const struct {
        std::vector<std::string> options;
        std::string picture;
        int width, step;
        Lit lit;
    } cases[] = {
        {{}, wide, 37, 1, Pattern},
        {{"--step", "3"}, wide, 37, 3, Pattern},
        {{"--step", "177"}, wide, 37, 177, Pattern},  // a single frame
        {{"--step", "317"}, wide, 37, 317, Pattern},  // the whole strip in one step
        {{"--rotate", "90", "--step", "3"}, upright, 37, 3, Pattern},
        {{"--fit", "--step", "3"}, tall, 37, 3, Pattern},
        {{"--fit"}, low, 40, 1, [](int x, int y) { return Pattern(x / 2, y / 2); }},
        {{"--fit", "--step", "2"}, half, 37, 2, [](int, int) { return true; }},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--scroll", "--format", "bin"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(c.picture);
        const Outcome run = Command(args);
        ASSERT_EQ(run.status, 0) << c.picture << ": " << run.err;
        const std::string want = ScrollBytes(c.width, c.step, c.lit);
        EXPECT_EQ(run.out.size(), want.size()) << c.picture << " step " << c.step;
        EXPECT_TRUE(run.out == want) << c.picture << " step " << c.step;
    }
}

// A dither runs along the whole strip, not along each frame: every frame is the one before it
// moved by the step, the diffused error included.
TEST(Scroll, ADitherRunsAlongTheWholeStrip)
{
    TestFiles files;
    const std::string grey
        = files.Save(PatternPicture(60, 16, [](int x, int y) { return QColor(0, 0, 60 + 2 * x + y); }), "grey.png")
              .toStdString();
    for (const char* dither : {"floyd-steinberg", "atkinson", "ordered"}) {
        const Outcome run = Command({"--scroll", "--step", "3", "--dither", dither, "--format", "bin", grey});
        ASSERT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(run.out.size(), std::size_t((60 + 140 + 2) / 3 * 280));
        const auto byte
            = [&](int frame, int band, int column) { return run.out[std::size_t(frame * 280 + band * 140 + column)]; };
        int moved = 0, lit = 0;
        for (int k = 1; k < int(run.out.size() / 280); ++k)
            for (int band = 0; band < 2; ++band)
                for (int c = 0; c + 3 < 140; ++c) {
                    moved += byte(k, band, c) != byte(k - 1, band, c + 3);
                    lit += byte(k, band, c) != 0;
                }
        EXPECT_EQ(moved, 0) << dither;
        EXPECT_GT(lit, 0) << dither;
    }
}

// The frames are --frames' arrays: the count, the delays and --check.
TEST(Scroll, FramesAreWrittenAsAnAnimationIs)
{
    TestFiles files;
    const std::string wide
        = files.Save(PatternPicture(37, 16, [](int x, int y) { return Dot(Pattern(x, y)); }), "wide.png").toStdString();
    const std::string header = files.Path("wide.h").toStdString();
    const Outcome made = Command({"--scroll", "--step", "4", "--delay", "70", "--header", "-o", header, wide});
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string text = ReadFile(QString::fromStdString(header)).toStdString();
    // ceil(177 / 4) frames of 70 ms.
    EXPECT_NE(text.find("#define LOGO_FRAMES 45\n"), std::string::npos) << text;
    EXPECT_NE(text.find("logo[LOGO_FRAMES][LOGO_SIZE] LOGO_ATTR={\n/* frame 1: 70 ms */"), std::string::npos);
    EXPECT_NE(text.find("logo_delays_ms[LOGO_FRAMES] LOGO_ATTR={70,70,70,70,70,70,70,70,\n"), std::string::npos);
    EXPECT_NE(text.find("with --scroll --step 4 --delay 70. */"), std::string::npos) << text;

    EXPECT_EQ(Command({"--check", header, "--scroll", "--step", "4", wide}).status, 0);
    const Outcome other = Command({"--check", header, "--scroll", "--step", "3", wide});
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.err, "vfdconv: " + header + ": 45 frames, " + wide + " gives 59\n");
}

// Each refusal is one line and its status, and writes nothing.
TEST(Scroll, BadInput)
{
    TestFiles files;
    const std::string wide
        = files.Save(PatternPicture(37, 16, [](int x, int y) { return Dot(Pattern(x, y)); }), "wide.png").toStdString();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string says;
        QString output = "out.h";
    } cases[] = {
        {{"--scroll", "--step", "0"}, 2, "--step takes a whole number of columns from 1 to 65535, not '0'"},
        {{"--scroll", "--step", "65536"}, 2, "--step takes a whole number of columns from 1 to 65535, not '65536'"},
        {{"--scroll", "--step", "318"}, 2, "--step takes 1 to the strip's 317 columns, not 318"},
        {{"--strip", "--header", "--step", "318"}, 2, "--step takes 1 to the strip's 317 columns, not 318"},
        {{"--scroll", "--delay", "0"}, 2, "--delay takes a whole number of milliseconds from 1 to 60000, not '0'"},
        {{"--scroll", "--delay", "60001"},
         2,
         "--delay takes a whole number of milliseconds from 1 to 60000, not '60001'"},
        {{"--scroll", "--delay", "-5"}, 2, "--delay takes a whole number of milliseconds from 1 to 60000, not '-5'"},
        {{"--step", "3"}, 2, "--step goes with --scroll or --strip"},
        {{"--delay", "30"}, 2, "--delay goes with --scroll or --strip"},
        {{"--scroll", "--frames"}, 2, "--scroll scrolls one still picture: it takes no --frames"},
        {{"--scroll", wide}, 2, "--scroll scrolls one picture, not 2"},
        {{"--strip"}, 2, "--strip writes the strip and NAME_window into a header: it needs --header"},
        {{"--strip", "--header", "--preview"}, 2, "--strip writes the strip and NAME_window into a header"},
        // 65,256 columns and 280 dark ones are a column over the strip's bound.
        {{"--scroll", "--scale", "65256x16"}, 1, "65256 columns wide, and a strip with its dark columns"},
        {{"--strip", "--header", "--target", "avr", "--scale", "32488x16"},
         1,
         "logo_strip_upper would hold 32,768 bytes, and avr-gcc holds at most 32,767 in one array"},
        {{"--scroll", "--scale", "1861x16", "--preview"}, 1, "draws at most 2000 of them, not 2001", "sheet.png"},
        {{"--scroll", "--scale", "1861x16", "--preview"}, 1, "shows at most 2000 of them, not 2001", "anim.gif"},
        // A still picture has no animation to show.
        {{"--preview"}, 2, "--preview writes a PNG picture to -o: its name must end in .png", "still.gif"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        const std::string out = files.Path(c.output).toStdString();
        args.insert(args.end(), {"-o", out, wide});
        const Outcome run = Command(args);
        EXPECT_EQ(run.status, c.status) << c.says << ": " << run.err;
        EXPECT_EQ(run.err.rfind("vfdconv: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty());
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(out))) << c.says;
    }
    // A strip within the bound is made: the bound is the strip's, not a column less.
    const Outcome widest = Command({"--scroll", "--scale", "65255x16", "--step", "65535", "--format", "bin", wide});
    EXPECT_EQ(widest.status, 0) << widest.err;
    EXPECT_EQ(widest.out.size(), 280u);
}
