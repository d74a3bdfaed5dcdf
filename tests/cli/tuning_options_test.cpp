#include <gtest/gtest.h>

#include <QDir>
#include <cmath>

#include "command/options.h"
#include "command_runner.h"
#include "display/display_geometry.h"
#include "picture_writers.h"
#include "test_pictures.h"
#include "view/settings_words.h"

namespace {

struct Box {
    int left, top, right, bottom;  // inclusive
    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// A picture of `outside` with a box of `inside`.
QImage Boxed(int width, int height, Box box, QColor inside, QColor outside)
{
    return PatternPicture(width, height, [=](int x, int y) { return box.Holds(x, y) ? inside : outside; });
}

// The 280 bytes of the dots lit in a box, packed by the module's rule.
std::string LitIn(Box box)
{
    std::string bytes(280, '\0');
    for (int y = box.top; y <= box.bottom; ++y)
        for (int x = box.left; x <= box.right; ++x)
            bytes[std::size_t(y / 8 * 140 + x)] = char(bytes[std::size_t(y / 8 * 140 + x)] | (0x80 >> (y % 8)));
    return bytes;
}

// The dots lit in either.
std::string Either(std::string a, const std::string& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        a[i] = char(a[i] | b[i]);
    return a;
}

std::string Inverted(std::string bytes)
{
    for (char& byte : bytes)
        byte = char(~byte);
    return bytes;
}

// The raw bytes of a conversion, which must succeed.
std::string BytesOf(std::vector<std::string> args)
{
    args.insert(args.begin(), {"--format", "bin", "--quiet"});
    const Outcome run = Command(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return run.out;
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

const QColor kWhite(255, 255, 255), kBlack(0, 0, 0), kClear(0, 0, 0, 0);

}  // namespace

// Otsu's threshold of a picture of two blues is the lower one: the dots of the higher are lit,
// and the header records the number chosen.
TEST(Tuning, ThresholdAutoPartsTwoTones)
{
    TestFiles files;
    const Box box{30, 4, 89, 11};
    // Blue 40 and 90: 128 lights neither; Otsu parts them at 40.
    const std::string logo
        = files.Save(Boxed(140, 16, box, QColor(0, 0, 90), QColor(0, 0, 40)), "logo.png").toStdString();
    EXPECT_EQ(BytesOf({logo}), std::string(280, '\0'));
    EXPECT_EQ(BytesOf({"--threshold", "auto", logo}), LitIn(box));
    // With a dither it is the middle: Floyd-Steinberg of a value just above the middle lights more dots than
    // below it, so the dots differ from those of the fixed 128.
    EXPECT_NE(BytesOf({"--threshold", "auto", "--dither", "floyd-steinberg", logo}),
              BytesOf({"--dither", "floyd-steinberg", logo}));
    const Outcome header = Command({"--header", "--threshold", "auto", "--name", "tones", logo});
    ASSERT_EQ(header.status, 0) << header.err;
    EXPECT_EQ(FirstLine(header.out),
              "/* Made by vfdconv " VFDCONV_VERSION " from logo.png with --name tones --threshold auto (40). */");
    // A picture of one colour keeps 128.
    const std::string plain = files.Save(SolidPicture(140, 16, QColor(0, 0, 129)), "plain.png").toStdString();
    EXPECT_EQ(FirstLine(Command({"--header", "--threshold", "auto", plain}).out),
              "/* Made by vfdconv " VFDCONV_VERSION " from plain.png with --threshold auto (128). */");
    EXPECT_EQ(BytesOf({"--threshold", "auto", plain}), std::string(280, '\xff'));
}

// The ink, the smaller part, is lit whichever way round the picture is drawn.
TEST(Tuning, InvertAutoLightsTheInk)
{
    TestFiles files;
    const Box ink{10, 3, 49, 12};
    const std::string dark = files.Save(Boxed(140, 16, ink, kBlack, kWhite), "dark-on-light.png").toStdString();
    const std::string light = files.Save(Boxed(140, 16, ink, kWhite, kBlack), "light-on-dark.png").toStdString();
    EXPECT_EQ(BytesOf({dark}), Inverted(LitIn(ink)));
    EXPECT_EQ(BytesOf({"--invert=auto", dark}), LitIn(ink));
    EXPECT_EQ(BytesOf({"--invert=auto", light}), LitIn(ink));
    EXPECT_EQ(BytesOf({"--invert", light}), Inverted(LitIn(ink)));
    // Half lit exactly is not more than half: left as it is.
    const std::string half = files.Save(Boxed(140, 16, {0, 0, 69, 15}, kWhite, kBlack), "half.png").toStdString();
    EXPECT_EQ(BytesOf({"--invert=auto", half}), LitIn({0, 0, 69, 15}));
    // Across an animation's frames together: the second frame alone is mostly lit, but not the two.
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    QImage first(140, 16, QImage::Format_Indexed8), second(140, 16, QImage::Format_Indexed8);
    first.setColorTable(colours);
    second.setColorTable(colours);
    first.fill(0u);
    second.fill(1u);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 10; ++x)
            second.setPixel(x, y, 0);
    const std::string gif
        = files.Write(EncodeAnimatedGif(140, 16, colours, {{first}, {second}}), "two.gif").toStdString();
    EXPECT_EQ(BytesOf({"--frames", "--invert=auto", gif}), std::string(280, '\0') + Inverted(LitIn({0, 0, 9, 15})));
}

// --crop in the file's own pixels, before the turn; --trim to what differs from the corner.
TEST(Tuning, CropAndTrimKeepTheBoxesMadeForThem)
{
    TestFiles files;
    // 300 x 40, black, with a white box at 100-159 x 10-17.
    const Box box{100, 10, 159, 17};
    const std::string logo = files.Save(Boxed(300, 40, box, kWhite, kBlack), "logo.png").toStdString();
    const struct {
        std::vector<std::string> args;
        std::string bytes;
    } cases[] = {
        {{"--crop", "80x16+90+6"}, LitIn({10, 4, 69, 11})},
        // Reaching past the left edge keeps what lies in the picture, at the display's left.
        {{"--crop", "120x16-10+8"}, LitIn({100, 2, 109, 9})},
        {{"--crop", "140x16+100+10"}, LitIn({0, 0, 59, 7})},
        // The trimmed box is 60 x 8; --fit doubles it to 120 x 16 from column 10.
        {{"--trim", "--fit"}, LitIn({10, 0, 129, 15})},
        {{"--trim"}, LitIn({0, 0, 59, 7})},
        // A crop first, then the trim inside it.
        {{"--crop", "30x40+140+0", "--trim"}, LitIn({0, 0, 19, 7})},
        // Turned after the cut: the box's 8 rows become 8 columns, its 60 columns 60 rows, cut at 16.
        {{"--trim", "--rotate", "90"}, LitIn({0, 0, 7, 15})},
    };
    for (const auto& c : cases) {
        // Where the picture does not reach shows the background, dark here.
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--background", "black", logo});
        EXPECT_EQ(BytesOf(args), c.bytes) << c.args.front() << " " << c.args.back();
    }
    // A transparent margin does not count for --fit: a 280 x 32 opaque box in a 600 x 150 picture.
    const std::string clear
        = files.Save(Boxed(600, 150, {200, 50, 479, 81}, kWhite, kClear), "clear.png").toStdString();
    EXPECT_EQ(BytesOf({"--trim", "--fit", "--background", "black", clear}), std::string(280, '\xff'));
    EXPECT_NE(BytesOf({"--fit", "--background", "black", clear}), std::string(280, '\xff'));
    // A picture whose rows take more than the rows a reader inflates for the view streams
    // through the crop and the trim as through --fit: 4200 x 4200, a 2800 x 320 box in it.
    QImage large(4200, 4200, QImage::Format_RGB32);
    large.fill(kBlack);
    for (int y = 3800; y < 4120; ++y)
        std::fill_n(reinterpret_cast<QRgb*>(large.scanLine(y)) + 1000, 2800, qRgb(255, 255, 255));
    const std::string big = files.Save(large, "large.png").toStdString();
    EXPECT_EQ(BytesOf({"--trim", "--fit", big}), std::string(280, '\xff'));
    EXPECT_EQ(BytesOf({"--crop", "2800x320+1000+3800", "--fit", big}), std::string(280, '\xff'));
    // One colour is left whole.
    const std::string solid = files.Save(SolidPicture(200, 20, kWhite), "solid.png").toStdString();
    EXPECT_EQ(BytesOf({"--trim", "--fit", "--background", "black", solid}), LitIn({0, 1, 139, 14}));
    // An animation is trimmed to the union of its frames: boxes at 20-29 and 100-109 in two frames.
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    QImage first(300, 40, QImage::Format_Indexed8), second(300, 40, QImage::Format_Indexed8);
    first.setColorTable(colours);
    second.setColorTable(colours);
    first.fill(0u);
    second.fill(0u);
    for (int y = 20; y < 36; ++y)
        for (int x = 0; x < 10; ++x) {
            first.setPixel(20 + x, y, 1);
            second.setPixel(100 + x, y, 1);
        }
    const std::string gif
        = files.Write(EncodeAnimatedGif(300, 40, colours, {{first}, {second}}), "moving.gif").toStdString();
    EXPECT_EQ(BytesOf({"--frames", "--trim", "--background", "black", gif}),
              LitIn({0, 0, 9, 15}) + LitIn({80, 0, 89, 15}));
    // A later frame that changes a part alone: the placed cut follows it there.
    QImage patch(10, 16, QImage::Format_Indexed8);
    patch.setColorTable(colours);
    patch.fill(1u);
    const std::string partly
        = files.Write(EncodeAnimatedGif(300, 40, colours, {{first}, {patch, 100, 20, 1}}), "partly.gif").toStdString();
    EXPECT_EQ(BytesOf({"--frames", "--trim", "--background", "black", partly}),
              LitIn({0, 0, 9, 15}) + Either(LitIn({0, 0, 9, 15}), LitIn({80, 0, 89, 15})));
    EXPECT_EQ(BytesOf({"--frames", "--crop", "60x16+60+20", "--background", "black", partly}),
              std::string(280, '\0') + LitIn({40, 0, 49, 15}));
}

// --scale Wx and xH give what --scale with the side worked out by hand gives.
TEST(Tuning, ScaleByOneSideKeepsTheAspect)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(280, 64), "logo.png").toStdString();
    EXPECT_EQ(BytesOf({"--scale", "70x", logo}), BytesOf({"--scale", "70x16", logo}));
    EXPECT_EQ(BytesOf({"--scale", "x8", logo}), BytesOf({"--scale", "35x8", logo}));
    EXPECT_NE(BytesOf({"--scale", "70x", logo}), BytesOf({"--scale", "70x17", logo}));
    const Outcome header = Command({"--header", "--scale", "x8", "--center", logo});
    EXPECT_EQ(FirstLine(header.out),
              "/* Made by vfdconv " VFDCONV_VERSION " from logo.png with --scale x8 --center. */");
}

