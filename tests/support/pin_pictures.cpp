/*
 * Draws a fixed set of synthetic pictures, encodes each one in memory and then writes the results
 * into a folder as the pin files. Small helpers work out the pixels from coordinates alone. Their
 * pictures go either to WithQt, for formats that Qt's own writers cover, or to the encoders of
 * picture_writers.h, for variants such as keyed PNG, RLE BMP and animated GIF. WritePinPictures
 * takes an empty byte array from any encoder as a failure and returns no names. Changing a
 * formula, a size or a setting here changes the bytes of the files built from it.
 */
#include "pin_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <cstring>
#include <png.h>
#include <utility>
#include <vector>

#include "picture_writers.h"

namespace {

constexpr int kSmallWidth = 120, kSmallHeight = 14;  // inside the display
constexpr int kLargeWidth = 520, kLargeHeight = 90;  // past the view both ways

// Blue spread over the whole range, so that thresholds and inversion move
// dots everywhere; alpha in bands of clear, partial and opaque columns.
QRgb Shade(int x, int y, bool alpha)
{
    // The masks wrap each channel into 0 to 255 instead of clamping it. The products stay far
    // inside int: at the last pixel of the large picture, (519, 89), x * y is 46191.
    const int r = (x * 3 + y * 17) & 0xFF;
    const int g = (x * y + 31) & 0xFF;
    const int b = ((x ^ y) * 9 + x / 3) & 0xFF;
    const int band = x % 37;
    // With alpha the columns repeat every 37: 5 clear, 7 partial, then 25 opaque. Column 40 is
    // band 3, so its alpha is 0; pixel (7, 2) is partial with 2 * 23 + 7 * 5 = 81. Clear pixels
    // still carry their red, green and blue, because the value is not premultiplied.
    const int a = !alpha || band >= 12 ? 255 : band < 5 ? 0 : (y * 23 + x * 5) & 0xFF;
    return qRgba(r, g, b, a);
}

// Qt writes the resolution into some formats; a QImage's default follows
// the screen, so it is fixed here.
QImage Fixed(QImage picture)
{
    // 2835 dots per metre is about 72 per inch (2835 * 0.0254). The picture is taken by value, so
    // the caller's own image keeps its resolution.
    picture.setDotsPerMeterX(2835);
    picture.setDotsPerMeterY(2835);
    return picture;
}

QImage Colour(int width, int height, bool alpha)
{
    // Without alpha the picture has no alpha channel at all, so writers that choose their variant
    // by the image format see an opaque picture.
    QImage picture(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, Shade(x, y, alpha));
    return Fixed(picture);
}

// Colour with black blocks, for a PNG whose transparent key is black.
QImage Keyed(int width, int height)
{
    // Starting from Colour also brings the fixed resolution along. The blocks are 8 wide and 4
    // high and step one block to the left with each band: x 16 to 23 in rows 0 to 3, then x 8 to
    // 15 in rows 4 to 7.
    QImage picture = Colour(width, height, false);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 8 + y / 4) % 5 == 2)
                picture.setPixel(x, y, qRgb(0, 0, 0));
    return picture;
}

QImage Grey(int width, int height)
{
    QImage picture(width, height, QImage::Format_Grayscale8);
    for (int y = 0; y < height; ++y) {
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar(((x ^ y) * 9 + x / 3 + y * 5) & 0xFF);
    }
    return Fixed(picture);
}

// `count` colours; with `clear`, every fifth colour is transparent.
QImage Indexed(int width, int height, int count, bool clear)
{
    // `count` may be at most 256, as each index is stored in one byte. The factor 67 is odd, so
    // red alone differs between any two entries below 256 and no two colours of the table
    // coincide.
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> colours;
    for (int i = 0; i < count; ++i)
        colours << qRgba((i * 67) & 0xFF, (i * 131 + 7) & 0xFF, (i * 97 + 40) & 0xFF, clear && i % 5 == 0 ? 0 : 255);
    picture.setColorTable(colours);
    for (int y = 0; y < height; ++y) {
        // The remainder keeps every index inside the table. With 200 colours, pixel (100, 10)
        // gives 500 + 30 + 142 = 672, and so index 72.
        uchar* row = picture.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar((x * 5 + y * 3 + x * y / 7) % count);
    }
    return Fixed(picture);
}

