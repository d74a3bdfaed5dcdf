#include <gtest/gtest.h>

#include <QImage>
#include <array>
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
#include "input/tga_reader.h"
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
// whatever the scale: a grey 64 x 48 one holds 8 x 6 blocks, 6144 bytes
// (6 KiB), and is refused, naming its need and its bound, once that is less
// (6143 bytes, 5.999 KiB, said rounded down).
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
                  "the JPEG is 64 x 48 pixels in several scans, which need 6 KiB to decode; the bound is 5.9 KiB");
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

namespace {

// Eight colours of 5-bit channels widened as TGA's 16-bit pixels are, so
// that every pixel kind holds them exactly, each with an alpha.
struct TgaColour {
    int red, green, blue, alpha;  // red, green, blue of 5 bits
};
constexpr std::array<TgaColour, 8> kTgaColours{{{31, 0, 0, 255},
                                                {0, 31, 0, 200},
                                                {0, 0, 31, 0},
                                                {31, 31, 0, 90},
                                                {3, 17, 29, 255},
                                                {12, 0, 22, 30},
                                                {31, 31, 31, 255},
                                                {0, 0, 0, 160}}};

int Wide5(int v) { return v << 3 | v >> 2; }

// Which colour pixel (x, y) of a 37 x 23 picture is: a band of whole rows
// of one colour (runs across rows and past a packet's 128 pixels), rows
// whose both ends are one colour (a run across rows in any order), noise
// (raw packets), and short runs.
int TgaIndex(int x, int y)
{
    if (y >= 4 && y < 10)
        return 2;
    if ((y == 12 || y == 13) && (x < 5 || x >= 30))
        return 3;
    if (y >= 15)
        return (x * 7 + y * 13 + x * y) % 8;
    return (x / 4 + y) % 8;
}

struct TgaKind {
    const char* name;
    int type, bits, attributes;
    // The stored bytes of colour i (of the map's entry, for a mapped one).
    std::function<QByteArray(const TgaColour&)> pixel;
    // What the reader shows of colour i.
    std::function<QRgb(const TgaColour&)> shown;
};

QByteArray Bgra(const TgaColour& c, bool withAlpha)
{
    QByteArray b;
    b.append(char(Wide5(c.blue))).append(char(Wide5(c.green))).append(char(Wide5(c.red)));
    return withAlpha ? b.append(char(c.alpha)) : b;
}

std::vector<TgaKind> TgaKinds()
{
    const auto opaque = [](const TgaColour& c) { return qRgb(Wide5(c.red), Wide5(c.green), Wide5(c.blue)); };
    const auto straight
        = [](const TgaColour& c) { return qRgba(Wide5(c.red), Wide5(c.green), Wide5(c.blue), c.alpha); };
    return {
        {"true colour, 24 bits", 10, 24, 0, [](const TgaColour& c) { return Bgra(c, false); }, opaque},
        {"true colour, 32 bits with alpha", 10, 32, 8, [](const TgaColour& c) { return Bgra(c, true); }, straight},
        {"true colour, 32 bits, a graded fourth byte without attribute bits", 10, 32, 0,
         [](const TgaColour& c) { return Bgra(c, true); }, straight},
        {"true colour, 32 bits, the fourth byte all 0 without attribute bits", 10, 32, 0,
         [](const TgaColour& c) {
             return Bgra({c.red, c.green, c.blue, 0}, true);
         },
         opaque},
        {"true colour, 16 bits with an alpha bit", 10, 16, 1,
         [](const TgaColour& c) {
             const int v = (c.alpha >= 128 ? 0x8000 : 0) | c.red << 10 | c.green << 5 | c.blue;
             return QByteArray(1, char(v & 0xFF)).append(char(v >> 8));
         },
         [](const TgaColour& c) {
             return qRgba(Wide5(c.red), Wide5(c.green), Wide5(c.blue), c.alpha >= 128 ? 255 : 0);
         }},
        {"colour-mapped, a map of 32 bits with alpha", 9, 8, 8, [](const TgaColour& c) { return Bgra(c, true); },
         straight},
        {"grey", 11, 8, 0, [](const TgaColour& c) { return QByteArray(1, char(Wide5(c.red))); },
         [](const TgaColour& c) { return qRgb(Wide5(c.red), Wide5(c.red), Wide5(c.red)); }},
    };
}

// A 37 x 23 run-length TGA of TgaIndex's colours from the origin that
// `descriptor` names, its packets over the stored pixels as one sequence:
// equal neighbours a repeat packet, others a raw one.
QByteArray RunLengthTga(const TgaKind& kind, int descriptor)
{
    const int width = 37, height = 23;
    const bool mapped = kind.type == 9;
    QByteArray b(18, '\0');
    b[1] = char(mapped ? 1 : 0);
    b[2] = char(kind.type);
    if (mapped) {
        b[5] = char(kTgaColours.size());
        b[7] = 32;
    }
    b[12] = char(width);
    b[14] = char(height);
    b[16] = char(kind.bits);
    b[17] = char(descriptor | kind.attributes);
    if (mapped)
        for (const TgaColour& c : kTgaColours)
            b += kind.pixel(c);
    std::vector<QByteArray> stored;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            const int x = descriptor & 0x10 ? width - 1 - c : c, y = descriptor & 0x20 ? r : height - 1 - r;
            const int index = TgaIndex(x, y);
            stored.push_back(mapped ? QByteArray(1, char(index)) : kind.pixel(kTgaColours[std::size_t(index)]));
        }
    for (std::size_t i = 0; i < stored.size();) {
        std::size_t n = 1;
        const bool repeat = i + 1 < stored.size() && stored[i + 1] == stored[i];
        // A raw packet ends before two equal neighbours, which start a repeat one.
        while (
            i + n < stored.size() && n < 128
            && (repeat ? stored[i + n] == stored[i] : i + n + 1 == stored.size() || stored[i + n + 1] != stored[i + n]))
            ++n;
        b += char((repeat ? 0x80 : 0) | int(n - 1));
        for (std::size_t k = 0; k < (repeat ? 1 : n); ++k)
            b += stored[i + k];
        i += n;
    }
    return b;
}

}  // namespace