// A plain blue of v lights every dot when round(255 (v / 255)^(1 / G)) is above 128, and none when not.
TEST(Tuning, GammaMovesTheValuesByTheFormula)
{
    TestFiles files;
    for (const int blue : {60, 70, 100, 128, 129, 200}) {
        const std::string picture
            = files.Save(SolidPicture(140, 16, QColor(0, 0, blue)), QString("blue%1.png").arg(blue)).toStdString();
        for (const char* gamma : {"0.5", "1.8", "2.2", "3"}) {
            const long mapped = std::lround(std::floor(255.0 * std::pow(blue / 255.0, 1.0 / std::stod(gamma)) + 0.5));
            EXPECT_EQ(BytesOf({"--gamma", gamma, picture}), std::string(280, mapped > 128 ? '\xff' : '\0'))
                << blue << " " << gamma << " " << mapped;
        }
    }
}

TEST(Tuning, NotesSayWhatWentWrong)
{
    TestFiles files;
    // Clear but for a 4 x 4 black mark: the button face lights the rest through it.
    const std::string logo = files.Save(Boxed(140, 16, {0, 0, 3, 3}, kBlack, kClear), "logo.png").toStdString();
    const std::string lit = "vfdconv: " + logo
        + ": 2,224 of 2,240 dots are lit, most by the background #EFEFEF under its transparent pixels (see "
          "--background black or --invert auto)\n";
    const std::string yellow
        = files.Save(Boxed(140, 16, {10, 2, 60, 12}, QColor(255, 255, 0), kWhite), "yellow.png").toStdString();
    // Opaque white but for one clear pixel: every dot lit, but by the picture.
    const std::string pinhole = files.Save(Boxed(140, 16, {70, 8, 70, 8}, kClear, kWhite), "pinhole.png").toStdString();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{logo}, lit},
        {{pinhole}, ""},
        {{"--fit", pinhole}, "vfdconv: " + pinhole + ": every dot is lit with --fit (see --threshold auto)\n"},
        {{"--preview", logo}, lit},
        {{"--fit", logo}, lit},
        {{"--quiet", logo}, ""},
        {{"--background", "black", logo}, ""},
        {{"--invert=auto", logo}, ""},
        // Yellow's luma is 226, white's 255: both lit.
        {{"--channel", "luma", yellow},
         "vfdconv: " + yellow + ": every dot is lit with --channel luma (see --threshold auto)\n"},
        {{"--channel", "luma", "--quiet", yellow}, ""},
        {{"--channel", "luma", "--threshold", "auto", yellow}, ""},
        {{"--channel", "blue", yellow}, ""},
        {{"--center", "--background", "white", "--channel", "red", yellow},
         "vfdconv: " + yellow
             + ": every dot is lit with --background '#FFFFFF' --center --channel red (see --threshold auto)\n"},
    };
    for (const auto& c : cases) {
        const Outcome run = Command(c.args);
        EXPECT_EQ(run.status, 0) << c.args.front();
        EXPECT_EQ(run.err, c.err) << c.args.front();
        EXPECT_FALSE(run.out.empty()) << c.args.front();
    }
}

