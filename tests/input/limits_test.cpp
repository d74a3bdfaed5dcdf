#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <functional>
#include <png.h>
#include <string>
#include <zlib.h>

#include "case_names.h"
#include "decoded_pictures.h"
#include "hostile_files.h"
#include "input/picture_fault.h"
#include "input/picture_loader.h"
#include "input/reader_modules.h"
#include "interlaced_rows.h"
#include "linked_readers.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

QImage Pattern(int width, int height)
{
    return PatternPicture(width, height, [](int x, int y) { return QColor((x * 9) % 256, (y * 7) % 256, 90); });
}

// The colour table equals the palette that FourFrames() writes, and `index` must be one of its 4
// entries.
QImage OneColour(int width, int height, int index)
{
    QImage image(width, height, QImage::Format_Indexed8);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)});
    image.fill(uint(index));
    return image;
}

// An XPM of two colours of two characters a pixel, padded with spaces
// before its closing brace to `size` bytes, which end with the brace.
QByteArray TwoCharacterXpm(int size = 0)
{
    const QByteArray body
        = "/* XPM */\nstatic char *x[] = {\n\"2 1 2 2\",\n\"aa c #000000\",\n\"bb c #FFFFFF\",\n\"aabb\"\n";
    return body + QByteArray(std::max(0, size - int(body.size()) - 1), ' ') + "}";
}

QByteArray WebpFrames(int count = 4)
{
    std::vector<QImage> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(PatternPicture(10, 4, [=](int, int) { return QColor(60 * (i % 4), 0, 0); }));
    return EncodeAnimatedWebp(frames, std::vector<int>(std::size_t(count), 10));
}

// A 1 x 1 frame at the top left of a 100 x 100 screen: the rest is made up.
QByteArray SpeckOnAGifScreen()
{
    return EncodeAnimatedGif(100, 100, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, {{OneColour(1, 1, 1)}});
}

QByteArray SpeckOnAWebpCanvas()
{
    const QImage speck = PatternPicture(2, 2, [](int, int) { return QColor(255, 0, 0); });
    return MuxAnimatedWebp(100, 100, {{speck}, {speck, 2, 2}});
}