QImage Mono(int width, int height)
{
    // The constructor leaves the pixel memory unset. Rows are padded to whole 32-bit words: 520
    // pixels take 65 bytes but the row has 68, so 3 bytes would hold leftover memory and could
    // differ between runs.
    QImage picture(width, height, QImage::Format_Mono);
    // The padding bytes of each row too, which fill() leaves and Qt's
    // conversions read.
    std::memset(picture.bits(), 0, std::size_t(picture.sizeInBytes()));
    // For this format setPixel takes an index and not a colour: 0 is white and 1 is black. Pixel
    // (0, 0) sums to 0 and is black, while (3, 0) sums to 1 and stays white.
    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, uint((x / 3 + y / 2 + x * y / 11) % 3 == 0));
    return Fixed(picture);
}

// Qt's writers with every setting they take given here.
QByteArray WithQt(const QImage& picture, const char* format, int quality = -1, bool progressive = false,
                  int compression = 0)
{
    // The buffer writes straight into `bytes`, which must outlive both it and the writer. The
    // settings have to be in place before write(), which does the encoding. A failed write gives
    // an empty array, the sign WritePinPictures checks for.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    writer.setProgressiveScanWrite(progressive);
    writer.setOptimizedWrite(false);
    writer.setCompression(compression);
    if (!writer.write(picture))
        return {};
    return bytes;
}

// Draws diagonal steps of 4 x 3 pixel blocks as bare indices; `shift` moves the pattern so that
// two frames differ. No colour table is set, because the animation passes one table for all its
// frames, and `count` must not exceed its size.
QImage Frame(int width, int height, int count, int shift)
{
    QImage frame(width, height, QImage::Format_Indexed8);
    for (int y = 0; y < height; ++y) {
        uchar* row = frame.scanLine(y);
        for (int x = 0; x < width; ++x)
            row[x] = uchar((x / 4 + y / 3 + shift) % count);
    }
    return frame;
}

// Two frames over a transparent screen: the first cleared to the background
// after it is shown, the second, smaller, kept.
QByteArray Animation(int width, int height)
{
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0), qRgb(20, 200, 150),
                              qRgb(240, 240, 240)};
    // The values follow the field order of GifFrame: place, disposal, transparent index, delay,
    // interlacing. Index 0 is clear in the first frame and index 3 in the second. On a 200 x 24
    // screen the second frame is 100 x 12 at (40, 6), so it ends at (140, 18), inside the screen.
    GifFrame first{Frame(width, height, 5, 0), 0, 0, 2, 0, 15, false};
    GifFrame second{Frame(width / 2, height / 2, 5, 2), width / 5, height / 4, 1, 3, 25, true};
    return EncodeAnimatedGif(width, height, colours, {first, second});
}

}  // namespace