TEST(Tuning, BadValuesAreRefused)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(300, 40), "logo.png").toStdString();
    const struct {
        std::vector<std::string> args;
        int status;
        std::string said;  // a part of the message
    } cases[] = {
        {{"--crop", "80x16"}, 2, "--crop takes WxH+X+Y"},
        {{"--crop", "0x16+0+0"}, 2, "'0x16+0+0'"},
        {{"--crop", "80x16+1"}, 2, "'80x16+1'"},
        {{"--crop", "80x16+1+2+3"}, 2, "'80x16+1+2+3'"},
        {{"--crop", "80x+1+2"}, 2, "'80x+1+2'"},
        {{"--crop", "80x16++1+2"}, 2, "'80x16++1+2'"},
        {{"--crop", "80x16+1+100001"}, 2, "'80x16+1+100001'"},
        {{"--crop", "a0x16+1+2"}, 2, "'a0x16+1+2'"},
        {{"--crop", "10x10+300+0"}, 1, "--crop 10x10+300+0 leaves no pixel of the 300 x 40 picture"},
        {{"--crop", "10x10-10+0"}, 1, "--crop 10x10-10+0 leaves no pixel of the 300 x 40 picture"},
        {{"--crop", "10x10+0+40"}, 1, "leaves no pixel"},
        {{"--gamma", "0.09"}, 2, "--gamma takes a number from 0.1 to 10"},
        {{"--gamma", "10.001"}, 2, "'10.001'"},
        {{"--gamma", "2.2222"}, 2, "'2.2222'"},
        {{"--gamma", "2."}, 2, "'2.'"},
        {{"--gamma", ".5"}, 2, "'.5'"},
        {{"--gamma", "-1"}, 2, "'-1'"},
        {{"--gamma", "1e1"}, 2, "'1e1'"},
        {{"--threshold", "auto (97)"}, 2, "--threshold auto finds the threshold itself and takes no number"},
        {{"--threshold", "auto97"}, 2, "'auto97'"},
        {{"--threshold", "=auto"}, 2, "--threshold takes a whole number"},
        {{"--invert=yes"}, 2, "--invert takes no value, or =auto, not 'yes'"},
        {{"--search", "."}, 2, "--search is where --check looks"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        args.push_back(logo);
        const Outcome run = Command(args);
        EXPECT_EQ(run.status, c.status) << c.args.back();
        EXPECT_TRUE(run.out.empty()) << c.args.back();
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
        EXPECT_EQ(run.err.rfind("vfdconv: ", 0), 0u) << run.err;
    }
    // Nothing is written when the crop leaves nothing.
    const QString written = files.Path("out.h");
    EXPECT_EQ(Command({"--crop", "10x10+300+0", "-o", written.toStdString(), logo}).status, 1);
    EXPECT_FALSE(QFile::exists(written));
}

