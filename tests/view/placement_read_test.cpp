#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <functional>
#include <optional>
#include <png.h>
#include <string>
#include <vector>

#include "input/bmp_reader.h"
#include "input/gif_reader.h"
#include "input/jpeg_reader.h"
#include "input/picture_fault.h"
#include "input/picture_loader.h"
#include "input/png_reader.h"
#include "picture_writers.h"
#include "placed_dots.h"
#include "test_pictures.h"
#include "view/placement.h"

namespace {

constexpr Rgb kUnder{30, 60, 90};

MemorySource SourceOf(const QByteArray& bytes)
{
    return MemorySource(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

// The dots of a PNG as the placement reads it from libpng's rows.
DotColours PlacedPng(const QByteArray& png, const Placement& placement)
{
    MemorySource source = SourceOf(png);
    PlacementSink sink(placement, kUnder, kDefaultLimits);
    ReadPng(source, sink, kDefaultLimits);
    return sink.Result();
}

// The same PNG decoded whole, each sample s made s * 257, and placed by the
// road that composes every pixel: the same exact fractions.
DotColours PlacedWidened(const QByteArray& png, const Placement& placement)
{
    MemorySource source = SourceOf(png);
    PictureCollector collector({INT_MAX, INT_MAX});
    ReadPng(source, collector, kDefaultLimits);
    const Picture decoded = std::move(collector).Result();
    EXPECT_EQ(decoded.Bits(), 8);
    const Picture wide = Widened(decoded);
    PlacementSink sink(placement, kUnder, kDefaultLimits);
    StreamPicture(wide, sink);
    return sink.Result();
}

}  // namespace

// libpng's 8-bit rows go to the placement as bytes, unwidened, and the
// opaque ones are summed without composing: the dots stay those of the
// composed road, with and without an alpha channel, opaque or not.
TEST(PlacementRead, PngRowsGiveTheComposedRoadsDots)
{
    QImage partly = Noise(283, 41).convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < partly.width(); x += 37)
        partly.setPixel(x, x % partly.height(), qRgba(250, 20, 90, x % 200));
    const struct {
        const char* name;
        QByteArray png;
    } files[] = {
        {"RGB", EncodePng(Noise(283, 41), PNG_COLOR_TYPE_RGB, 8, false)},
        {"RGB interlaced", EncodePng(Noise(283, 41), PNG_COLOR_TYPE_RGB, 8, true)},
        {"RGBA all opaque", EncodePng(Noise(283, 41), PNG_COLOR_TYPE_RGB_ALPHA, 8, false)},
        {"RGBA partly clear", EncodePng(partly, PNG_COLOR_TYPE_RGB_ALPHA, 8, false)},
        {"RGBA across the alphas", EncodePng(Colourful(283, 41), PNG_COLOR_TYPE_RGB_ALPHA, 8, false)},
        {"grey", EncodePng(Noise(283, 41), PNG_COLOR_TYPE_GRAY, 8, false)},
        {"palette with alpha", EncodePng(Indexed(283, 41, 200), PNG_COLOR_TYPE_PALETTE, 8, false, true)},
        {"large", EncodeLargePng(3001, 20, [](int x, int y) { return qRgb(x % 256, (x + y) % 256, 255 - y); })},
    };
    Placement fit, turned, scaled;
    fit.scale = Placement::Scale::Fit;
    turned.rotate = 90;
    turned.mirror = true;
    turned.scale = Placement::Scale::Fill;
    scaled.scale = Placement::Scale::Exact;
    scaled.size = {53, 9};
    scaled.center = true;
    for (const auto& file : files)
        for (const Placement& placement : {fit, turned, scaled, Placement{}})
            EXPECT_EQ(FirstDifference(PlacedPng(file.png, placement), PlacedWidened(file.png, placement)), "")
                << file.name;
}

namespace {

// The dots of a picture as the placement reads it within `limits`, or the
// refusal's reason.
template <typename Reader>
std::string PlacedWithin(const QByteArray& bytes, const Placement& placement, const Limits& limits, Reader read,
                         DotColours& dots)
{
    MemorySource source = SourceOf(bytes);
    PlacementSink sink(placement, kUnder, limits);
    try {
        read(source, sink, limits);
    } catch (const PictureFault& fault) {
        return fault.what();
    }
    dots = sink.Result();
    return "";
}

std::vector<Placement> UnscaledAndScaled()
{
    std::vector<Placement> placements(7);
    placements[0].rotate = 90;
    placements[1].mirror = true;
    placements[2].flip = true;
    placements[3].center = true;
    placements[4].offset = Point{7, 3};
    placements[5].rotate = 270;
    placements[5].scale = Placement::Scale::Fit;
    placements[6].scale = Placement::Scale::Fill;
    return placements;
}

}  // namespace

// The same PNG decoded whole and placed from that picture's rows.
DotColours PlacedWhole(const QByteArray& png, const Placement& placement)
{
    MemorySource source = SourceOf(png);
    PictureCollector collector({INT_MAX, INT_MAX});
    ReadPng(source, collector, kDefaultLimits);
    PlacementSink sink(placement, kUnder, kDefaultLimits);
    StreamPicture(std::move(collector).Result(), sink);
    return sink.Result();
}

// A picture placed at its own size (turned, mirrored, flipped, centred or
// moved) streams its rows through the sums as a scaled one does, and an
// interlaced one its passes, at 8 or 16 bits: under a budget whose eighth is
// less than their rows, which a reader that held them would refuse, each
// gives the dots of the picture decoded whole; past the pixels a placed
// picture may have, it is refused by that bound, naming it.
TEST(PlacementRead, UnscaledPlacementsStreamAsScaledOnesDo)
{
    QImage partly = Noise(300, 200).convertToFormat(QImage::Format_ARGB32);
    for (int x = 0; x < partly.width(); x += 3)
        partly.setPixel(x, (x * 7) % partly.height(), qRgba(250, 20, 90, x % 256));
    const struct {
        const char* name;
        QByteArray png;
    } files[] = {
        {"RGB", EncodePng(Noise(300, 200), PNG_COLOR_TYPE_RGB, 8, false)},
        {"RGBA interlaced", EncodePng(partly, PNG_COLOR_TYPE_RGB_ALPHA, 8, true)},
        {"RGB interlaced", EncodePng(Noise(300, 200), PNG_COLOR_TYPE_RGB, 8, true)},
        {"RGBA interlaced, 16 bits", EncodePng(partly, PNG_COLOR_TYPE_RGB_ALPHA, 16, true)},
    };
    Limits small;
    small.decodeBudget = 8 * 100000;  // rows of 300 x 4 + 1 bytes or more: 240,200 of them
    for (const auto& file : files)
        for (const Placement& placement : UnscaledAndScaled()) {
            DotColours dots{};
            EXPECT_EQ(PlacedWithin(file.png, placement, small, ReadPng, dots), "") << file.name;
            EXPECT_EQ(FirstDifference(dots, PlacedWhole(file.png, placement)), "")
                << file.name << ", turned " << placement.rotate;
            Limits few = small;
            few.placedPixels = 300 * 200 - 1;
            EXPECT_EQ(PlacedWithin(file.png, placement, few, ReadPng, dots),
                      "the picture is 300 x 200 pixels, more than the 59999 pixels a placed picture may have")
                << file.name;
        }
}

// A placed progressive JPEG holds every block's coefficients, 64 of 2 bytes,
// whatever the scale: a grey 64 x 48 one holds 8 x 6 blocks, 6144 bytes,
// and is refused, naming its bound, once that is less.
TEST(PlacementRead, AProgressiveJpegsCoefficientsHaveTheirBound)
{
    const QImage grey = Noise(64, 48).convertToFormat(QImage::Format_Grayscale8);
    const QByteArray jpeg = EncodeWithQt(grey, "jpeg", true);
    ASSERT_FALSE(jpeg.isEmpty());
    const std::size_t coefficients = std::size_t(64 / 8) * (48 / 8) * 64 * 2;
    for (const Placement& placement : UnscaledAndScaled()) {
        Limits limits;
        limits.jpegCoefficients = coefficients;
        DotColours dots{};
        EXPECT_EQ(PlacedWithin(jpeg, placement, limits, ReadJpeg, dots), "");
        limits.jpegCoefficients = coefficients - 1;
        EXPECT_EQ(PlacedWithin(jpeg, placement, limits, ReadJpeg, dots),
                  "the JPEG is 64 x 48 pixels in several scans, whose coefficients take 6144 bytes, more than the "
                  "6143 bytes this program holds of them");
    }
}

namespace {

// An 8-bit picture of `width` x `height` whose pixel (x, y) is colour index
// `index(x, y)` of four.
QImage Indexed4(int width, int height, const std::function<int(int, int)>& index)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(250, 30, 10), qRgb(20, 240, 90), qRgb(40, 60, 255)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint(index(x, y)));
    return image;
}

