#include <gtest/gtest.h>

#include "command_runner.h"
#include "display/array_reader.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

const QList<QRgb> kColours{qRgb(255, 255, 255), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(9, 9, 9)};

QImage Filled(int width, int height, int index)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable(kColours);
    image.fill(uint(index));
    return image;
}

// Columns of the first display row, '#' lit and '.' dark.
std::string Columns(const DisplayImage& image)
{
    std::string columns;
    for (std::size_t c = 0; c < 140; ++c)
        columns += image[c] & 0x80 ? '#' : '.';
    return columns;
}

// Columns dark in the spans (first and last column of each), lit elsewhere.
std::string DarkAt(std::initializer_list<std::pair<int, int>> spans)
{
    std::string columns(140, '#');
    for (const auto& [from, to] : spans)
        for (int c = from; c <= to; ++c)
            columns[std::size_t(c)] = '.';
    return columns;
}

}  // namespace

// A delay is 16 bits of hundredths: 2.56 s and more keep their high byte.
TEST(Animation, DelaysOfMoreThanTwoAndAHalfSeconds)
{
    TestFiles files;
    std::vector<GifFrame> frames;
    for (const int delay : {256, 300, 65535}) {
        GifFrame frame;
        frame.indexed = Filled(140, 16, 2);
        frame.disposal = 1;
        frame.delayCs = delay;
        frames.push_back(frame);
    }
    const std::string path = files.Write(EncodeAnimatedGif(140, 16, kColours, frames), "slow.gif").toStdString();
    const Outcome run = Command({"--frames", path});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("rom unsigned char logo[3][280]={\n/* frame 1: 2560 ms */\n{", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("},\n/* frame 2: 3000 ms */\n{"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("},\n/* frame 3: 655350 ms */\n{"), std::string::npos) << run.out;
}

// What a frame's graphic control extension says belongs to that frame alone:
// a frame without one has no disposal, no transparent index and no delay.
TEST(Animation, AFramesDisposalIsNotCarriedToTheNext)
{
    // Over white (lit), each frame draws a dark block of its own.
    GifFrame first{Filled(10, 16, 2), 0, 0, 2, 3, 50};  // back to the background afterwards; 3 transparent
    GifFrame second{Filled(10, 16, 3), 20, 0, 0, -1, 0};  // all index 3, and no extension
    second.control = false;
    const GifFrame third{Filled(10, 16, 2), 40, 0, 1, -1, 20};  // kept
    GifFrame fourth{Filled(10, 16, 2), 60, 0, 0, -1, 0};
    fourth.control = false;
    const GifFrame fifth{Filled(10, 16, 2), 80, 0, 0, -1, 30};
    TestFiles files;
    const std::string path
        = files.Write(EncodeAnimatedGif(140, 16, kColours, {first, second, third, fourth, fifth}), "dispose.gif")
              .toStdString();
    const Outcome run = Command({"--frames", "--background", "white", path});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<DisplayArray> arrays = ReadDisplayArrays(run.out);
    ASSERT_EQ(arrays.size(), 1u);
    ASSERT_EQ(arrays[0].frames.size(), 5u);
    const auto& shown = arrays[0].frames;
    EXPECT_EQ(Columns(shown[0]), DarkAt({{0, 9}}));
    EXPECT_EQ(Columns(shown[1]), DarkAt({{20, 29}}));
    EXPECT_EQ(Columns(shown[2]), DarkAt({{20, 29}, {40, 49}}));
    EXPECT_EQ(Columns(shown[3]), DarkAt({{20, 29}, {40, 49}, {60, 69}}));
    EXPECT_EQ(Columns(shown[4]), DarkAt({{20, 29}, {40, 49}, {60, 69}, {80, 89}}));
    EXPECT_NE(run.out.find("/* frame 1: 500 ms */"), std::string::npos);
    EXPECT_NE(run.out.find("/* frame 2: 0 ms */"), std::string::npos);
    EXPECT_NE(run.out.find("/* frame 4: 0 ms */"), std::string::npos);
}

// 1,000 frames are read; the 1,001st is refused, by name.
TEST(Animation, AThousandFramesAtMost)
{
    TestFiles files;
    const auto gifOf = [&](int count) {
        std::vector<GifFrame> frames;
        for (int i = 0; i < count; ++i)
            frames.push_back({Filled(1, 1, i % 2 ? 2 : 1), 0, 0, 1, -1, 1});
        return files.Write(EncodeAnimatedGif(1, 1, kColours, frames), QString("frames%1.gif").arg(count)).toStdString();
    };
    const std::string thousand = gifOf(1000);
    const Outcome run = Command({"--frames", "--background", "black", thousand});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.rfind("rom unsigned char logo[1000][280]={\n", 0), 0u);
    const std::vector<DisplayArray> arrays = ReadDisplayArrays(run.out);
    ASSERT_EQ(arrays.size(), 1u);
    ASSERT_EQ(arrays[0].frames.size(), 1000u);
    // The frames alternate: blue lights the corner dot, yellow does not.
    EXPECT_EQ(arrays[0].frames[998][0], 0x80);
    EXPECT_EQ(arrays[0].frames[999][0], 0x00);

    const std::string tooMany = gifOf(1001);
    const Outcome refused = Command({"--frames", tooMany});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "vfdconv: " + tooMany + ": cannot load: the GIF has more than 1000 frames\n");
}