// A header's comment records its pictures and options so that --check alone runs them again.
TEST(Tuning, CheckRunsTheRecordedCommand)
{
    TestFiles files;
    QDir().mkpath(files.Path("src"));
    QDir().mkpath(files.Path("assets"));
    const QImage boxed = Boxed(300, 40, {100, 10, 159, 17}, kWhite, kClear);
    // A name the shell must quote, and one that reads as an option.
    const std::string logo = files.Save(boxed, "assets/it's a *logo*.png").toStdString();
    const std::string dashed = files.Save(boxed.mirrored(true, false), "assets/-x.png").toStdString();
    const std::string header = files.Path("src/logo.h").toStdString();
    const std::vector<std::string> made{"--header", "--target", "avr", "--trim",      "--fit", "--background",
                                        "black",    "--gamma",  "2.2", "--threshold", "auto",  "--invert=auto",
                                        "-o",       header,     logo,  dashed};
    const Outcome make = Command(made);
    ASSERT_EQ(make.status, 0) << make.err;
    const std::string comment = FirstLine(ReadFile(QString::fromStdString(header)).toStdString());
    EXPECT_EQ(comment,
              "/* Made by vfdconv " VFDCONV_VERSION " from 'it'\\''s a *logo*.png' ./-x.png with --target avr "
              "--background '#000000' --threshold auto (0,0) --invert=auto --trim --fit --gamma 2.2. */");

    // Beside the header they are not; in --search they are.
    const Outcome missing = Command({"--check", header});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err,
              "vfdconv: " + header + ": the recorded picture it's a *logo*.png is not found (looked in "
                  + files.Path("src/").toStdString() + ")\n");
    const std::string assets = files.Path("assets").toStdString();
    const Outcome alone
        = Command({"--check", header, "--search", files.Path("nothing").toStdString(), "--search", assets});
    EXPECT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(alone.err, "");
    // With the pictures named, the recorded options still count.
    EXPECT_EQ(Command({"--check", header, logo, dashed}).status, 0);
    // Options given that shape the dots replace the recorded ones.
    const Outcome replaced = Command({"--check", header, "--fit", logo, dashed});
    EXPECT_EQ(replaced.status, 1);
    EXPECT_EQ(replaced.err.find("with --"), std::string::npos) << replaced.err;

    // A picture changed since: the dots that differ, and the options they were made with.
    files.Save(Boxed(300, 40, {100, 10, 129, 17}, kWhite, kClear), "assets/it's a *logo*.png");
    const Outcome changed = Command({"--check", header, "--search", assets});
    EXPECT_EQ(changed.status, 1);
    EXPECT_EQ(changed.err.rfind("vfdconv: " + header + ": ", 0), 0u) << changed.err;
    EXPECT_NE(changed.err.find(" dots differ from " + assets
                               + "/it's a *logo*.png with --background '#000000' --threshold auto --invert=auto "
                                 "--trim --fit --gamma 2.2 (first at column "),
              std::string::npos)
        << changed.err;
}