// Frames that change small parts of a 700 x 90 screen in every way a
// viewer composes them: kept, back to transparent, back to what was
// before, with a transparent colour, and one off the screen's edge.
QByteArray ChangingGif()
{
    std::vector<GifFrame> frames{{Indexed4(700, 90, [](int x, int y) { return (x / 7 + y / 5) % 4; })}};
    for (int i = 0; i < 12; ++i) {
        GifFrame frame{Indexed4(23 + i, 9 + i % 4, [=](int x, int y) { return (x + y + i) % 4; }), 53 * i % 690,
                       37 * i % 85, 1 + i % 3, i % 2 == 0 ? 0 : -1};
        frames.push_back(frame);
    }
    frames.push_back({Indexed4(40, 40, [](int x, int) { return x % 4; }), 680, 70, 1});
    return EncodeAnimatedGif(700, 90, {qRgb(0, 0, 0), qRgb(250, 30, 10), qRgb(20, 240, 90), qRgb(40, 60, 255)}, frames);
}

QByteArray ChangingWebp()
{
    std::vector<WebpFrame> frames{{Colourful(300, 60)}};
    for (int i = 0; i < 8; ++i)
        frames.push_back({Colourful(14 + 2 * i, 6 + i), 38 * i % 290, 2 * (i % 4), i % 3 == 0, i % 2 == 0});
    return MuxAnimatedWebp(300, 60, frames);
}

}  // namespace

