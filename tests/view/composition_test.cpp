#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "base/errors.h"
#include "capture/capture.h"
#include "view/view_composition.h"
#include "view/view_geometry.h"
#include "view/view_surface.h"

namespace {

// One pixel of the given samples over a grey background of `under`.
Rgb ComposeOne(int bits, Picture::Alpha kind, std::uint16_t red, std::uint16_t green, std::uint16_t blue,
               std::uint16_t alpha, std::uint8_t under)
{
    Picture picture(1, 1, bits, kind);
    picture.Set(0, 0, red, green, blue, alpha);
    return ComposeView(&picture, {2, 1}, {under, under, under}).Pixel(0, 0);
}

}  // namespace

TEST(Composition, RoundsOnceToTheNearestAtThePicturesPrecision)
{
    const auto straight = Picture::Alpha::Straight;
    const auto premultiplied = Picture::Alpha::Premultiplied;
    const struct {
        const char* name;
        int bits;
        Picture::Alpha kind;
        std::uint16_t sample, alpha;
        std::uint8_t under, expected;
    } cases[] = {
        // (97 * 198 + 239 * 57) / 255 = 128.74: lit
        {"blue 97 at alpha 198", 8, straight, 97, 198, 239, 129},
        // (127 * 252 + 239 * 3) / 255 = 128.32: dark
        {"grey 127 at alpha 252", 8, straight, 127, 252, 239, 128},
        {"transparent shows the background", 8, straight, 0, 0, 239, 239},
        {"opaque keeps its sample", 8, straight, 77, 255, 239, 77},
        {"16-bit 33024 is 128.498", 16, straight, 33024, 65535, 0, 128},
        {"16-bit 33025 is 128.502", 16, straight, 33025, 65535, 0, 129},
        // (40000 * 30000 + 239 * 257 * 35535) / (65535 * 257) = 200.84
        {"16-bit with alpha", 16, straight, 40000, 30000, 239, 201},
        // 60 + 239 * (255 - 128) / 255 = 179.03
        {"premultiplied", 8, premultiplied, 60, 128, 239, 179},
        {"premultiplied beyond its alpha is cut at 255", 8, premultiplied, 255, 10, 255, 255},
    };
    for (const auto& c : cases) {
        const Rgb out = ComposeOne(c.bits, c.kind, c.sample, c.sample, c.sample, c.alpha, c.under);
        EXPECT_EQ(out, (Rgb{c.expected, c.expected, c.expected})) << c.name;
    }
    // Every opaque 8-bit sample, in every channel, comes through unchanged.
    for (int v = 0; v < 256; ++v) {
        const auto s = static_cast<std::uint16_t>(v);
        EXPECT_EQ(ComposeOne(8, straight, s, std::uint16_t(255 - v), s, 255, 239),
                  (Rgb{std::uint8_t(v), std::uint8_t(255 - v), std::uint8_t(v)}));
    }
}

TEST(Composition, PictureAtTheTopLeftCutAtTheEdges)
{
    Picture wide(500, 2, 8);
    for (int x = 0; x < 500; ++x)
        wide.Set(x, 1, 0, 0, static_cast<std::uint16_t>(x % 256), 255);
    const ViewImage view = ComposeView(&wide, kViewInterior, {1, 2, 3});
    EXPECT_EQ(view.Dimensions(), kViewInterior);
    EXPECT_EQ(view.Pixel(0, 0), (Rgb{1, 2, 3}));  // a new picture is transparent
    EXPECT_EQ(view.Pixel(0, 1), (Rgb{0, 0, 0}));
    EXPECT_EQ(view.Pixel(460, 1), (Rgb{0, 0, 460 % 256}));
    EXPECT_EQ(view.Pixel(0, 2), (Rgb{1, 2, 3}));  // below the picture: the background
    // Blue first in memory, the fourth byte 0xFF.
    EXPECT_EQ(view.Bits()[4 * 461 + 4 * 3], 3);
    EXPECT_EQ(view.Bits()[4 * 461 * 2 + 3], 0xFF);
    EXPECT_EQ(ComposeView(nullptr, {3, 1}, {9, 8, 7}).Pixel(2, 0), (Rgb{9, 8, 7}));
}

namespace {

// out = round((s * a + b * (max - a)) / max) for one channel, in 8-bit steps:
// a 16-bit background is the 8-bit one times 257.
std::uint8_t Expected(double sample, double alpha, double background, double max)
{
    const double scale = max == 65535 ? 257 : 1;
    return static_cast<std::uint8_t>(std::lround((sample * alpha + background * scale * (max - alpha)) / max / scale));
}

}  // namespace