// A header whose options this vfdconv does not take, and one without a record, are named.
TEST(Tuning, CheckRefusesARecordItCannotRun)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(140, 16), "logo.png").toStdString();
    const Outcome made = Command({"--header", logo});
    ASSERT_EQ(made.status, 0);
    const std::string body = made.out.substr(made.out.find('\n'));
    const auto withComment = [&](const std::string& comment, const QString& name) {
        return files.Write(QByteArray::fromStdString(comment + body), name).toStdString();
    };
    const std::string unknown = withComment("/* Made by vfdconv 9.0 from logo.png with --sharpen 3. */", "unknown.h");
    const Outcome run = Command({"--check", unknown});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "vfdconv: " + unknown
                  + ": its recorded options are not those of this vfdconv " VFDCONV_VERSION
                    " (it records 9.0): unknown option '--sharpen'\n");
    const std::string bad = withComment("/* Made by vfdconv 9.0 from logo.png with --gamma 20. */", "bad.h");
    EXPECT_NE(Command({"--check", bad}).err.find("(it records 9.0): --gamma takes a number from 0.1 to 10"),
              std::string::npos);
    // A record of another kind of run than a conversion is refused, before any picture is looked for.
    for (const char* options : {"--preview", "--format bin", "-o x.h", "--check x.h"}) {
        const std::string other
            = withComment(std::string("/* Made by vfdconv 9.0 from nowhere.png with ") + options + ". */", "other.h");
        const Outcome refused = Command({"--check", other});
        EXPECT_EQ(refused.status, 1) << options;
        EXPECT_EQ(refused.err,
                  "vfdconv: " + other
                      + ": its recorded options are not those of this vfdconv " VFDCONV_VERSION " (it records 9.0): "
                      + options + " is not a conversion\n")
            << options;
    }
    const std::string decode
        = withComment("/* Made by vfdconv 9.0 from nowhere.png with --decode /dev/zero --preview. */", "decode.h");
    EXPECT_EQ(Command({"--check", decode}).err,
              "vfdconv: " + decode
                  + ": its recorded options are not those of this vfdconv " VFDCONV_VERSION
                    " (it records 9.0): --decode takes no picture\n");
    // A name with folders is none a header records, and is not followed.
    for (const char* name : {"../logo.png", "/dev/zero", "./sub/logo.png", ".."}) {
        const std::string odd = withComment(std::string("/* Made by vfdconv 9.0 from ") + name + ". */", "odd.h");
        const Outcome refused = Command({"--check", odd});
        EXPECT_EQ(refused.status, 1) << name;
        EXPECT_EQ(refused.err,
                  "vfdconv: " + odd + ": the recorded picture " + name
                      + " is no file name, as a header made by --header records them\n");
    }
    // A folder of the picture's name is passed over for the file in --search.
    QDir().mkpath(files.Path("one/logo.png"));
    QDir().mkpath(files.Path("two"));
    files.Save(TestPattern(140, 16), "two/logo.png");
    const std::string searched = withComment(FirstLine(made.out), "one/searched.h");
    EXPECT_EQ(Command({"--check", searched, "--search", files.Path("two").toStdString()}).status, 0);
    // Without a record the pictures must be named.
    const std::string plain = files.Write(QByteArray::fromStdString(body), "plain.h").toStdString();
    const Outcome none = Command({"--check", plain});
    EXPECT_EQ(none.status, 2);
    EXPECT_EQ(none.err, "vfdconv: no picture named (see vfdconv --help)\n");
    EXPECT_EQ(Command({"--check", plain, logo}).status, 0);
    // The header as made checks alone.
    const std::string good = withComment(FirstLine(made.out), "good.h");
    EXPECT_EQ(Command({"--check", good}).status, 0);
}

