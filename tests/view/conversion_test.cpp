#include <gtest/gtest.h>

#include <QImage>
#include <png.h>
#include <sstream>

#include "input/input_file.h"
#include "picture_writers.h"
#include "test_pictures.h"
#include "view/conversion.h"

namespace {

// The display bytes worked out from a composed view by the rule itself:
// row r, column c is lit when the blue byte is above the threshold.
DisplayImage BytesOf(const ViewImage& view, LitTest lit = {})
{
    DisplayImage image{};
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 140; ++column)
            if ((view.Pixel(column, row).blue > lit.threshold) != lit.invert)
                image[std::size_t(row / 8 * 140 + column)] |= std::uint8_t(0x80 >> (row % 8));
    return image;
}

struct Encoded {
    QByteArray bytes;
    MemorySource Source() const
    {
        return MemorySource(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    }
};

ConversionResult ConvertFile(const Encoded& file, const ConversionSettings& settings)
{
    MemorySource source = file.Source();
    return Convert({source, "picture"}, settings);
}

// Alpha that runs across the picture, over colours that vary in every channel.
QImage Translucent(int width, int height)
{
    return PatternPicture(width, height, [](int x, int y) {
        return QColor((x * 9) % 256, (y * 17) % 256, (x + y * 5) % 256, (x * 3 + y) % 256);
    });
}

}  // namespace

// The view is only kept, never drawn another way: the bytes are the same
// with it and without it, and the view and the capture are what the window
// would show.
TEST(Conversion, TheViewChangesNoByte)
{
    const struct {
        const char* name;
        QImage picture;  // what the file holds, when it holds it at 8 bits
        QByteArray bytes;
    } cases[] = {
        {"smaller png", TestPattern(100, 30), EncodeWithQt(TestPattern(100, 30), "png")},
        {"larger png", TestPattern(600, 100), EncodeWithQt(TestPattern(600, 100), "png")},
        {"png with alpha", Translucent(200, 40), EncodeWithQt(Translucent(200, 40), "png")},
        // Samples that 8 bits cannot hold, composed at 16.
        {"16-bit png with alpha", {}, EncodePng(Translucent(300, 70), PNG_COLOR_TYPE_RGBA, 16, false)},
        {"bmp of the view's size", TestPattern(461, 61), EncodeWithQt(TestPattern(461, 61), "bmp")},
    };
    const Rgb background{239, 239, 239};
    for (const auto& c : cases) {
        const Encoded file{c.bytes};
        ConversionSettings plain;
        plain.background = background;
        ConversionSettings withView = plain;
        withView.view = true;

        const ConversionResult bare = ConvertFile(file, plain);
        const ConversionResult shown = ConvertFile(file, withView);
        EXPECT_FALSE(bare.view || bare.capture) << c.name;
        ASSERT_EQ(bare.frames.size(), 1u) << c.name;
        ASSERT_EQ(shown.frames.size(), 1u) << c.name;
        EXPECT_EQ(bare.frames[0].delayMs, 0) << c.name;
        EXPECT_EQ(bare.Image(), shown.Image()) << c.name;

        ASSERT_TRUE(shown.view && shown.capture) << c.name;
        const ViewImage& expected = *shown.view;
        if (!c.picture.isNull()) {
            EXPECT_TRUE(expected == ShownView(c.picture, background)) << c.name;
        }
        EXPECT_EQ(bare.Image(), BytesOf(expected)) << c.name;
        // The capture is the view's pixels, and the copy view shows them.
        EXPECT_TRUE(shown.capture->copy == expected) << c.name;
        const PixelArray& pixels = shown.capture->pixels;
        ASSERT_EQ(pixels.Columns(), 461) << c.name;
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 461; ++x) {
                const Rgb pixel = expected.Pixel(x, y);
                ASSERT_EQ(pixels(1, x + 1, y + 1), pixel.blue) << c.name << " " << x << "," << y;
                ASSERT_EQ(pixels(2, x + 1, y + 1), pixel.green) << c.name << " " << x << "," << y;
                ASSERT_EQ(pixels(3, x + 1, y + 1), pixel.red) << c.name << " " << x << "," << y;
            }
    }
}

