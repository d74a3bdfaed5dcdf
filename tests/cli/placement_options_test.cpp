/*
 * Runs the command line on pictures built in memory and checks where their dots land, or which
 * error or note comes out, under options such as --fit, --offset, --rotate and --channel. A test
 * encodes its pictures, writes them through a TestFiles object, hands the paths to Command and
 * compares the status, output and error text with values worked out here. LitIn states the
 * expected dots as packed display bytes, and Bytes and PreviewOf turn those into the raw and text
 * forms that a run prints. The pictures have edges that fall on whole dots once scaled, so the
 * expected rectangles are exact.
 */
#include <gtest/gtest.h>

#include "command_runner.h"
#include "display/array_reader.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

// 1400 x 160, black, with a white box at 200-599 x 20-59: a tenth of it is
// dots 20-59 x 2-5.
QImage WideBox()
{
    // The box starts and ends on multiples of ten, so at a tenth of the size no dot mixes white
    // with black and the result does not hang on how a scaler averages. The top-left 140 x 16
    // pixels are all black, which lets a run without placement be told from one with it.
    return PatternPicture(1400, 160, [](int x, int y) {
        return x >= 200 && x <= 599 && y >= 20 && y <= 59 ? QColor(255, 255, 255) : QColor(0, 0, 0);
    });
}

// The bytes of the dots lit in a rectangle, packed by the module's rule.
DisplayImage LitIn(int left, int top, int right, int bottom)
{
    // The braces clear every byte; the loop below only sets bits, so it needs that start.
    DisplayImage image{};
    // Both ends are inclusive, and the caller keeps x within 0-139 and y within 0-15. A byte holds
    // eight dots of one column, the top one in its high bit: dot (80,10) is byte 1 * 140 + 80 =
    // 220, mask 0x80 >> 2 = 0x20. Rows 2-5 of a column together give 0x3C.
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x)
            image[std::size_t(y / 8 * 140 + x)] |= std::uint8_t(0x80 >> (y % 8));
    return image;
}

// Copies by range rather than as a C string, so zero bytes are kept, and the results of several
// pictures can be joined with + in output order.
std::string Bytes(const DisplayImage& image) { return std::string(image.begin(), image.end()); }

// Undoes the packing of LitIn into 16 rows of 140 characters, each row ended by a newline, 2256
// characters in all.
std::string PreviewOf(const DisplayImage& image)
{
    std::string text;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 140; ++x)
            text += image[std::size_t(y / 8 * 140 + x)] & (0x80 >> (y % 8)) ? '#' : '.';
        text += '\n';
    }
    return text;
}

}  // namespace

