#include <gtest/gtest.h>

#include <QImage>
#include <climits>
#include <png.h>
#include <string>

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