QByteArray GifFrames(int count = 4)
{
    std::vector<GifFrame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back({OneColour(10, 4, i % 4)});
    return EncodeAnimatedGif(10, 4, {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, frames);
}

// An XBM whose "#define" comes after a comment of `comment` bytes.
QByteArray XbmAfterComment(int comment)
{
    // The four characters that open and close the comment count in `comment`, so it must be at
    // least 4. At 40, the newline is byte 40 and #define fills bytes 41 to 47: the first 48 bytes
    // hold it whole, while the first 40 end with the comment.
    return "/*" + QByteArray(comment - 4, 'c') + "*/\n#define x_width 8\n#define x_height 1\n"
        + "static unsigned char x_bits[] = {0x0f};\n";
}

// Starts from the default limits, so a case differs from them just in the bound that it sets.
Limits With(const std::function<void(Limits&)>& set)
{
    Limits limits;
    set(limits);
    return limits;
}

enum class Read { Picture, Animation };

struct LimitCase {
    const char* name;
    QByteArray bytes;
    Limits limits;
    const char* refusal;  // the whole reason; nullptr: read
    Read read = Read::Picture;
    std::size_t frames = 4;  // of an animation that is read
};

// Each bound once just reached and once just passed. An interlaced PNG of
// 100 x 100 comes out of libpng as the rows of its passes (RGBA, a filter
// byte each), of which those that reach the view's 61 rows must be within an
// eighth of the budget; an interlaced GIF's pixels likewise; Qt decodes a
// PPM of 100 x 100 into 4 bytes a pixel.
std::vector<LimitCase> LimitCases()
{
    const QByteArray interlacedPng = EncodePng(Pattern(100, 100), PNG_COLOR_TYPE_RGB, 8, true);
    std::size_t passRows = 0;
    for (int y = 0; y < 100; ++y)
        passRows += InterlacedRowBytes(100, y, 4, 61);
    const QByteArray interlacedGif = EncodeGif(OneColour(100, 100, 2), {true, -1});
    const QByteArray progressive = EncodeWithQt(Pattern(64, 64), "jpeg", true);
    const QByteArray wide = EncodePng(Pattern(60, 10), PNG_COLOR_TYPE_RGB, 8, false);
    const QByteArray ppm = EncodeWithQt(Pattern(100, 100), "ppm");
    // Its header, 10 private chunks and its one chunk of data.
    const QByteArray chunked = PngWithEmptyChunks(EncodePng(Pattern(60, 10), PNG_COLOR_TYPE_RGB, 8, false), 10);
    const int scans = int(progressive.count("\xFF\xDA"));
    const QByteArray xpm = TwoCharacterXpm();
    return {
        {"4 frames, 4 allowed", GifFrames(), With([](Limits& l) { l.maxFrames = 4; }), nullptr, Read::Animation},
        {"4 frames, 3 allowed", GifFrames(), With([](Limits& l) { l.maxFrames = 3; }), "the GIF has more than 3 frames",
         Read::Animation},
        {"4 WebP frames, 4 allowed", WebpFrames(), With([](Limits& l) { l.maxFrames = 4; }), nullptr, Read::Animation},
        {"4 WebP frames, 3 allowed", WebpFrames(), With([](Limits& l) { l.maxFrames = 3; }),
         "the WebP has more than 3 frames", Read::Animation},
        // Twelve frames of 10 x 4 decode 480 pixels, at most a quarter of the
        // budget; the screen they are drawn on, 40 pixels of 8 bytes, fits
        // in 1280 bytes' quarter, whose 320 pixels nine frames pass.
        {"GIF frames' pixels within", GifFrames(12), With([](Limits& l) { l.decodeBudget = 4 * 480; }), nullptr,
         Read::Animation, 12},
        {"GIF frames' pixels over", GifFrames(12), With([](Limits& l) { l.decodeBudget = 4 * 320; }),
         "the GIF's frames are more than the 320 pixels this program decodes of an animation", Read::Animation},
        {"WebP frames' pixels within", WebpFrames(12), With([](Limits& l) { l.decodeBudget = 4 * 480; }), nullptr,
         Read::Animation, 12},
        {"WebP frames' pixels over", WebpFrames(12), With([](Limits& l) { l.decodeBudget = 4 * 320; }),
         "the WebP's frames are more than the 320 pixels this program decodes of an animation", Read::Animation},
        // The part of the screen in view, 100 x 61 pixels, made up.
        {"GIF screen within", SpeckOnAGifScreen(), With([](Limits& l) { l.placedPixels = 100 * 61; }), nullptr},
        {"GIF screen over", SpeckOnAGifScreen(), With([](Limits& l) { l.placedPixels = 100 * 61 - 1; }),
         "the picture is 100 x 100 pixels, more than the 6099 pixels a placed picture may have"},
        {"WebP canvas within", SpeckOnAWebpCanvas(), With([](Limits& l) { l.placedPixels = 100 * 61; }), nullptr},
        {"WebP canvas over", SpeckOnAWebpCanvas(), With([](Limits& l) { l.placedPixels = 100 * 61 - 1; }),
         "the picture is 100 x 100 pixels, more than the 6099 pixels a placed picture may have"},
        {"XPM colours within", xpm, With([](Limits& l) { l.xpmColours = 2; }), nullptr},
        {"XPM colours over", xpm, With([](Limits& l) { l.xpmColours = 1; }),
         "the XPM has 2 colours, more than the 1 this program reads"},
        {"XPM characters within", xpm, With([](Limits& l) { l.xpmCharacters = 2; }), nullptr},
        {"XPM characters over", xpm, With([](Limits& l) { l.xpmCharacters = 1; }),
         "the XPM has 2 characters a pixel, more than the 1 this program reads"},
        {"XPM bytes within", TwoCharacterXpm(1 << 20), With([](Limits& l) { l.xpmBytes = 1 << 20; }), nullptr},
        {"XPM bytes over", TwoCharacterXpm((1 << 20) + 1), With([](Limits& l) { l.xpmBytes = 1 << 20; }),
         "the XPM is 1048577 bytes, more than the 1 MB this program reads of an XPM"},
        {"interlaced PNG within", interlacedPng, With([=](Limits& l) { l.decodeBudget = 8 * passRows; }), nullptr},
        // 32,168 bytes of passes (31.41 KiB) over an eighth of the budget, 32,167 bytes.
        {"interlaced PNG over", interlacedPng, With([=](Limits& l) { l.decodeBudget = 8 * passRows - 1; }),
         "the interlaced picture is 100 x 100 pixels, which need 31.5 KiB to decode; the bound is 31.4 KiB"},
        {"interlaced GIF within", interlacedGif, With([](Limits& l) { l.decodeBudget = 8 * 100 * 100; }), nullptr},
        // 80,000 bytes (78.125 KiB) over 79,999.
        {"interlaced GIF over", interlacedGif, With([](Limits& l) { l.decodeBudget = 8 * 100 * 100 - 1; }),
         "the picture is 100 x 100 pixels, which need 78.2 KiB to decode; the bound is 78.1 KiB"},
        {"JPEG scans within", progressive, With([=](Limits& l) { l.maxJpegScans = scans; }), nullptr},
        {"JPEG scans over", progressive, With([](Limits& l) { l.maxJpegScans = 3; }),
         "the JPEG has more than 3 scans, more than any encoder writes"},
        {"PNG side within", wide, With([](Limits& l) { l.maxPngSide = 60; }), nullptr},
        {"PNG side over", wide, With([](Limits& l) { l.maxPngSide = 59; }),
         "the PNG data is damaged or cut short (Invalid IHDR data)"},
        {"PNG chunks within", chunked, With([](Limits& l) { l.maxPngChunks = 12; }), nullptr},
        {"PNG chunks over", chunked, With([](Limits& l) { l.maxPngChunks = 11; }), "the PNG has more than 11 chunks"},
        {"PPM within", ppm, With([](Limits& l) { l.decodeBudget = 4 * 100 * 100; }), nullptr},
        // 40,000 bytes (39.0625 KiB) over 39,999.
        {"PPM over", ppm, With([](Limits& l) { l.decodeBudget = 4 * 100 * 100 - 1; }),
         "the picture is 100 x 100 pixels, which need 39.1 KiB to decode; the bound is 39.0 KiB"},
        {"XBM sniffed within the first bytes", XbmAfterComment(40), With([](Limits& l) { l.firstBytes = 48; }),
         nullptr},
        {"XBM sniffed past the first bytes", XbmAfterComment(40), With([](Limits& l) { l.firstBytes = 40; }),
         "not a picture in a format this program reads (PNG, JPEG, BMP, GIF, PBM/PGM/PPM, XBM, XPM, ICO, TIFF, WebP "
         "or TGA)"},
    };
}

class LimitTest : public testing::TestWithParam<LimitCase> { };

}  // namespace