// Transparent pixels show the background, and the lit test decides each dot.
TEST(Conversion, BackgroundAndLitTest)
{
    const Encoded clear{EncodeWithQt(SolidPicture(461, 61, QColor(0, 0, 0, 0)), "png")};
    const struct {
        Rgb background;
        LitTest lit;
        std::uint8_t every;  // each of the 280 bytes
    } cases[] = {
        {{0, 0, 200}, {}, 0xFF},   {{0, 0, 200}, {200, false}, 0x00},  {{0, 0, 200}, {199, false}, 0xFF},
        {{255, 255, 0}, {}, 0x00}, {{255, 255, 0}, {128, true}, 0xFF},
    };
    for (const auto& c : cases) {
        ConversionSettings settings;
        settings.background = c.background;
        settings.lit = c.lit;
        DisplayImage expected;
        expected.fill(c.every);
        EXPECT_EQ(ConvertFile(clear, settings).Image(), expected) << int(c.background.blue) << " " << c.lit.threshold;
    }
}

TEST(Conversion, FramesOfAnAnimation)
{
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255)};
    const auto filled = [&](int index) {
        QImage image(140, 16, QImage::Format_Indexed8);
        image.setColorTable(colours);
        image.fill(uint(index));
        return image;
    };
    const Encoded gif{
        EncodeAnimatedGif(140, 16, colours, {{filled(1), 0, 0, 1, -1, 10}, {filled(0), 0, 0, 1, -1, 25}})};
    ConversionSettings settings;
    settings.frames = true;
    settings.view = true;
    const ConversionResult result = ConvertFile(gif, settings);
    ASSERT_EQ(result.frames.size(), 2u);
    DisplayImage lit;
    lit.fill(0xFF);
    EXPECT_EQ(result.frames[0].image, lit);
    EXPECT_EQ(result.frames[0].delayMs, 100);
    EXPECT_EQ(result.frames[1].image, DisplayImage{});
    EXPECT_EQ(result.frames[1].delayMs, 250);
    // The view is the first frame's.
    ASSERT_TRUE(result.view);
    EXPECT_EQ(result.view->Pixel(139, 15), (Rgb{0, 0, 255}));
    EXPECT_EQ(result.view->Pixel(140, 16), kDefaultButtonFace);
    EXPECT_EQ(BytesOf(*result.view), lit);
}