// No logo.png is written for this test: the refusal has to come from the arguments alone, with
// status 2 where a refused picture gives 1.
TEST(Placement, BadValuesAndConflictsAreUsageErrors)
{
    // The values cover wrong separators, a capital X, a missing side, a negative or zero side and
    // numbers just past a round 100000. In the form width x height, 0x16 is a width of zero, not a
    // hexadecimal number. Conflicting options come in both orders for --scale and --offset against
    // --fit and --fill, and the message must name both options.
    const struct {
        std::vector<std::string> args;
        std::vector<std::string> named;  // words the message holds
    } cases[] = {
        {{"--offset", "3;4"}, {"--offset", "'3;4'"}},
        {{"--offset", "3x4"}, {"--offset", "'3x4'"}},
        {{"--offset", "a,4"}, {"--offset", "'a,4'"}},
        {{"--offset", "100001,0"}, {"--offset", "'100001,0'"}},
        {{"--offset", "0,-100001"}, {"--offset", "'0,-100001'"}},
        {{"--offset", "1,2,3"}, {"--offset", "'1,2,3'"}},
        {{"--scale", "0x16"}, {"--scale", "'0x16'"}},
        {{"--scale", "140X16"}, {"--scale", "'140X16'"}},
        {{"--scale", "140,16"}, {"--scale", "'140,16'"}},
        {{"--scale", "-140x16"}, {"--scale", "'-140x16'"}},
        {{"--scale", "140x100001"}, {"--scale", "'140x100001'"}},
        {{"--scale", "x0"}, {"--scale", "'x0'"}},
        {{"--scale", "0x"}, {"--scale", "'0x'"}},
        {{"--scale", "x"}, {"--scale", "'x'"}},
        {{"--scale", "16"}, {"--scale", "'16'"}},
        {{"--rotate", "45"}, {"--rotate", "'45'"}},
        {{"--channel", "alpha"}, {"--channel", "'alpha'"}},
        {{"--dither", "random"}, {"--dither", "'random'"}},
        {{"--fit", "--fill"}, {"--fit", "--fill"}},
        {{"--scale", "10x10", "--fit"}, {"--scale", "--fit"}},
        {{"--fill", "--scale", "10x10"}, {"--scale", "--fill"}},
        {{"--offset", "1,1", "--fit"}, {"--offset", "--fit"}},
        {{"--fill", "--offset", "1,1"}, {"--offset", "--fill"}},
        {{"--center", "--offset", "1,1"}, {"--center", "--offset"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = c.args;
        // The picture is given so that a missing one cannot be the reason for the usage error.
        args.push_back("logo.png");
        const Outcome run = Command(args);
        EXPECT_EQ(run.status, 2) << c.args.front();
        EXPECT_TRUE(run.out.empty());
        // Looks for the words one by one, so the rest of the message may be reworded without
        // touching this test.
        for (const std::string& word : c.named)
            EXPECT_NE(run.err.find(word), std::string::npos) << run.err;
    }
}

// --fit on every output: the C array, the raw bytes, the preview text and
// picture, --check, several pictures and the header's comment.
TEST(Placement, EveryOutputHonoursIt)
{
    TestFiles files;
    const std::string logo = files.Save(WideBox(), "logo.png").toStdString();
    // Mirroring sends column x to 1399 - x, so the box moves from 200-599 to 800-1199, which is
    // dots 80-119. Two different pictures also show that the output keeps the order of the
    // arguments.
    const std::string other = files.Save(WideBox().mirrored(true, false), "other.png").toStdString();
    const DisplayImage want = LitIn(20, 2, 59, 5);
    const DisplayImage mirrored = LitIn(80, 2, 119, 5);

    const Outcome bin = Command({"--fit", "--format", "bin", logo, other}, {});
    ASSERT_EQ(bin.status, 0) << bin.err;
    EXPECT_EQ(bin.out, Bytes(want) + Bytes(mirrored));

    const Outcome array = Command({"--fit", logo});
    ASSERT_EQ(array.status, 0) << array.err;
    // Reading the C text back compares the bytes themselves and leaves the layout of the array
    // free.
    const std::vector<DisplayArray> arrays = ReadDisplayArrays(array.out);
    ASSERT_EQ(arrays.size(), 1u);
    EXPECT_EQ(arrays[0].frames.at(0), want);

    EXPECT_EQ(Command({"--fit", "--preview", logo}).out, PreviewOf(want));

    // 280 is 140 columns times two bytes of eight rows each, the size of one display image.
    const std::string wantFile
        = files.Write(QByteArray(reinterpret_cast<const char*>(want.data()), 280), "want.bin").toStdString();
    EXPECT_EQ(Command({"--check", wantFile, "--fit", logo}).status, 0);
    // Without --fit the display shows the black top-left corner, so the check must fail; with
    // --mirror added the box lands on dots 80-119 and must fail too. Were the placement ignored by
    // --check, the first of the three runs would fail instead.
    EXPECT_EQ(Command({"--check", wantFile, logo}).status, 1);
    EXPECT_EQ(Command({"--check", wantFile, "--fit", "--mirror", logo}).status, 1);

    // The dot picture of the placed bytes is the one of a picture that holds those dots unplaced.
    const std::string drawn = files
                                  .Save(PatternPicture(140, 16,
                                                       [](int x, int y) {
                                                           return x >= 20 && x <= 59 && y >= 2 && y <= 5
                                                               ? QColor(255, 255, 255)
                                                               : QColor(0, 0, 0);
                                                       }),
                                        "drawn.png")
                                  .toStdString();
    // Comparing whole files works because both dot pictures come from the same writer and should
    // differ in nothing when their dots agree.
    const QString placedPng = files.Path("placed.png"), drawnPng = files.Path("drawn-dots.png");
    ASSERT_EQ(Command({"--fit", "--preview", "-o", placedPng.toStdString(), logo}).status, 0);
    ASSERT_EQ(Command({"--preview", "-o", drawnPng.toStdString(), drawn}).status, 0);
    EXPECT_EQ(ReadFile(placedPng), ReadFile(drawnPng));

    const Outcome header = Command({"--header", "--rotate", "180", "--mirror", "--flip", "--fit", "--channel", "luma",
                                    "--dither", "ordered", logo});
    ASSERT_EQ(header.status, 0) << header.err;
    // A search with rfind from position 0 can match only at the start, so a result of 0 means that
    // the output begins with this comment. The comment repeats the options that shape the dots and
    // leaves out --header, and below --quiet too.
    EXPECT_EQ(
        header.out.rfind("/* Made by vfdconv " VFDCONV_VERSION
                         " from logo.png with --rotate 180 --mirror --flip --fit --channel luma --dither ordered. */\n",
                         0),
        0u)
        << header.out.substr(0, 200);
    const Outcome scaled = Command({"--header", "--scale", "14x2", "--offset", "-3,4", "--quiet", logo});
    EXPECT_EQ(scaled.out.rfind(
                  "/* Made by vfdconv " VFDCONV_VERSION " from logo.png with --scale 14x2 --offset -3,4. */\n", 0),
              0u)
        << scaled.out.substr(0, 200);
}

// A JPEG may come reduced by its DCT, and a WebP scaled by libwebp, to no
// less than twice the size they are scaled to: the box still lands on the
// same dots.
TEST(Placement, AReducedJpegLandsOnTheSameDots)
{
    // Fitted, the picture is 140 x 16, so a reader may hand over no less than 280 x 32. A quarter,
    // 350 x 40, is enough and puts the box at 50-149 x 5-14; an eighth, 175 x 20, would be too
    // small.
    TestFiles files;
    const std::string jpeg = files.Write(EncodeWithQt(WideBox(), "jpeg"), "box.jpg").toStdString();
    const std::string progressive = files.Write(EncodeWithQt(WideBox(), "jpeg", true), "box-p.jpg").toStdString();
    const std::string webp = files.Write(EncodeWebp(WideBox(), false), "box.webp").toStdString();
    const std::string lossless = files.Write(EncodeWebp(WideBox(), true), "box-l.webp").toStdString();
    for (const std::string& path : {jpeg, progressive, webp, lossless}) {
        const Outcome run = Command({"--fit", "--format", "bin", path});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Bytes(LitIn(20, 2, 59, 5))) << path;
        // Turned, the same box in other dots.
        EXPECT_EQ(Command({"--fit", "--rotate", "180", "--format", "bin", path}).out, Bytes(LitIn(80, 10, 119, 13)));
    }
}

// A still WebP of one white pixel given a canvas of `width` x `height`
// (each at most 2^24) in a VP8X chunk before its image.
QByteArray WebpOnACanvas(quint32 width, quint32 height)
{
    // A side of 0 would wrap round when 1 is taken from it, so both must be at least 1.
    const QByteArray still = EncodeWebp(SolidPicture(1, 1, Qt::white), true);
    // The chunk's name, its payload length of 10 in little-endian order, then four zero bytes of
    // flags and reserved space. The length 12 is passed because the literal holds zeros; the six
    // bytes of the canvas size complete the payload.
    QByteArray extended("VP8X\x0a\0\0\0\0\0\0\0", 12);
    // WebP stores each side less one in 24 bits, low byte first, which is why 2^24 still fits, as
    // 0xFFFFFF.
    for (const quint32 side : {width - 1, height - 1})
        for (int i = 0; i < 3; ++i)
            extended.append(char((side >> (8 * i)) & 0xFF));
    // The first 12 bytes are RIFF, the file's length and WEBP; the new chunk has to come straight
    // after them and before the image.
    QByteArray out = still.left(12) + extended + still.mid(12);
    // The RIFF length leaves out its own tag and length field, 8 bytes, and must be set after the
    // chunk has been put in, since that made the file 18 bytes longer.
    const quint32 riff = quint32(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = char((riff >> (8 * i)) & 0xFF);
    return out;
}

// A picture that costs few bytes for its size is refused from its header
// when placed past the pixels a placed picture may have (12000 x 12000),
// such as a screen or canvas made up around a small first frame, with or
// without its frames, before a row of it costs any time; one within them
// is read, even one a reader once held whole (an RLE BMP whose runs end
// early).
TEST(Placement, AClaimedSizeOverItsBoundIsRefused)
{
    QImage indexed(10, 10, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    indexed.fill(1u);
    // Overwrites only the header's width at byte 18 and height at byte 22, low byte first, and
    // leaves the runs of the 10 x 10 picture as they are. A side of 10000 is written as 10 27 00
    // 00 in hexadecimal.
    const auto bmp = [&](std::uint32_t side) {  // the width and height it claims
        QByteArray bytes = EncodeBmp(indexed, {8, BmpOptions::Kind::Rle});
        for (const int at : {18, 22})
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = char((side >> (8 * i)) & 0xFF);
        return bytes;
    };
    QImage speck(1, 1, QImage::Format_Indexed8);
    speck.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    speck.fill(1u);
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    const std::string placed
        = " pixels, more than the " + std::to_string(12000 * 12000) + " pixels a placed picture may have";
    // An empty reason means that the picture must be read. The bound is inclusive: 12000 x 12000
    // passes and 12000 x 12001 is refused, while 10000 x 10000 lies within it. The size named is
    // the file's own, so --rotate 90 does not swap the sides in the message. Rotating, centring
    // and offsetting count as placing just as fitting does.
    const struct {
        const char* name;
        QByteArray bytes;
        std::vector<std::string> options;
        std::string reason;
    } cases[] = {
        {"claims.bmp", bmp(10000), {"--fit"}, ""},
        {"claims more.bmp", bmp(100000), {"--fit"}, "100000 x 100000" + placed},
        {"canvas.webp",
         MuxAnimatedWebp(64020, 62986, {{SolidPicture(4, 4, Qt::white)}, {SolidPicture(4, 4, Qt::black)}}),
         {"--fit"},
         "64020 x 62986" + placed},
        {"frames.webp",
         MuxAnimatedWebp(64020, 62986, {{SolidPicture(4, 4, Qt::white)}, {SolidPicture(4, 4, Qt::black)}}),
         {"--frames", "--fit"},
         "64020 x 62986" + placed},
        {"claim.webp", WebpOnACanvas(8388608, 16777216), {"--rotate", "90"}, "8388608 x 16777216" + placed},
        {"claim at the bound.webp", WebpOnACanvas(12000, 12000), {"--center"}, ""},
        {"claim past the bound.webp", WebpOnACanvas(12000, 12001), {"--center"}, "12000 x 12001" + placed},
        {"screen.gif", EncodeAnimatedGif(65535, 65535, colours, {{speck}}), {"--fit"}, "65535 x 65535" + placed},
        {"frames.gif",
         EncodeAnimatedGif(65535, 65535, colours, {{speck}, {speck}}),
         {"--frames", "--offset", "1,1"},
         "65535 x 65535" + placed},
    };
    TestFiles files;
    for (const auto& c : cases) {
        std::vector<std::string> arguments = c.options;
        arguments.push_back(files.Write(c.bytes, c.name).toStdString());
        const Outcome run = Command(arguments);
        if (c.reason.empty()) {
            EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
            continue;
        }
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.err.find("the picture is " + c.reason), std::string::npos) << c.name << ": " << run.err;
    }
}

// Each frame of an animation is placed as a picture is.
TEST(Placement, FramesArePlacedOneByOne)
{
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    std::vector<GifFrame> frames;
    // The lit column is 0 in the first frame and 1 in the second, so frames swapped or merged
    // would show in the bytes.
    for (const int left : {0, 1}) {
        QImage indexed(4, 2, QImage::Format_Indexed8);
        indexed.setColorTable(colours);
        indexed.fill(0u);
        indexed.setPixel(left, 0, 1);
        indexed.setPixel(left, 1, 1);
        GifFrame frame;
        frame.indexed = indexed;
        // Disposal 1 leaves a frame on the canvas; the next covers all 4 x 2 pixels and paints its
        // own black over the earlier white column.
        frame.disposal = 1;
        frames.push_back(frame);
    }
    TestFiles files;
    const std::string path = files.Write(EncodeAnimatedGif(4, 2, colours, frames), "moving.gif").toStdString();
    // 4 x 2 fits at 32 x 16, centred at 54: each pixel is 8 x 8 dots.
    const Outcome run = Command({"--frames", "--fit", "--background", "black", "--format", "bin", "-o",
                                 files.Path("out.bin").toStdString(), path});
    ASSERT_EQ(run.status, 0) << run.err;
    // The scale is the smaller of 140 / 4 = 35 and 16 / 2 = 8, and (140 - 32) / 2 = 54 is the left
    // margin. Pixel column 1 therefore starts at 54 + 8 = 62.
    EXPECT_EQ(ReadFile(files.Path("out.bin")).toStdString(), Bytes(LitIn(54, 0, 61, 15)) + Bytes(LitIn(62, 0, 69, 15)));
}

// The value the threshold applies to, on pictures of known colours.
TEST(Placement, ChannelsChooseTheValue)
{
    TestFiles files;
    const std::string yellow = files.Save(SolidPicture(140, 16, QColor(255, 255, 0)), "yellow.png").toStdString();
    // White passes on every channel and red only on its own, so the left 70 columns stay lit
    // throughout and the right half tells the channels apart.
    const QImage redWithWhite
        = PatternPicture(140, 16, [](int x, int) { return x < 70 ? QColor(255, 255, 255) : QColor(255, 0, 0); });
    const std::string red = files.Save(redWithWhite, "red.png").toStdString();
    const DisplayImage none{}, all = LitIn(0, 0, 139, 15), white = LitIn(0, 0, 69, 15);
    // The picture member refers to the path strings above, which outlive the table.
    const struct {
        const std::string& picture;
        const char* channel;
        DisplayImage want;
    } cases[] = {
        {yellow, "blue", none}, {yellow, "red", all}, {yellow, "green", all}, {yellow, "luma", all},
        {red, "blue", white},   {red, "red", all},    {red, "green", white},  {red, "luma", white},
    };
    for (const auto& c : cases) {
        const Outcome run = Command({"--channel", c.channel, "--format", "bin", c.picture});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, Bytes(c.want)) << c.picture << " " << c.channel;
    }
    // Luma 226 of yellow is above 225 and not above 226.
    EXPECT_EQ(Command({"--channel", "luma", "--threshold", "225", "--format", "bin", yellow}).out, Bytes(all));
    EXPECT_EQ(Command({"--channel", "luma", "--threshold", "226", "--format", "bin", yellow}).out, Bytes(none));
}

// A grey ramp dithered: the same bytes every time, and each method its own.
TEST(Placement, DithersGiveTheSameBytesTwice)
{
    TestFiles files;
    // The grey climbs from 0 at column 0 to 255 at column 1399, so most dots fall between black
    // and white, where the dithers differ.
    const std::string ramp
        = files
              .Save(PatternPicture(1400, 160,
                                   [](int x, int) { return QColor(x * 255 / 1399, x * 255 / 1399, x * 255 / 1399); }),
                    "ramp.png")
              .toStdString();
    std::vector<std::string> seen;
    for (const char* dither : {"none", "floyd-steinberg", "atkinson", "ordered"}) {
        const Outcome first = Command({"--fit", "--dither", dither, "--format", "bin", ramp});
        const Outcome second = Command({"--fit", "--dither", dither, "--format", "bin", ramp});
        ASSERT_EQ(first.status, 0) << first.err;
        EXPECT_EQ(first.out, second.out) << dither;
        // Compares with each earlier method, six pairs in all; the new output is added after the
        // loop so that it is not compared with itself.
        for (const std::string& other : seen)
            EXPECT_NE(first.out, other) << dither;
        seen.push_back(first.out);
    }
}

// One line when a larger picture shows nothing but its top-left corner.
TEST(Placement, NotesAPictureOfWhichNothingReachesTheDisplay)
{
    TestFiles files;
    const std::string away
        = files
              .Save(PatternPicture(
                        1400, 160,
                        [](int x, int y) { return x >= 600 && y >= 40 ? QColor(255, 255, 255) : QColor(0, 0, 0); }),
                    "away.png")
              .toStdString();
    // Its corner is lit all over, so the note is not tied to dark dots: it is given when the
    // corner holds no change and the picture is larger.
    const std::string white = files.Save(SolidPicture(300, 40, QColor(255, 255, 255)), "white.png").toStdString();
    const std::string small = files.Save(SolidPicture(140, 16, QColor(0, 0, 0)), "small.png").toStdString();
    const std::string corner
        = files
              .Save(PatternPicture(
                        1400, 160,
                        [](int x, int y) { return x < 10 && y < 10 ? QColor(255, 255, 255) : QColor(0, 0, 0); }),
                    "corner.png")
              .toStdString();
    const std::string note = "vfdconv: " + away
        + ": nothing of its 1400 x 160 pixels but the top-left 140 x 16 reaches the display (see --fit or --offset)\n";
    // The error text is compared whole, so an empty string means no note at all. The black
    // small.png gets none because it has no pixels beyond the display, and corner.png none because
    // its white 10 x 10 corner shows. An offset of 0,0 moves nothing yet counts as a placement,
    // and so brings the other message.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{away}, note},
        {{"--channel", "luma", away}, note},
        {{"--preview", away}, note},
        {{white},
         "vfdconv: " + white
             + ": nothing of its 300 x 40 pixels but the top-left 140 x 16 reaches the display (see --fit or "
               "--offset)\n"},
        {{"--quiet", away}, ""},
        {{"--fit", away}, ""},
        // Placed, every dot the same: the placement is said.
        {{"--offset", "0,0", away},
         "vfdconv: " + away + ": every dot is dark with --offset 0,0 (see --threshold auto)\n"},
        {{small}, ""},
        {{corner}, ""},  // its corner reaches the display
    };
    for (const auto& c : cases) {
        const Outcome run = Command(c.args);
        EXPECT_EQ(run.status, 0) << c.args.front();
        EXPECT_EQ(run.err, c.err) << c.args.front();
        // The note is advice only: the status stays 0 and the output is still written.
        EXPECT_FALSE(run.out.empty());
    }
}