// The words of any settings, as the window copies them and a header records them, parse back
// to the same settings.
TEST(Tuning, SettingsWordsParseBackToTheSameSettings)
{
    const auto with = [](auto change) {
        ConversionSettings settings;
        change(settings);
        return settings;
    };
    const ConversionSettings cases[] = {
        ConversionSettings{},
        with([](ConversionSettings& s) {
            s.background = {1, 2, 3};
            s.lit.threshold = 0;
            s.lit.invert = true;
            s.channel = Channel::Luma;
            s.dither = Dither::Ordered;
            s.frames = true;
        }),
        with([](ConversionSettings& s) {
            s.autoThreshold = true;
            s.autoInvert = true;
            s.crop = Cut{{120, 16}, {-10, 4}};
            s.trim = true;
            s.gamma = 450;
            s.placement.scale = Placement::Scale::Width;
            s.placement.size = {70, 0};
        }),
        with([](ConversionSettings& s) {
            s.gamma = 10000;
            s.placement.rotate = 270;
            s.placement.mirror = s.placement.flip = true;
            s.placement.scale = Placement::Scale::Height;
            s.placement.size = {0, 8};
            s.placement.offset = Point{-3, 100000};
        }),
        with([](ConversionSettings& s) {
            s.gamma = 100;
            s.lit.threshold = 255;
            s.placement.scale = Placement::Scale::Fill;
            s.channel = Channel::Green;
        }),
        with([](ConversionSettings& s) {
            s.crop = Cut{{1, 1}, {0, -100000}};
            s.placement.scale = Placement::Scale::Exact;
            s.placement.size = {140, 16};
            s.placement.center = true;
        }),
        with([](ConversionSettings& s) { s.placement.scale = Placement::Scale::Fit; }),
    };
    for (const ConversionSettings& settings : cases) {
        const std::vector<std::string> words = SettingsArguments(settings);
        const std::string command = ShellCommand(words);
        std::vector<std::string> args = ShellWords(command).value_or(std::vector<std::string>{});
        EXPECT_EQ(args, words) << command;
        args.push_back("logo.png");
        const ConversionSettings back = ParseOptions(args).settings;
        EXPECT_EQ(SettingsArguments(back), words) << command;
        EXPECT_EQ(back.background, settings.background) << command;
        EXPECT_EQ(back.lit.threshold, settings.lit.threshold) << command;
        EXPECT_EQ(back.lit.invert, settings.lit.invert) << command;
        EXPECT_EQ(back.autoThreshold, settings.autoThreshold) << command;
        EXPECT_EQ(back.autoInvert, settings.autoInvert) << command;
        EXPECT_EQ(back.crop, settings.crop) << command;
        EXPECT_EQ(back.trim, settings.trim) << command;
        EXPECT_EQ(back.gamma, settings.gamma) << command;
        EXPECT_EQ(back.placement, settings.placement) << command;
        EXPECT_EQ(back.channel, settings.channel) << command;
        EXPECT_EQ(back.dither, settings.dither) << command;
        EXPECT_EQ(back.frames, settings.frames) << command;
    }
}