// An animation's frames placed by the part of the screen each changes give
// the dots of every frame's whole screen placed afresh, for every kind of
// change and placement, the turned ones too.
TEST(PlacementRead, FramesPlacedByWhatChangedGiveTheirWholeScreensDots)
{
    std::vector<Placement> placements = UnscaledAndScaled();
    Placement exact;
    exact.scale = Placement::Scale::Exact;
    exact.size = {411, 23};
    exact.rotate = 180;
    exact.offset = Point{9, 2};
    placements.push_back(exact);
    Placement fillTurned;
    fillTurned.rotate = 90;
    fillTurned.mirror = true;
    fillTurned.flip = true;
    fillTurned.scale = Placement::Scale::Fill;
    placements.push_back(fillTurned);
    for (const QByteArray& animation : {ChangingGif(), ChangingWebp()})
        for (const Placement& placement : placements) {
            MemorySource source = SourceOf(animation);
            std::optional<PlacementSink> kept;
            int frame = 0;
            DecodeAnimation(source, "in", {INT_MAX, INT_MAX}, kDefaultLimits,
                            [&](const Picture& canvas, int, const FramePlace& changed) {
                                if (!kept) {
                                    kept.emplace(placement, kUnder, kDefaultLimits);
                                    StreamPicture(canvas, *kept);
                                } else {
                                    kept->Update(canvas, changed);
                                }
                                PlacementSink afresh(placement, kUnder, kDefaultLimits);
                                StreamPicture(canvas, afresh);
                                EXPECT_EQ(FirstDifference(kept->Result(), afresh.Result()), "")
                                    << "frame " << frame << ", turned " << placement.rotate;
                                ++frame;
                            });
            EXPECT_GT(frame, 8);
        }
}

