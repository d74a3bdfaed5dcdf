#pragma once

#include <QByteArray>
#include <QImage>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

// Encoders for the cases Qt cannot write itself, so that the tests make every
// file they read.

// The picture in one of Qt's own formats, progressive where the format allows.
QByteArray EncodeWithQt(const QImage& picture, const char* format, bool progressive = false);

// A PNG of the given colour type (PNG_COLOR_TYPE_*) and bit depth, drawn
// from `picture`; palette pictures take their palette from an Indexed8 image.
QByteArray EncodePng(const QImage& picture, int colourType, int bitDepth, bool interlaced, bool transparency = false);

// An 8-bit RGB PNG of any size, made row by row so that only the
// compressed file is held: pixel (x, y) is colourAt(x, y).
QByteArray EncodeLargePng(int width, int height, QRgb (*colourAt)(int x, int y));

// A baseline CMYK JPEG at quality 100 as Photoshop writes it: an Adobe
// marker and every channel inverted. inkAt gives the true ink (C, M, Y, K;
// 255 is full ink) of pixel (x, y).
QByteArray EncodeCmykJpeg(int width, int height, const std::function<std::array<std::uint8_t, 4>(int x, int y)>& inkAt);

// A WebP written by libwebp from `picture` (with its alpha), lossless or at quality 90.
QByteArray EncodeWebp(const QImage& picture, bool lossless);

// An animated WebP written losslessly by libwebp's animation encoder, which
// picks each frame's rectangle, blending and disposal itself: `frames` are
// the whole canvas as it is to be shown, each for its delay in milliseconds.
QByteArray EncodeAnimatedWebp(const std::vector<QImage>& frames, const std::vector<int>& delaysMs);

// A frame of an animated WebP as its container holds it.
struct WebpFrame {
    QImage picture;  // written losslessly
    int left = 0, top = 0;  // even
    bool dispose = false;  // its place back to transparent before the next frame
    bool blend = true;  // over the canvas; false: replacing it
    int delayMs = 100;
};

// An animated WebP of a width x height canvas, put together by libwebp's mux.
QByteArray MuxAnimatedWebp(int width, int height, const std::vector<WebpFrame>& frames);

// An uncompressed 24-bit TGA, top-down.
QByteArray EncodeTga(const QImage& picture);

struct GifOptions {
    bool interlaced = false;
    int transparentIndex = -1;  // written in a graphic control extension when >= 0
};

// A GIF of an Indexed8 picture of at most 256 colours.
QByteArray EncodeGif(const QImage& indexed, GifOptions options = {});

// One frame of an animated GIF: its pixels as indices into the file's colours.
struct GifFrame {
    QImage indexed;
    int left = 0, top = 0;
    int disposal = 0;  // 1 keep, 2 back to the background, 3 back to what was before
    int transparentIndex = -1;
    int delayCs = 10;
    bool interlaced = false;
    bool control = true;  // false: no graphic control extension, so no disposal, delay or transparency
};

// An animated GIF of a width x height screen with one table of colours.
QByteArray EncodeAnimatedGif(int width, int height, const QList<QRgb>& colours, const std::vector<GifFrame>& frames);

struct BmpOptions {
    enum class Kind { Rgb, Rle, BitFields };
    int bits = 24;  // 1, 4 and 8 take an Indexed8 picture of at most 1 << bits colours
    Kind kind = Kind::Rgb;  // Rle at 4 and 8 bits; BitFields at 16 (565) and 32 (with alpha)
    bool topDown = false;
    int headerSize = 40;  // 12 (OS/2), 40, or 108 (with the masks and alpha inside)
};

// A BMP of the given variant.
QByteArray EncodeBmp(const QImage& picture, BmpOptions options);