QStringList WritePinPictures(const QString& folder)
{
    const int sw = kSmallWidth, sh = kSmallHeight, lw = kLargeWidth, lh = kLargeHeight;
    // These pictures are each drawn once and shared by several entries below, so the same pixels
    // can be compared across formats.
    const QImage smallColour = Colour(sw, sh, false), largeColour = Colour(lw, lh, false);
    const QImage smallAlpha = Colour(sw, sh, true), largeAlpha = Colour(lw, lh, true);
    const QImage smallGrey = Grey(sw, sh), largeGrey = Grey(lw, lh);
    const QImage smallMono = Mono(sw, sh), largeMono = Mono(lw, lh);
    const QImage smallPalette = Indexed(sw, sh, 200, true), largePalette = Indexed(lw, lh, 200, true);
    using Kind = BmpOptions::Kind;
    // The order here is the order of the returned names, and each name must be unique or a later
    // file would replace an earlier one. Indexed pictures must fit their depth: at most 4 colours
    // at 2 bits and 16 at 4 bits. The BMP options read as bits, kind, top-down and header size.
    const std::vector<std::pair<QString, QByteArray>> pictures{
        {"png_grey8_small.png", EncodePng(smallGrey, PNG_COLOR_TYPE_GRAY, 8, false)},
        {"png_grey4_large.png", EncodePng(largeGrey, PNG_COLOR_TYPE_GRAY, 4, false)},
        {"png_grey16_small.png", EncodePng(smallGrey, PNG_COLOR_TYPE_GRAY, 16, false)},
        {"png_greyalpha8_small.png", EncodePng(smallAlpha, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false)},
        {"png_greyalpha16_large.png", EncodePng(largeAlpha, PNG_COLOR_TYPE_GRAY_ALPHA, 16, false)},
        {"png_rgb8_small.png", EncodePng(smallColour, PNG_COLOR_TYPE_RGB, 8, false)},
        {"png_rgb8_large.png", EncodePng(largeColour, PNG_COLOR_TYPE_RGB, 8, false)},
        {"png_rgb16_large.png", EncodePng(largeColour, PNG_COLOR_TYPE_RGB, 16, false)},
        {"png_rgbkey_small.png", EncodePng(Keyed(sw, sh), PNG_COLOR_TYPE_RGB, 8, false, true)},
        {"png_rgba8_small.png", EncodePng(smallAlpha, PNG_COLOR_TYPE_RGB_ALPHA, 8, false)},
        {"png_rgba8_large.png", EncodePng(largeAlpha, PNG_COLOR_TYPE_RGB_ALPHA, 8, false)},
        {"png_rgba16_small.png", EncodePng(smallAlpha, PNG_COLOR_TYPE_RGB_ALPHA, 16, false)},
        {"png_rgba16_large.png", EncodePng(largeAlpha, PNG_COLOR_TYPE_RGB_ALPHA, 16, false)},
        {"png_palette8_small.png", EncodePng(smallPalette, PNG_COLOR_TYPE_PALETTE, 8, false, true)},
        {"png_palette8_large.png", EncodePng(largePalette, PNG_COLOR_TYPE_PALETTE, 8, false, true)},
        {"png_palette2_large.png", EncodePng(Indexed(lw, lh, 4, false), PNG_COLOR_TYPE_PALETTE, 2, false)},
        {"png_interlaced_rgba8_large.png", EncodePng(largeAlpha, PNG_COLOR_TYPE_RGB_ALPHA, 8, true)},
        {"png_interlaced_palette4_small.png",
         EncodePng(Indexed(sw, sh, 16, true), PNG_COLOR_TYPE_PALETTE, 4, true, true)},
        {"png_interlaced_grey16_large.png", EncodePng(largeGrey, PNG_COLOR_TYPE_GRAY, 16, true)},
        {"jpeg_baseline_small.jpg", WithQt(smallColour, "jpeg", 80)},
        {"jpeg_baseline_large.jpg", WithQt(largeColour, "jpeg", 80)},
        {"jpeg_progressive_small.jpg", WithQt(smallColour, "jpeg", 80, true)},
        {"jpeg_progressive_large.jpg", WithQt(largeColour, "jpeg", 80, true)},
        {"jpeg_grey_small.jpg", WithQt(smallGrey, "jpeg", 90)},
        {"jpeg_grey_large.jpg", WithQt(largeGrey, "jpeg", 90)},
        {"jpeg_grey_progressive_large.jpg", WithQt(largeGrey, "jpeg", 90, true)},
        {"bmp_rgb24_small.bmp", EncodeBmp(smallColour, {24, Kind::Rgb, false, 40})},
        {"bmp_rgb24_large.bmp", EncodeBmp(largeColour, {24, Kind::Rgb, true, 40})},
        {"bmp_alpha32_small.bmp", EncodeBmp(smallAlpha, {32, Kind::BitFields, false, 108})},
        {"bmp_alpha32_large.bmp", EncodeBmp(largeAlpha, {32, Kind::BitFields, true, 108})},
        {"bmp_rgb565_large.bmp", EncodeBmp(largeColour, {16, Kind::BitFields, false, 40})},
        {"bmp_rle8_large.bmp", EncodeBmp(Indexed(lw, lh, 200, false), {8, Kind::Rle, false, 40})},
        {"bmp_rle4_small.bmp", EncodeBmp(Indexed(sw, sh, 16, false), {4, Kind::Rle, false, 40})},
        {"bmp_mono_large.bmp", EncodeBmp(Indexed(lw, lh, 2, false), {1, Kind::Rgb, false, 40})},
        {"bmp_os2_small.bmp", EncodeBmp(smallColour, {24, Kind::Rgb, false, 12})},
        {"gif_small.gif", EncodeGif(Indexed(sw, sh, 200, false))},
        {"gif_large.gif", EncodeGif(Indexed(lw, lh, 200, false))},
        {"gif_interlaced_large.gif", EncodeGif(Indexed(lw, lh, 200, false), {true, -1})},
        {"gif_transparent_small.gif", EncodeGif(Indexed(sw, sh, 200, false), {false, 5})},
        {kPinAnimation, Animation(200, 24)},
        {kPinLargeAnimation, Animation(lw, lh)},
        {"tiff_rgb_small.tif", WithQt(smallColour, "tiff")},
        {"tiff_rgba_small.tif", WithQt(smallAlpha, "tiff")},
        {"tiff_rgba_large.tif", WithQt(largeAlpha, "tiff", -1, false, 1)},
        {"tiff_grey_large.tif", WithQt(largeGrey, "tiff")},
        {"webp_lossless_small.webp", WithQt(smallAlpha, "webp", 100)},
        {"webp_lossless_large.webp", WithQt(largeAlpha, "webp", 100)},
        {"pbm_small.pbm", WithQt(smallMono, "pbm")},
        {"pbm_large.pbm", WithQt(largeMono, "pbm")},
        {"pgm_small.pgm", WithQt(smallGrey, "pgm")},
        {"pgm_large.pgm", WithQt(largeGrey, "pgm")},
        {"ppm_small.ppm", WithQt(smallColour, "ppm")},
        {"ppm_large.ppm", WithQt(largeColour, "ppm")},
        {"xbm_small.xbm", WithQt(smallMono, "xbm")},
        {"xbm_large.xbm", WithQt(largeMono, "xbm")},
        {"xpm_small.xpm", WithQt(Indexed(sw, sh, 16, true), "xpm")},
        {"xpm_large.xpm", WithQt(Indexed(lw, lh, 16, true), "xpm")},
        // Qt writes the icon's mask with the padding of its rows, which it
        // never sets: widths of whole 32-bit words have none. An icon is at
        // most 256 wide.
        {"ico_small.ico", WithQt(Colour(96, sh, true), "ico")},
        {"ico_large.ico", WithQt(Colour(256, 64, true), "ico")},
        {"tga_small.tga", EncodeTga(smallColour)},
        {"tga_large.tga", EncodeTga(largeColour)},
    };
    QStringList names;
    const QDir dir(folder);
    // Encoding is finished before the first file is opened. The folder must already exist, since
    // opening a file does not create it. Files of the same name are overwritten, and those written
    // before a failure stay on disk.
    for (const auto& [name, bytes] : pictures) {
        QFile file(dir.filePath(name));
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        names << name;
    }
    return names;
}