// Without the views only the display's part of each frame is drawn: the
// frames' bytes are still those of a viewer's canvas, with the views and
// without, for frames across the display's edges that are kept, restored,
// cleared and partly transparent. The canvas is worked out here.
TEST(Conversion, FramesAcrossTheDisplaysEdges)
{
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(20, 40, 200)};
    const auto pattern = [&](int width, int height, int seed) {
        QImage image(width, height, QImage::Format_Indexed8);
        image.setColorTable(colours);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, uint((x * seed + y * 3 + x / 5) % 4));
        return image;
    };
    const std::vector<GifFrame> frames{
        {pattern(300, 40, 7), 0, 0, 1, -1, 10},  // kept
        {pattern(30, 20, 5), 125, 5, 3, 0, 10},  // restored afterwards
        {pattern(50, 30, 3), 60, 0, 2, -1, 10, true},  // cleared afterwards
        {pattern(20, 10, 1), 130, 12, 0, 2, 10},      {pattern(200, 12, 2), 120, 10, 1, 1, 10, true},
    };
    const Encoded gif{EncodeAnimatedGif(300, 40, colours, frames)};

    // The canvas as a viewer composes it; transparent shows the background.
    std::vector<std::vector<int>> canvas(40, std::vector<int>(300, -1));
    std::vector<DisplayImage> expected;
    const GifFrame* previous = nullptr;
    std::vector<std::vector<int>> saved;
    for (const GifFrame& frame : frames) {
        if (previous != nullptr && previous->disposal == 2)
            for (int y = previous->top; y < previous->top + previous->indexed.height(); ++y)
                for (int x = previous->left; x < previous->left + previous->indexed.width(); ++x)
                    canvas[std::size_t(y)][std::size_t(x)] = -1;
        if (previous != nullptr && previous->disposal == 3)
            canvas = saved;
        saved = canvas;
        // Cut at the screen's edges, as the last frame is.
        for (int y = 0; y < frame.indexed.height() && frame.top + y < 40; ++y)
            for (int x = 0; x < frame.indexed.width() && frame.left + x < 300; ++x) {
                const int index = frame.indexed.pixelIndex(x, y);
                if (index != frame.transparentIndex)
                    canvas[std::size_t(frame.top + y)][std::size_t(frame.left + x)] = index;
            }
        DisplayImage dots{};
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x) {
                const int index = canvas[std::size_t(y)][std::size_t(x)];
                const int blue = index < 0 ? kDefaultButtonFace.blue : qBlue(colours[index]);
                if (blue > 128)
                    dots[std::size_t(y / 8 * 140 + x)] |= std::uint8_t(0x80 >> (y % 8));
            }
        expected.push_back(dots);
        previous = &frame;
    }

    for (const bool view : {false, true}) {
        ConversionSettings settings;
        settings.frames = true;
        settings.view = view;
        const ConversionResult result = ConvertFile(gif, settings);
        ASSERT_EQ(result.frames.size(), expected.size()) << view;
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(result.frames[i].image, expected[i])
                << "frame " << i << (view ? " with" : " without") << " views";
    }
}

TEST(Conversion, RefusalsNameTheInput)
{
    const auto refusal = [](const ConversionInput& input, const ConversionSettings& settings) {
        try {
            Convert(input, settings);
        } catch (const LoadError& error) {
            return std::string(error.what());
        }
        return std::string("converted");
    };
    const Encoded text{"just some text\n"};
    MemorySource notes = text.Source();
    EXPECT_EQ(refusal({notes, "notes.png"}, {}).rfind("notes.png: cannot load: not a picture in a format", 0), 0u);
    EXPECT_EQ(refusal({"/nonexistent/missing.png", "missing.png"}, {}), "missing.png: cannot load: no such file");
    const Encoded png{EncodeWithQt(TestPattern(20, 20), "png")};
    MemorySource still = png.Source();
    ConversionSettings frames;
    frames.frames = true;
    EXPECT_EQ(refusal({still, "still.png"}, frames),
              "still.png: cannot load: frames are read from a GIF or WebP, and this is PNG");
}

// A stream converts as the file of the same bytes does; past the limit of
// the settings, both are refused, the stream even when the picture ended
// before the limit did.
TEST(Conversion, StreamsFilesAndTheLimit)
{
    TestFiles files;
    const QByteArray jpeg = EncodeWithQt(TestPattern(300, 50), "jpeg");
    const QByteArray padded = jpeg + QByteArray(2 << 20, '\0');
    const QString small = files.Write(jpeg, "small.jpg");
    const QString large = files.Write(padded, "large.jpg");
    ConversionSettings settings;
    settings.limits.decodeBudget = std::size_t(1) << 20;

    const ConversionResult fromFile = Convert({small.toStdString(), "small.jpg"}, settings);
    std::istringstream stream(jpeg.toStdString());
    const std::unique_ptr<ByteSource> source = StreamInput(stream, settings.limits.decodeBudget);
    EXPECT_EQ(Convert({*source, "standard input"}, settings).Image(), fromFile.Image());

    const auto refusal = [&](const ConversionInput& input) {
        try {
            Convert(input, settings);
        } catch (const LoadError& error) {
            return std::string(error.what());
        }
        return std::string("converted");
    };
    EXPECT_EQ(refusal({large.toStdString(), "large.jpg"}),
              "large.jpg: cannot load: the file is 2 MB, more than the 1 MB this program reads");
    // A stream is read only as far as the reader needs: bytes after the
    // picture are never reached, and bytes it needs past the limit are refused.
    std::istringstream paddedStream(padded.toStdString());
    const std::unique_ptr<ByteSource> paddedSource = StreamInput(paddedStream, settings.limits.decodeBudget);
    EXPECT_EQ(Convert({*paddedSource, "standard input"}, settings).Image(), fromFile.Image());
    QByteArray commented = jpeg.left(2);
    for (int i = 0; i < 20; ++i)  // comments of 64 KB before the frame: 1.3 MB in all
        commented += QByteArray("\xFF\xFE\xFF\xFF", 4) + QByteArray(0xFFFF - 2, 'x');
    commented += jpeg.mid(2);
    std::istringstream longStream(commented.toStdString());
    const std::unique_ptr<ByteSource> longSource = StreamInput(longStream, settings.limits.decodeBudget);
    EXPECT_EQ(refusal({*longSource, "standard input"}),
              "standard input: cannot load: the input is more than the 1 MB this program reads");
}