// Red, green and blue stay in their channels at every partial alpha, in the
// composed view and in the capture taken from it.
TEST(Composition, EachChannelOverItsOwnBackgroundChannel)
{
    const Rgb background{30, 140, 220};
    const std::uint16_t samples[][3] = {{250, 120, 10}, {10, 200, 240}, {77, 33, 199}, {0, 255, 128}};
    const std::uint16_t alphas[] = {1, 64, 128, 200, 254};
    for (const int bits : {8, 16}) {
        const std::uint16_t max = bits == 16 ? 65535 : 255;
        const std::uint16_t widen = bits == 16 ? 257 : 1;
        Picture picture(int(std::size(alphas)), int(std::size(samples)), bits);
        for (std::size_t y = 0; y < std::size(samples); ++y)
            for (std::size_t x = 0; x < std::size(alphas); ++x) {
                const auto* s = samples[y];
                // A 16-bit sample a little off the 8-bit grid, so its low byte counts too.
                const std::uint16_t off = bits == 16 ? std::uint16_t(x * 37 % 200) : 0;
                const auto wide = [&](std::uint16_t v) { return std::uint16_t(v * widen - (v > 0 ? off : 0)); };
                picture.Set(int(x), int(y), wide(s[0]), wide(s[1]), wide(s[2]), std::uint16_t(alphas[x] * widen));
            }
        const ViewImage view = ComposeView(&picture, kViewInterior, background);
        ViewSurface picFrom(kViewInterior, background), picTo(kViewInterior, background);
        picFrom.SetPicture(picture);
        const PixelArray captured = CaptureInterior(picFrom, picTo).pixels;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const std::uint16_t* p = picture.Row(y) + 4 * x;
                const Rgb want{Expected(p[0], p[3], background.red, max), Expected(p[1], p[3], background.green, max),
                               Expected(p[2], p[3], background.blue, max)};
                EXPECT_EQ(view.Pixel(x, y), want) << bits << "-bit, pixel " << x << "," << y;
                // The capture holds blue, green, red, from subscript 1.
                EXPECT_EQ((Rgb{captured(3, x + 1, y + 1), captured(2, x + 1, y + 1), captured(1, x + 1, y + 1)}), want)
                    << bits << "-bit, pixel " << x << "," << y;
            }
    }
}

// The command line's view is composed from the rows as they come: only the
// display's part is kept, the rows are read as far as the window's view
// reaches, and bytes come through as samples do.
TEST(Composition, RowsComposedAsTheyComeKeepOnlyTheirPart)
{
    const Rgb background{30, 140, 220};
    const int width = 200, height = 30;
    std::vector<std::uint8_t> rgba(std::size_t(4) * width);
    ComposingSink sink(kViewInterior, {140, 16}, background);
    ASSERT_TRUE(sink.TakesBytes());
    sink.Begin({{width, height}, 8, Picture::Alpha::Straight});
    const auto pixel = [](int x, int y) {
        return std::array<std::uint8_t, 4>{std::uint8_t(x * 7 + y), std::uint8_t(255 - x), std::uint8_t(y * 9),
                                           std::uint8_t((x * 13 + y * 5) % 256)};
    };
    int taken = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            std::copy_n(pixel(x, y).begin(), 4, rgba.begin() + 4 * x);
        ++taken;
        if (!sink.Take({y, nullptr, width, rgba.data()}))
            break;
    }
    EXPECT_EQ(taken, height);
    EXPECT_EQ(sink.PictureSize(), (Size{width, height}));
    const ViewImage view = std::move(sink).Result();
    ASSERT_EQ(view.Dimensions(), (Size{140, 16}));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 140; ++x) {
            const auto p = pixel(x, y);
            EXPECT_EQ(view.Pixel(x, y),
                      (Rgb{Expected(p[0], p[3], background.red, 255), Expected(p[1], p[3], background.green, 255),
                           Expected(p[2], p[3], background.blue, 255)}))
                << "pixel " << x << "," << y;
        }

    // A picture with nothing in view is refused as the collector refuses it.
    const auto refusal = [](RowSink& empty) {
        try {
            empty.Begin({{0, 5}, 8, Picture::Alpha::Straight});
        } catch (const VfdError& error) {
            return std::string(error.what());
        }
        return std::string("no refusal");
    };
    ComposingSink composing(kViewInterior, {140, 16}, background);
    PictureCollector collector(kViewInterior);
    EXPECT_EQ(refusal(composing), refusal(collector));
}