// The note names the picture's own size whichever reader read it: those in
// modules stream to the same sink as the linked ones.
TEST(CommandLine, UnreachedNoteNamesEveryFormatsOwnSize)
{
    const QImage black = SolidPicture(1000, 500, QColor(0, 0, 0));
    // The GIF encoder is given an indexed picture; one black entry is palette enough here.
    const QImage indexed = black.convertToFormat(QImage::Format_Indexed8, QList<QRgb>{qRgb(0, 0, 0)});
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"black.png", EncodeWithQt(black, "png")},
        {"black.jpg", EncodeWithQt(black, "jpeg")},
        {"black.bmp", EncodeWithQt(black, "bmp")},
        {"black.gif", EncodeGif(indexed)},
        {"black.ppm", EncodeWithQt(black, "ppm")},
        {"black.xbm", EncodeWithQt(black, "xbm")},
        {"black.tga", EncodeTga(black)},
        {"black.webp", EncodeWebp(black, true)},
        {"black.tif", EncodeWithQt(black, "tiff")},  // a module
        {"black.xpm", EncodeWithQt(black, "xpm")},
    };
    TestFiles files;
    for (const auto& c : cases) {
        // Stops at an encoder that gave no bytes, under the format's name, before it could look
        // like a reader's failure.
        ASSERT_FALSE(c.bytes.isEmpty()) << c.name;
        const std::string path = files.Write(c.bytes, c.name).toStdString();
        const Outcome run = Command({path});
        EXPECT_EQ(run.status, 0) << c.name;
        // The whole text must match, so a reader that reported a reduced size in place of 1000 x
        // 500 would fail here.
        EXPECT_EQ(run.err,
                  "vfdconv: " + path
                      + ": nothing of its 1000 x 500 pixels but the top-left 140 x 16 reaches the display (see --fit "
                        "or --offset)\n")
            << c.name;
    }
}