// A placed animation keeps each frame's whole screen, so the frames are
// bounded by the budget: 8 bytes a pixel, 180,000 a frame of 150 x 150.
TEST(Conversion, PlacedFramesHoldOneCanvasWithinTheBudget)
{
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    std::vector<GifFrame> frames;
    for (int i = 0; i < 8; ++i) {
        QImage indexed(1, 1, QImage::Format_Indexed8);
        indexed.setColorTable(colours);
        indexed.fill(uint(i % 2));
        GifFrame frame;
        frame.indexed = indexed;
        frame.disposal = 1;
        frames.push_back(frame);
    }
    // The 150 x 150 screen is 180,000 bytes at 8 bytes a pixel: eight kept
    // whole would be 1,440,000.
    const Encoded file{EncodeAnimatedGif(150, 150, colours, frames)};
    ConversionSettings settings;
    settings.frames = true;
    settings.placement.scale = Placement::Scale::Fit;
    settings.limits.decodeBudget = 1000000;
    EXPECT_EQ(ConvertFile(file, settings).frames.size(), 8u) << "the frames are kept, not one canvas";
    settings.limits.decodeBudget = 400000;  // a canvas may take a quarter of it
    try {
        ConvertFile(file, settings);
        ADD_FAILURE() << "a canvas over the budget was kept";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::TooLarge);
        // 180,000 bytes over a quarter of 400,000.
        EXPECT_NE(
            std::string(error.what())
                .find("the GIF's screen is 150 x 150 pixels in view, which need 175.8 KiB to decode; the bound is "
                      "97.6 KiB"),
            std::string::npos)
            << error.what();
    }
}

// A placed picture is read whole a row at a time: its rows count against
// nothing but what the sink holds, so a budget far below the picture's
// inflated rows still reads it.
TEST(Conversion, APlacedPictureIsStreamedWithinASmallBudget)
{
    // 1400 x 160, white over 200-599 x 40-119: --fit scales it by a tenth,
    // so the box covers dots 20-59 x 4-11 exactly.
    const QImage picture = PatternPicture(1400, 160, [](int x, int y) {
        return x >= 200 && x < 600 && y >= 40 && y < 120 ? QColor(Qt::white) : QColor(Qt::black);
    });
    const Encoded file{EncodePng(picture, PNG_COLOR_TYPE_RGB, 8, false)};
    ConversionSettings settings;
    settings.placement.scale = Placement::Scale::Fit;
    settings.limits.decodeBudget = 2 << 20;  // an eighth is 256 KB; the rows inflate to 672 KB
    DisplayImage expected{};
    for (int row = 4; row < 12; ++row)
        for (int column = 20; column < 60; ++column)
            expected[std::size_t(row / 8 * 140 + column)] |= std::uint8_t(0x80 >> (row % 8));
    EXPECT_EQ(ConvertFile(file, settings).Image(), expected);
}