// A run-length TGA goes to the placement row by row as its packets leave
// them, bottom first from a bottom-up origin, holding one row: under a
// budget that holds the claimed 4 bytes a pixel but not the 8 of a picture
// held whole, which that road refuses, every kind and origin placed gives
// the dots of the same pixels as a PNG placed by libpng's rows.
TEST(PlacementRead, ARunLengthTgaIsPlacedRowByRow)
{
    Limits small;
    small.decodeBudget = 5000;  // 37 x 23 pixels take 3404 bytes at 4, 6808 at 8
    for (const TgaKind& kind : TgaKinds()) {
        QImage shown(37, 23, QImage::Format_ARGB32);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                shown.setPixel(x, y, kind.shown(kTgaColours[std::size_t(TgaIndex(x, y))]));
        const QByteArray png = EncodePng(shown, PNG_COLOR_TYPE_RGB_ALPHA, 8, false);
        for (const int descriptor : {0x00, 0x10, 0x20, 0x30}) {
            const QByteArray tga = RunLengthTga(kind, descriptor);
            const std::string name = std::string(kind.name) + ", origin " + std::to_string(descriptor);
            MemorySource source = SourceOf(tga);
            PictureCollector whole({INT_MAX, INT_MAX});
            EXPECT_THROW(ReadTga(source, whole, small), PictureFault) << name;
            for (const Placement& placement : UnscaledAndScaled()) {
                DotColours dots{};
                EXPECT_EQ(PlacedWithin(tga, placement, small, ReadTga, dots), "") << name;
                EXPECT_EQ(FirstDifference(dots, PlacedPng(png, placement)), "")
                    << name << ", turned " << placement.rotate;
            }
        }
    }
}