// The limits reach every reader, through the modules too.
TEST_P(LimitTest, ABoundIsKeptWhereTheLimitsSetIt)
{
    const LimitCase& c = GetParam();
    ASSERT_FALSE(c.bytes.isEmpty());
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.constData());
    const auto size = std::size_t(c.bytes.size());
    for (const OutsideReaders& readers : {LinkedReaders(), ReaderModules()}) {
        try {
            MemorySource source(data, size);
            if (c.read == Read::Animation)
                EXPECT_EQ(DecodeAnimation(source, "in", {461, 61}, c.limits).size(), c.frames);
            else
                DecodePicture(data, size, "in", {461, 61}, readers, c.limits);
            EXPECT_EQ(c.refusal, nullptr) << c.name << " was read";
        } catch (const LoadError& error) {
            ASSERT_NE(c.refusal, nullptr) << c.name << ": " << error.what();
            EXPECT_EQ(std::string(error.what()), std::string("in: cannot load: ") + c.refusal) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, LimitTest, testing::ValuesIn(LimitCases()), CaseName());

// A refusal for size says what the decoding needs and the bound it is over, each rounded away
// from the other, so that they never read alike.
TEST(Limits, SizeRefusalsNameTheNeedAndTheBound)
{
    const struct {
        double bytes;
        bool down;
        const char* text;
    } amounts[] = {
        {100, false, "100 bytes"},
        {1024, false, "1 KiB"},
        {1536, true, "1.5 KiB"},
        {double(512 << 20), true, "512 MiB"},
        {16384.0 * 8193 * 4, false, "512.1 MiB"},  // 512.0625 MiB
        {16384.0 * 8193 * 4, true, "512.0 MiB"},
        {22500.0 * 33300 * 4, false, "2.8 GiB"},  // 2.79 GiB
        {1099511627776.0 * 3, false, "3 TiB"},
        {1099511627776.0 * 2048, false, "2048 TiB"},
    };
    for (const auto& a : amounts)
        EXPECT_EQ(MemoryText(a.bytes, a.down), a.text) << a.bytes;
    const PictureFault known = TooLargeToDecode("the picture is 22500 x 33300 pixels", 22500.0 * 33300 * 4, 512 << 20);
    EXPECT_EQ(known.Kind(), ErrorKind::TooLarge);
    EXPECT_STREQ(known.what(),
                 "the picture is 22500 x 33300 pixels, which need 2.8 GiB to decode; the bound is 512 MiB");
    EXPECT_STREQ(TooLargeToDecode("the JPEG is 22500 x 33300 pixels", 0, 512 << 20).what(),
                 "the JPEG is 22500 x 33300 pixels, which need more than the bound of 512 MiB to decode");
}