// An interlaced GIF's frame goes to the placement by its passes, the screen
// made up around it, and holds none of it: under a budget that would not
// hold the frame whole, each placement gives the dots of the picture
// decoded whole.
TEST(PlacementRead, AnInterlacedGifIsPlacedByItsPasses)
{
    GifFrame frame{Indexed4(101, 70, [](int x, int y) { return (x * 3 + y * 5) % 4; }), 7, 9, 1, 0};
    frame.interlaced = true;
    const QByteArray gif
        = EncodeAnimatedGif(120, 90, {qRgb(0, 0, 0), qRgb(250, 30, 10), qRgb(20, 240, 90), qRgb(40, 60, 255)}, {frame});
    Limits small;
    small.decodeBudget = 8 * 5000;  // an eighth of it less than the frame's 7070 pixels
    for (const Placement& placement : UnscaledAndScaled()) {
        DotColours dots{};
        EXPECT_EQ(PlacedWithin(gif, placement, small, ReadGif, dots), "");
        MemorySource source = SourceOf(gif);
        PictureCollector collector({INT_MAX, INT_MAX});
        ReadGif(source, collector, kDefaultLimits);
        PlacementSink whole(placement, kUnder, kDefaultLimits);
        StreamPicture(std::move(collector).Result(), whole);
        EXPECT_EQ(FirstDifference(dots, whole.Result()), "") << "turned " << placement.rotate;
    }
}

namespace {

std::uint32_t Le32(const QByteArray& bytes, int at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | std::uint8_t(bytes[at + i]);
    return v;
}

void SetLe32(QByteArray& bytes, int at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((v >> (8 * i)) & 0xFF);
}

// A 40 x 30 RLE8 BMP whose runs move with a delta, leave pixels and rows
// unreached and end the picture early: its stored rows from the bottom up.
QByteArray RunsWithMoves()
{
    QByteArray bmp = EncodeBmp(Indexed4(40, 30, [](int, int) { return 0; }), {8, BmpOptions::Kind::Rle});
    const int at = int(Le32(bmp, 10));
    QByteArray runs("\x0a\x01\x00\x05\x02\x03\x01\x02\x03\x00\x00\x00"  // a run, a literal, the end of a row
                    "\x00\x02\x03\x02\x14\x03\x00\x00",  // 3 right and 2 up, then a run
                    20);
    for (int r = 3; r <= 20; ++r)
        runs.append(char(r % 40 + 1)).append(char(r % 4)).append('\0').append('\0');
    runs.append('\0').append('\x01');  // the end of the picture, rows 21 to 29 unreached
    bmp = bmp.left(at) + runs;
    SetLe32(bmp, 2, std::uint32_t(bmp.size()));
    SetLe32(bmp, 34, std::uint32_t(runs.size()));
    return bmp;
}

}  // namespace

// A run-length BMP goes to the placement row by row as its runs leave
// them, bottom first, holding one row: under a budget that would not hold
// it whole, each placement gives the dots of the picture decoded whole.
TEST(PlacementRead, ARunLengthBmpIsPlacedRowByRow)
{
    const struct {
        const char* name;
        QByteArray bmp;
    } files[] = {
        {"RLE8 with moves", RunsWithMoves()},
        {"RLE4", EncodeBmp(Indexed4(40, 30, [](int x, int y) { return (x / 3 + y) % 4; }), {4, BmpOptions::Kind::Rle})},
    };
    Limits small;
    small.decodeBudget = 8000;  // less than 40 x 30 pixels of 8 bytes
    for (const auto& file : files)
        for (const Placement& placement : UnscaledAndScaled()) {
            DotColours dots{};
            EXPECT_EQ(PlacedWithin(file.bmp, placement, small, ReadBmp, dots), "") << file.name;
            MemorySource source = SourceOf(file.bmp);
            PictureCollector collector({INT_MAX, INT_MAX});
            ReadBmp(source, collector, kDefaultLimits);
            PlacementSink whole(placement, kUnder, kDefaultLimits);
            StreamPicture(std::move(collector).Result(), whole);
            EXPECT_EQ(FirstDifference(dots, whole.Result()), "") << file.name << ", turned " << placement.rotate;
        }
}