namespace {

// A 140 x 16 canvas, white (lit) but for the column spans in `colour`.
QImage Canvas(std::initializer_list<std::pair<int, int>> spans, QRgb colour)
{
    QImage image(140, 16, QImage::Format_ARGB32);
    image.fill(qRgb(255, 255, 255));
    for (const auto& [from, to] : spans)
        for (int y = 0; y < 16; ++y)
            for (int x = from; x <= to; ++x)
                image.setPixel(x, y, colour);
    return image;
}

}  // namespace

// libwebp's encoder writes the later frames as the rectangles that change,
// blended over what is there or not, so the frames come out as drawn only
// when each one's offset, blending and disposal are applied.
TEST(Animation, AnimatedWebpFramesAndDelays)
{
    const QRgb yellow = qRgb(255, 255, 0), clear = qRgba(0, 0, 0, 0);
    QImage last = Canvas({{60, 69}}, yellow);
    for (int y = 0; y < 16; ++y)
        for (int x = 100; x <= 109; ++x)
            last.setPixel(x, y, clear);
    const std::vector<QImage> drawn{Canvas({}, yellow), Canvas({{20, 29}}, yellow), Canvas({{60, 69}}, yellow), last,
                                    Canvas({{0, 3}}, yellow)};
    TestFiles files;
    const std::string path
        = files.Write(EncodeAnimatedWebp(drawn, {100, 250, 40, 3000, 70}), "moving.webp").toStdString();
    const Outcome run = Command({"--frames", "--background", "black", path});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<DisplayArray> arrays = ReadDisplayArrays(run.out);
    ASSERT_EQ(arrays.size(), 1u);
    ASSERT_EQ(arrays[0].frames.size(), 5u);
    const auto& shown = arrays[0].frames;
    EXPECT_EQ(Columns(shown[0]), DarkAt({}));
    EXPECT_EQ(Columns(shown[1]), DarkAt({{20, 29}}));
    EXPECT_EQ(Columns(shown[2]), DarkAt({{60, 69}}));
    EXPECT_EQ(Columns(shown[3]), DarkAt({{60, 69}, {100, 109}}));
    EXPECT_EQ(Columns(shown[4]), DarkAt({{0, 3}}));
    // Every row of the frame, not only the first.
    for (std::size_t c = 0; c < 280; ++c)
        EXPECT_EQ(shown[3][c], shown[3][c % 140]) << c;
    EXPECT_EQ(run.out.rfind("rom unsigned char logo[5][280]={\n/* frame 1: 100 ms */\n{", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("},\n/* frame 2: 250 ms */\n{"), std::string::npos);
    EXPECT_NE(run.out.find("},\n/* frame 3: 40 ms */\n{"), std::string::npos);
    EXPECT_NE(run.out.find("},\n/* frame 4: 3000 ms */\n{"), std::string::npos);
    EXPECT_NE(run.out.find("},\n/* frame 5: 70 ms */\n{"), std::string::npos);
}

// A WebP of one picture, still or written as an animation, is no animation.
TEST(Animation, AOneFrameWebpIsRefusedInItsOwnWords)
{
    TestFiles files;
    for (const auto& [name, bytes] : std::vector<std::pair<QString, QByteArray>>{
             {"still.webp", EncodeWebp(Canvas({{5, 9}}, qRgb(255, 255, 0)), true)},
             {"one.webp", EncodeAnimatedWebp({Canvas({{5, 9}}, qRgb(255, 255, 0))}, {100})}}) {
        const std::string path = files.Write(bytes, name).toStdString();
        const Outcome run = Command({"--frames", path});
        EXPECT_EQ(run.status, 1) << name.toStdString();
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "vfdconv: " + path + ": cannot load: the WebP has one frame, not an animation\n");
    }
}

namespace {

// A 10 x 16 block: its left half `left`, its right half `right`.
QImage Block(QRgb left, QRgb right)
{
    QImage image(10, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 10; ++x)
            image.setPixel(x, y, x < 5 ? left : right);
    return image;
}

}  // namespace

// Each frame's own disposal and blending, over white (lit): yellow is dark,
// and a transparent place shows the white.
TEST(Animation, WebpDisposalAndBlendingPerFrame)
{
    const QRgb yellow = qRgb(255, 255, 0), white = qRgb(255, 255, 255), clear = qRgba(0, 0, 0, 0);
    QImage full(140, 16, QImage::Format_ARGB32);
    full.fill(yellow);
    const std::vector<WebpFrame> frames{
        {full, 0, 0, true, true, 10},  // gone before the next frame
        {Block(yellow, yellow), 40, 0, false, true, 20},
        {Block(clear, white), 40, 0, false, false, 30},  // replaces what is there, clear too
        {Block(clear, yellow), 100, 0, false, true, 40},  // leaves what is there where clear
        {Block(yellow, clear), 40, 0, false, true, 50},
    };
    TestFiles files;
    const std::string path = files.Write(MuxAnimatedWebp(140, 16, frames), "blend.webp").toStdString();
    const Outcome run = Command({"--frames", "--background", "white", path});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<DisplayArray> arrays = ReadDisplayArrays(run.out);
    ASSERT_EQ(arrays.size(), 1u);
    ASSERT_EQ(arrays[0].frames.size(), 5u);
    const auto& shown = arrays[0].frames;
    EXPECT_EQ(Columns(shown[0]), std::string(140, '.'));
    EXPECT_EQ(Columns(shown[1]), DarkAt({{40, 49}}));
    EXPECT_EQ(Columns(shown[2]), DarkAt({}));
    EXPECT_EQ(Columns(shown[3]), DarkAt({{105, 109}}));
    EXPECT_EQ(Columns(shown[4]), DarkAt({{40, 44}, {105, 109}}));
    EXPECT_NE(run.out.find("/* frame 5: 50 ms */"), std::string::npos);
}