// A scroll's strip is cut, trimmed and toned as a display is.
TEST(Tuning, ScrollTakesTheNewOptions)
{
    TestFiles files;
    const std::string light = files.Save(Boxed(300, 40, {100, 10, 159, 17}, kWhite, kBlack), "light.png").toStdString();
    const std::string dark = files.Save(Boxed(300, 40, {100, 10, 159, 17}, kBlack, kWhite), "dark.png").toStdString();
    // Trimmed to the 60 x 8 box and scaled to the 16 rows: 120 lit columns between the strip's 140 dark ones.
    EXPECT_EQ(BytesOf({"--scroll", "--step", "140", "--trim", "--fit", "--background", "black", light}),
              std::string(280, '\0') + LitIn({0, 0, 119, 15}));
    // Cut to 80 x 16, mostly white: inverted, so the box is lit.
    EXPECT_EQ(BytesOf({"--scroll", "--step", "140", "--crop", "80x16+90+6", "--invert=auto", dark}),
              std::string(280, '\0') + LitIn({10, 4, 69, 11}));
    // Blue 40 and 90 parted by Otsu's threshold, and a gamma that lifts 40 over 128.
    const std::string tones
        = files.Save(Boxed(140, 16, {30, 4, 89, 11}, QColor(0, 0, 90), QColor(0, 0, 40)), "tones.png").toStdString();
    EXPECT_EQ(BytesOf({"--scroll", "--step", "140", "--threshold", "auto", tones}),
              std::string(280, '\0') + LitIn({30, 4, 89, 11}));
    EXPECT_EQ(BytesOf({"--scroll", "--step", "140", "--gamma", "10", tones}),
              std::string(280, '\0') + std::string(280, '\xff'));
    // A scroll's header checks alone with its record.
    const std::string header = files.Path("scroll.h").toStdString();
    ASSERT_EQ(Command({"--header", "--scroll", "--step", "70", "--trim", "-o", header, light}).status, 0);
    EXPECT_EQ(Command({"--check", header}).status, 0);
    const Outcome other = Command({"--check", header, dark});
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find(" with --trim --scroll --step 70 (first at"), std::string::npos) << other.err;
    // Options that only a header takes are recorded too, and the record still runs.
    for (const std::vector<std::string>& only :
         {std::vector<std::string>{"--compress", "auto"}, {"--target", "arm", "--aligned", "4"}}) {
        std::vector<std::string> args{"--header", "--scroll", "--step", "70", "--trim", "-o", header, light};
        args.insert(args.begin(), only.begin(), only.end());
        ASSERT_EQ(Command(args).status, 0) << only.front();
        const Outcome alone = Command({"--check", header});
        EXPECT_EQ(alone.status, 0) << only.front() << ": " << alone.err;
        EXPECT_EQ(Command({"--check", header, dark}).status, 1) << only.front();
    }
}

// A header of --text records the text among its options, and checks alone or with the text given.
TEST(Tuning, CheckRunsARecordedText)
{
    TestFiles files;
    const std::string header = files.Path("text.h").toStdString();
    ASSERT_EQ(Command({"--header", "--text", "READY 21.5", "--trim", "--fit", "-o", header}).status, 0);
    EXPECT_EQ(FirstLine(ReadFile(QString::fromStdString(header)).toStdString()),
              "/* Made by vfdconv " VFDCONV_VERSION " with --trim --fit --text 'READY 21.5'. */");
    EXPECT_EQ(Command({"--check", header}).status, 0);
    EXPECT_EQ(Command({"--check", header, "--text", "READY 21.5"}).status, 0);
    const Outcome other = Command({"--check", header, "--text", "READY 21.6"});
    EXPECT_EQ(other.status, 1);
    EXPECT_NE(other.err.find(" dots differ from the text with --trim --fit (first at"), std::string::npos) << other.err;
    EXPECT_EQ(Command({"--check", header, "--text", "READY 21.5", "--fit"}).status, 1);
}
