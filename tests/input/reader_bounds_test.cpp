#include <gtest/gtest.h>

#include <QBuffer>
#include <QImageReader>
#include <functional>
#include <png.h>
#include <sstream>
#include <zlib.h>

#include "case_names.h"
#include "counting_source.h"
#include "decoded_pictures.h"
#include "hostile_files.h"
#include "input/input_file.h"
#include "input/picture_loader.h"
#include "interlaced_rows.h"
#include "linked_readers.h"
#include "picture_writers.h"
#include "test_pictures.h"

// Crafted files whose cost is in their reads: each is read with the reads
// and bytes that its content needs, counted on the source, and gives the
// picture it holds (or its refusal).

namespace {

QImage DecodeWithQt(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    return reader.read().convertToFormat(QImage::Format_RGBA8888);
}

// Whether the picture holds the top left of `expected`, at 8 bits.
std::string Compare(const Picture& picture, const QImage& expected)
{
    const QImage want = expected.convertToFormat(QImage::Format_RGBA8888);
    const int width = std::min(want.width(), 461), height = std::min(want.height(), 61);
    if (picture.Width() != width || picture.Height() != height)
        return "size " + std::to_string(picture.Width()) + " x " + std::to_string(picture.Height());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const std::uint16_t* p = picture.Row(y) + 4 * x;
            const QRgb w = want.pixel(x, y);
            if (qAlpha(w) == 0 && p[3] == 0)
                continue;
            if (p[0] != qRed(w) || p[1] != qGreen(w) || p[2] != qBlue(w) || p[3] != qAlpha(w))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

void Put32(QByteArray& to, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        to.append(char(value >> (8 * i)));
}
void Put16(QByteArray& to, quint32 value) { to.append(char(value & 0xFF)).append(char(value >> 8)); }

// The GIF with a comment of `count` one-byte blocks before its image.
QByteArray GifWithLongComment(const QByteArray& gif, int count)
{
    QByteArray comment("\x21\xFE", 2);
    for (int i = 0; i < count; ++i)
        comment.append("\x01x", 2);
    comment.append('\0');
    const qsizetype image = gif.indexOf(',', 13 + 3 * 256);  // after the screen's colours
    return gif.left(image) + comment + gif.mid(image);
}

// The JPEG with `filler` just before its frame header.
QByteArray JpegWithBeforeFrame(const QByteArray& jpeg, const QByteArray& filler)
{
    qsizetype frame = jpeg.indexOf("\xFF\xC2");
    if (frame < 0)
        frame = jpeg.indexOf("\xFF\xC0");
    return jpeg.left(frame) + filler + jpeg.mid(frame);
}

// An RLE BMP of `width` x `height` (8 bits a pixel, or 4) with a palette of
// black and white, each stored row given by `row`.
QByteArray RunLengthBmp(int width, int height, const std::function<QByteArray(int row)>& row, int bits = 8)
{
    QByteArray pixels;
    for (int r = 0; r < height; ++r)
        pixels += row(r) + QByteArray("\0\0", 2);
    pixels += QByteArray("\0\1", 2);
    QByteArray out("BM");
    Put32(out, quint32(14 + 40 + 8 + pixels.size()));
    Put32(out, 0);
    Put32(out, 14 + 40 + 8);
    Put32(out, 40);
    Put32(out, quint32(width));
    Put32(out, quint32(height));
    Put16(out, 1);
    Put16(out, quint32(bits));
    Put32(out, bits == 8 ? 1 : 2);  // RLE8 or RLE4
    Put32(out, quint32(pixels.size()));
    for (int i = 0; i < 4; ++i)
        Put32(out, i == 2 ? 2 : 0);
    Put32(out, 0);
    Put32(out, 0x00FFFFFF);
    return out + pixels;
}

// Runs of `length` pixels (at most 255 each) of index `index`.
QByteArray Runs(int length, int index)
{
    QByteArray out;
    for (; length > 0; length -= 255)
        out.append(char(std::min(length, 255))).append(char(index));
    return out;
}

// A run-length BMP of `width` x `height` whose stored rows mix runs,
// literals of odd and even lengths and moves to the right, of lengths that
// fall across the view's right edge and the reader's windows, or start on
// it; some rows end early. `picture` is what they paint: a move or a row's early end leaves
// index 0 (black).
struct MixedRunLength {
    QByteArray bmp;
    QImage picture;
};

MixedRunLength MixedRecords(int width, int height, int bits = 8)
{
    MixedRunLength out{{}, QImage(width, height, QImage::Format_RGBA8888)};
    out.picture.fill(qRgb(0, 0, 0));
    std::uint32_t state = 7;
    const auto random = [&](int n) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(n));
    };
    const auto paint = [&](int x, int y, int index) {
        out.picture.setPixel(x, y, index == 1 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    };
    std::vector<QByteArray> rows(static_cast<std::size_t>(height));
    for (int r = 0; r < height; ++r) {
        const int y = height - 1 - r;
        QByteArray& row = rows[std::size_t(r)];
        const int end = r % 7 == 3 ? width - random(50) : width;
        for (int x = 0; x < end;) {
            const int kind = random(3);
            int length = std::min(1 + random(40), end - x);
            // A record starting on the view's last column or just after it, in some rows.
            const int edge = 460 + r % 3;
            if (r % 3 < 2 && x < edge && x + length > edge)
                length = edge - x;
            if (kind == 1 && length >= 3) {
                // At 4 bits, two pixels a byte, the first in the high half.
                row.append('\0').append(char(length));
                QByteArray stored(bits == 8 ? length : (length + 1) / 2, '\0');
                for (int i = 0; i < length; ++i) {
                    const int index = random(2);
                    stored[bits == 8 ? i : i / 2]
                        = char(stored[bits == 8 ? i : i / 2] | index << (bits == 4 && i % 2 == 0 ? 4 : 0));
                    paint(x + i, y, index);
                }
                row.append(stored);
                if (stored.size() % 2 != 0)
                    row.append('\0');
            } else if (kind == 2) {
                row.append(QByteArray("\0\2", 2)).append(char(length)).append('\0');
            } else {
                // At 4 bits a run's byte holds two indices, taken in turn.
                const int first = random(2), second = bits == 8 ? first : random(2);
                row.append(char(length)).append(char(bits == 8 ? first : first << 4 | second));
                for (int i = 0; i < length; ++i)
                    paint(x + i, y, i % 2 == 0 ? first : second);
            }
            x += length;
        }
    }
    out.bmp = RunLengthBmp(
        width, height, [&](int r) { return rows[std::size_t(r)]; }, bits);
    return out;
}

// A WebP whose lossless picture is followed by an unknown chunk of `after` bytes.
QByteArray WebpWithChunkAfter(const QImage& picture, int after)
{
    QByteArray webp = EncodeWebp(picture, true);
    QByteArray chunk("unKn");
    Put32(chunk, quint32(after));
    chunk += QByteArray(after, 'u');
    webp += chunk;
    QByteArray size;
    Put32(size, quint32(webp.size() - 8));
    return webp.replace(4, 4, size);
}

// Opaque rows that a lossless WebP holds in few bytes above rows of noise
// that take many: the view's rows are a small part of the first bytes.
QImage PlainOverNoise(int width, int height)
{
    QImage picture = Noise(width, height).convertToFormat(QImage::Format_RGB32);
    const QImage plain = Opaque(width, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, plain.pixel(x, y));
    return picture;
}

// An animated WebP of a `canvas` whose first frame is `first` at (left, top)
// and whose second frame is `second` at the origin; both lossless.
QByteArray AnimatedWebp(QSize canvas, const QImage& first, int left, int top, const QImage& second)
{
    const auto frame = [](const QImage& picture, int x, int y) {
        const QByteArray image = EncodeWebp(picture, true).mid(12);  // its VP8L chunk
        QByteArray header;
        for (const int value : {x / 2, y / 2, picture.width() - 1, picture.height() - 1, 100})
            for (int i = 0; i < 3; ++i)
                header.append(char(value >> (8 * i)));
        header.append('\0');
        QByteArray out("ANMF");
        Put32(out, quint32(header.size() + image.size()));
        return out + header + image;
    };
    QByteArray body("WEBPVP8X");
    Put32(body, 10);
    Put32(body, 0x12);  // animation and alpha
    for (const int value : {canvas.width() - 1, canvas.height() - 1})
        for (int i = 0; i < 3; ++i)
            body.append(char(value >> (8 * i)));
    body += QByteArray("ANIM\6\0\0\0\0\0\0\0\0\0", 14);
    body += frame(first, left, top) + frame(second, 0, 0);
    QByteArray out("RIFF");
    Put32(out, quint32(body.size()));
    return out + body;
}

// Two rows of noise in turn, so that the deflate of a PNG of them reaches
// two rows back, from one row's inflate into the row before the last.
QImage RepeatingNoise(int width, int height)
{
    const QImage noise = Noise(width, 2);
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, noise.pixel(x, y % 2));
    return picture;
}

// The PNG with its zlib header declaring a window of 256 bytes, its check
// bits and its chunk's CRC made right again, as some encoders wrote them.
QByteArray WithSmallWindow(QByteArray png)
{
    const qsizetype type = png.indexOf("IDAT");
    const auto u8 = [&](qsizetype at) { return quint32(quint8(png[at])); };
    const quint32 length = u8(type - 4) << 24 | u8(type - 3) << 16 | u8(type - 2) << 8 | u8(type - 1);
    const quint32 cmf = 0x08;  // deflate, a window of 2 ^ (0 + 8) bytes
    quint32 flg = u8(type + 5) & 0xE0;
    flg += (31 - (cmf * 256 + flg) % 31) % 31;
    png[type + 4] = char(cmf);
    png[type + 5] = char(flg);
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef*>(png.constData() + type), uInt(4 + length)));
    for (int i = 0; i < 4; ++i)
        png[type + 4 + qsizetype(length) + i] = char(crc >> (24 - 8 * i));
    return png;
}

struct BoundCase {
    const char* name;
    std::function<QByteArray()> make;
    // The picture it holds, or empty when it is refused.
    std::function<QImage(const QByteArray&)> expected;
    const char* refusal = nullptr;  // part of the message
    std::uint64_t maxReads = 0;  // of the source, when that is the point
    std::uint64_t maxBytes = 0;
    std::size_t budget = kDecodeBudget;
};

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

const QImage& Stripes()
{
    static const QImage picture = Indexed(600, 300, 200);
    return picture;
}

std::vector<BoundCase> BoundCases()
{
    const auto qt = [](const QByteArray& bytes) { return DecodeWithQt(bytes); };
    // 8000 rows of 1000 pixels below the view, in runs too long for one count.
    const auto rle = [](int r) { return Runs(1000, r % 2); };
    const auto rleExpected = [](const QByteArray&) {
        QImage picture(1000, 8000, QImage::Format_RGBA8888);
        for (int y = 0; y < 8000; ++y)
            for (int x = 0; x < 1000; ++x)
                picture.setPixel(x, y, (8000 - 1 - y) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
        return picture;
    };
    return {
        {"GIF with a comment of 200000 one-byte blocks",
         [] { return GifWithLongComment(EncodeGif(Stripes()), 200000); }, qt, nullptr, 20, 0},
        {"PNG with 50000 empty chunks",
         [] { return PngWithEmptyChunks(EncodePng(Colourful(600, 300), PNG_COLOR_TYPE_RGBA, 8, false), 50000); }, qt,
         nullptr, 30, 0},
        // A file within the window is read once: the sniff sees it where the
        // reader then reads it, and a read at its end asks nothing more.
        {"PNG within the first read", [] { return EncodePng(Colourful(300, 40), PNG_COLOR_TYPE_RGB, 8, false); }, qt,
         nullptr, 1, 0},
        {"JPEG within the first read", [] { return EncodeWithQt(Colourful(300, 40), "jpeg", false); }, qt, nullptr, 1,
         0},
        // The view's rows of a whole frame of coefficients do not fit the
        // budget: only the height cut makes it, whatever comes before the frame.
        {"progressive JPEG with 300000 fill bytes",
         [] { return JpegWithBeforeFrame(EncodeWithQt(Noise(1600, 1600), "jpeg", true), QByteArray(300000, '\xFF')); },
         qt, nullptr, 40, 0, std::size_t(4) << 20},
        {"progressive JPEG with a stray byte before its frame",
         [] { return JpegWithBeforeFrame(EncodeWithQt(Noise(1600, 1600), "jpeg", true), QByteArray(1, 'x')); }, qt,
         nullptr, 0, 0, std::size_t(4) << 20},
        {"baseline JPEG cut short and closed",
         [] {
             const QByteArray jpeg = EncodeWithQt(Noise(461, 61), "jpeg");
             return jpeg.left(jpeg.size() / 2) + "\xFF\xD9";
         },
         {},
         "the JPEG data is damaged or cut short (Corrupt JPEG data: premature end of data segment)"},
        {"progressive JPEG cut short and closed",
         [] {
             const QByteArray jpeg = EncodeWithQt(Noise(461, 61), "jpeg", true);
             return jpeg.left(jpeg.size() * 3 / 4) + "\xFF\xD9";
         },
         {},
         "the JPEG data is damaged or cut short"},
        {"RLE BMP of long runs below the view", [=] { return RunLengthBmp(1000, 8000, rle); }, rleExpected, nullptr, 40,
         0},
        {"RLE BMP with a run past the row's end",
         [] { return RunLengthBmp(100, 2, [](int) { return Runs(101, 1); }); },
         {},
         "the BMP data is damaged (a run passes the right edge of row 0)"},
        {"RLE BMP with a literal past the row's end",
         [] { return RunLengthBmp(2, 1, [](int) { return QByteArray("\0\3\1\1\1\0", 6); }); },
         {},
         "the BMP data is damaged (a run passes the right edge of row 0)"},
        {"RLE BMP of runs, literals and moves in many windows", [] { return MixedRecords(600, 3000).bmp; },
         [](const QByteArray&) { return MixedRecords(600, 3000).picture; }},
        {"RLE4 BMP of runs, literals and moves in many windows", [] { return MixedRecords(600, 3000, 4).bmp; },
         [](const QByteArray&) { return MixedRecords(600, 3000, 4).picture; }},
        // The view's rows are the last 61 stored; the end of the picture
        // comes before them, and white rows after it are not read.
        {"RLE BMP that ends before the view's rows",
         [] { return RunLengthBmp(100, 200, [](int r) { return r == 100 ? QByteArray("\0\1", 2) : Runs(100, 1); }); },
         [](const QByteArray&) {
             QImage picture(100, 200, QImage::Format_RGBA8888);
             picture.fill(qRgb(0, 0, 0));
             return picture;
         }},
        {"RLE BMP with a run past the row's end below the view",
         [] {
             return RunLengthBmp(100, 200,
                                 [](int r) { return r == 5 ? Runs(60, 1) + Runs(60, 1) + Runs(60, 0) : Runs(100, 1); });
         },
         {},
         "the BMP data is damaged (a run passes the right edge of row 5)"},
        // A move three rows up below the view: every stored row after it
        // lands three rows higher, and the last three are past the top.
        {"RLE BMP with a move up below the view",
         [] {
             return RunLengthBmp(
                 100, 200, [](int k) { return k == 5 ? Runs(50, 1) + QByteArray("\0\2\0\3", 4) : Runs(100, k % 2); });
         },
         [](const QByteArray&) {
             QImage picture(100, 200, QImage::Format_RGBA8888);
             picture.fill(0);
             for (int y = 0; y < 61; ++y)
                 for (int x = 0; x < 100; ++x)
                     picture.setPixel(x, y, (199 - y - 3) % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
             return picture;
         }},
        {"RLE BMP with a move past the row's end below the view",
         [] {
             return RunLengthBmp(100, 200, [](int r) {
                 return r == 5 ? Runs(60, 1) + QByteArray("\0\2\x32\0", 4) + Runs(10, 1) : Runs(100, 1);
             });
         },
         {},
         "the BMP data is damaged (a run passes the right edge of row 5)"},
        {"RLE BMP with a literal past the row's end below the view",
         [] {
             return RunLengthBmp(2, 200, [](int r) { return r == 5 ? QByteArray("\1\1\0\3\1\1\1\0", 8) : Runs(2, 1); });
         },
         {},
         "the BMP data is damaged (a run passes the right edge of row 5)"},
        // The run past the edge is the last thing there is: it is the damage
        // that is told, not the cut.
        {"RLE BMP cut short just after a run past the row's end below the view",
         [] {
             const QByteArray bmp
                 = RunLengthBmp(100, 200, [](int r) { return r == 5 ? Runs(60, 1) + Runs(60, 1) : Runs(100, 1); });
             return bmp.left(14 + 40 + 8 + 5 * 4 + 4);
         },
         {},
         "the BMP data is damaged (a run passes the right edge of row 5)"},
        {"RLE BMP with a move past its top",
         [] { return RunLengthBmp(10, 2, [](int r) { return r == 0 ? QByteArray("\0\2\0\5", 4) : QByteArray(); }); },
         {},
         "the BMP data is damaged (a move passes the top of the picture)"},
        // Its passes are read only as far as the view's rows: within an
        // eighth of the budget, where the whole picture's would not be.
        {"interlaced PNG read to the view's rows",
         [] { return EncodePng(Noise(500, 1000), PNG_COLOR_TYPE_RGB, 8, true); },
         [](const QByteArray&) { return Noise(500, 1000); }, nullptr, 0, 0,
         [] {
             std::size_t rows = 0;
             for (int y = 0; y < 1000; ++y)
                 rows += InterlacedRowBytes(500, y, 4, 61);
             return 8 * rows;
         }()},
        // Its 61 rows would be 488 MB (465.4 MiB) to inflate and unfilter, over the 64 MiB of rows.
        {"PNG a million pixels wide at 16 bits",
         [] { return PngClaiming(1000000, 100, false, 16); },
         {},
         "the picture is 1000000 x 100 pixels, which need 465.4 MiB to decode; the bound is 64 MiB"},
        // Its deflate reaches further back than the window it declares.
        {"PNG that declares too small a window",
         [] { return WithSmallWindow(EncodePng(RepeatingNoise(300, 20), PNG_COLOR_TYPE_RGB, 8, false)); },
         [](const QByteArray&) { return RepeatingNoise(300, 20); }},
        {"WebP followed by 4 MB of another chunk", [] { return WebpWithChunkAfter(Colourful(140, 16), 4 << 20); },
         [](const QByteArray&) { return Colourful(140, 16); }, nullptr, 4, 200000},
        // Read as far as its view's rows, not to the eighth of its chunk that
        // libwebp's incremental decoder waits for.
        {"lossless WebP of 2000 rows", [] { return EncodeWebp(PlainOverNoise(500, 2000), true); },
         [](const QByteArray&) { return PlainOverNoise(500, 2000); }, nullptr, 0, 200000},
        // Its first 64 KB do not hold the view's rows; all its bytes do.
        {"lossless WebP of 61 rows of noise", [] { return EncodeWebp(Noise(700, 61), true); },
         [](const QByteArray&) { return Noise(700, 61); }},
        // Its view's rows are a fifth of its bytes, and a tenth is there.
        {"lossless WebP cut short in its view's rows",
         [] {
             const QByteArray webp = EncodeWebp(Noise(1000, 300), true);
             return webp.left(webp.size() / 10);
         },
         {},
         "the WebP data is damaged or cut short (not enough data)"},
        {"animated WebP",
         [] {
             return AnimatedWebp({300, 50}, Colourful(100, 20), 40, 10, Opaque(300, 50));
         },
         [](const QByteArray&) {
             QImage canvas(300, 50, QImage::Format_RGBA8888);
             canvas.fill(Qt::transparent);
             const QImage first = Colourful(100, 20).convertToFormat(QImage::Format_RGBA8888);
             for (int y = 0; y < 20; ++y)
                 for (int x = 0; x < 100; ++x)
                     canvas.setPixel(40 + x, 10 + y, first.pixel(x, y));
             return canvas;
         }},
    };
}

class BoundTest : public testing::TestWithParam<BoundCase> { };

}  // namespace

TEST_P(BoundTest, ReadsWhatTheContentNeeds)
{
    const BoundCase& c = GetParam();
    const QByteArray bytes = c.make();
    ASSERT_FALSE(bytes.isEmpty());
    CountingSource source(bytes);
    Limits limits;
    limits.decodeBudget = c.budget;
    try {
        const Picture picture = DecodeSource(source, "in", {461, 61}, LinkedReaders(), limits);
        ASSERT_EQ(c.refusal, nullptr) << c.name << " was read";
        EXPECT_EQ(Compare(picture, c.expected(bytes)), "") << c.name;
    } catch (const LoadError& error) {
        ASSERT_NE(c.refusal, nullptr) << c.name << ": " << error.what();
        EXPECT_EQ(std::string(error.what()).rfind(std::string("in: cannot load: ") + c.refusal, 0), 0u) << error.what();
    }
    if (c.maxReads > 0) {
        EXPECT_LE(source.reads, c.maxReads) << c.name;
    }
    if (c.maxBytes > 0) {
        EXPECT_LE(source.bytes, c.maxBytes) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, BoundTest, testing::ValuesIn(BoundCases()), CaseName());

// Each frame of an animation is decoded as far as its rows in view and
// the rest passed over: the next frame still starts where it should.
TEST(ReaderBounds, FramesAreReadToTheViewAndPassedOver)
{
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 255, 0)};
    const auto filled = [&](int width, int height, int index) {
        QImage picture(width, height, QImage::Format_Indexed8);
        picture.setColorTable(colours);
        picture.fill(uint(index));
        for (int y = 0; y < height; y += 7)
            picture.setPixel(y % width, y, uint((index + 1) % 4));
        return picture;
    };
    std::vector<GifFrame> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back({filled(500, 3000, i + 1), 0, 0, 1, -1, 10, i == 1});
    const QByteArray gif = EncodeAnimatedGif(500, 3000, colours, frames);
    CountingSource source(gif);
    const std::vector<AnimationFrame> read = DecodeAnimation(source, "in", {461, 61});
    ASSERT_EQ(read.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QImage want = filled(500, 3000, i + 1).convertToFormat(QImage::Format_RGBA8888);
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 461; ++x) {
                const std::uint16_t* p = read[std::size_t(i)].picture.Row(y) + 4 * x;
                const QRgb w = want.pixel(x, y);
                ASSERT_EQ(qRgb(p[0], p[1], p[2]), w) << "frame " << i << " at " << x << "," << y;
            }
    }
    EXPECT_LE(source.reads, std::uint64_t(gif.size()) / BufferedSource::kWindow + 10);
}

// An animated WebP's frames are decoded to the view's rows and the rest of
// each frame's data is not read: the next frame is found by its chunk's length.
TEST(ReaderBounds, WebpFramesAreReadToTheView)
{
    const auto noisy = [](int seed) {
        QImage picture(500, 3000, QImage::Format_ARGB32);
        std::uint32_t state = std::uint32_t(seed) * 2654435761u + 1;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                state = state * 1664525u + 1013904223u;
                picture.setPixel(x, y, qRgb(int(state >> 24), int(state >> 16) & 255, int(state >> 8) & 255));
            }
        return picture;
    };
    std::vector<WebpFrame> frames;
    for (int i = 0; i < 3; ++i)
        frames.push_back({noisy(i), 0, 0, false, false, 10});
    const QByteArray webp = MuxAnimatedWebp(500, 3000, frames);
    CountingSource source(webp);
    const std::vector<AnimationFrame> read = DecodeAnimation(source, "in", {461, 61});
    ASSERT_EQ(read.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        const QImage want = noisy(i);
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 461; ++x) {
                const std::uint16_t* p = read[std::size_t(i)].picture.Row(y) + 4 * x;
                ASSERT_EQ(qRgb(p[0], p[1], p[2]), want.pixel(x, y)) << "frame " << i << " at " << x << "," << y;
            }
    }
    // libwebp's lossless decoder gives its rows some way behind the bytes it
    // has; what matters here is that no frame is read whole.
    EXPECT_LE(source.bytes, std::uint64_t(webp.size()) / 4);
}

namespace {

// Grey by column and row, for the formats of one channel.
int GreyAt(int x, int y) { return (x * 7 + y * 13) & 0xFF; }

QImage GreyPicture(int width, int height, bool bits)
{
    QImage picture(width, height, QImage::Format_RGBA8888);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int v = bits ? (GreyAt(x, y) & 1 ? 0 : 255) : GreyAt(x, y);
            picture.setPixel(x, y, qRgb(v, v, v));
        }
    return picture;
}

QByteArray Pgm(int width, int height, bool plain)
{
    QByteArray b = (plain ? "P2 " : "P5 ") + QByteArray::number(width) + " " + QByteArray::number(height) + " 255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            b += plain ? QByteArray::number(GreyAt(x, y)) + (x + 1 < width ? " " : "\n")
                       : QByteArray(1, char(GreyAt(x, y)));
    return b;
}

QByteArray Pbm(int width, int height)
{
    QByteArray b = "P4 " + QByteArray::number(width) + " " + QByteArray::number(height) + "\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 8) {
            int byte = 0;
            for (int k = 0; k < 8 && x + k < width; ++k)
                byte |= (GreyAt(x + k, y) & 1) << (7 - k);
            b += char(byte);
        }
    return b;
}

QByteArray Xbm(int width, int height)
{
    QByteArray b = "#define s_width " + QByteArray::number(width) + "\n#define s_height " + QByteArray::number(height)
        + "\nstatic char s_bits[] = {\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 8) {
            int byte = 0;
            for (int k = 0; k < 8 && x + k < width; ++k)
                byte |= (GreyAt(x + k, y) & 1) << k;
            b += "0x" + QByteArray::number(byte, 16) + (y + 1 == height && x + 8 >= width ? "};\n" : ", ");
        }
    return b;
}

// A 32-bit TGA of `picture`, bottom-up, with or without run-length packets
// (raw ones of up to 128 pixels).
QByteArray Tga32(const QImage& picture, bool runLength)
{
    QByteArray b(18, '\0');
    b[2] = char(runLength ? 10 : 2);
    b[12] = char(picture.width() & 0xFF);
    b[13] = char(picture.width() >> 8);
    b[14] = char(picture.height() & 0xFF);
    b[15] = char(picture.height() >> 8);
    b[16] = 32;
    b[17] = 8;
    for (int y = picture.height() - 1; y >= 0; --y)
        for (int x = 0; x < picture.width(); ++x) {
            if (runLength && x % 128 == 0)
                b += char(std::min(128, picture.width() - x) - 1);
            const QRgb c = picture.pixel(x, y);
            b += char(qBlue(c));
            b += char(qGreen(c));
            b += char(qRed(c));
            b += char(qAlpha(c));
        }
    return b;
}

}  // namespace

// Standard input is read only as far as the reader needs: a picture
// followed by anything converts as the picture alone does, and what follows
// it is not read. Each picture is taller than the view, so that a reader
// that stops early has its rows below to check.
TEST(ReaderBounds, AStreamIsReadOnlyAsFarAsThePictureNeeds)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QImage expected;
    } cases[] = {
        {"PNG", EncodePng(Colourful(140, 16), PNG_COLOR_TYPE_RGBA, 8, false), Colourful(140, 16)},
        {"TGA top-down", EncodeTga(Opaque(140, 100)), Opaque(140, 100)},
        {"TGA bottom-up, 32 bits", Tga32(Colourful(140, 100), false), Colourful(140, 100)},
        {"TGA run-length", Tga32(Colourful(140, 100), true), Colourful(140, 100)},
        {"PGM", Pgm(140, 100, false), GreyPicture(140, 100, false)},
        {"PGM plain", Pgm(140, 100, true), GreyPicture(140, 100, false)},
        {"PBM", Pbm(140, 100), GreyPicture(140, 100, true)},
        {"XBM", Xbm(140, 100), GreyPicture(140, 100, true)},
    };
    for (const auto& c : cases) {
        const std::string input = (c.bytes + QByteArray(8 << 20, 'x')).toStdString();
        std::istringstream stream(input);
        const std::unique_ptr<ByteSource> source = StreamInput(stream, kDecodeBudget);
        const Picture picture = DecodeSource(*source, "standard input", {461, 61}, LinkedReaders());
        EXPECT_EQ(Compare(picture, c.expected), "") << c.name;
        // The reader's window and the stream's least pull past its last byte.
        EXPECT_LE(std::uint64_t(stream.tellg()), std::uint64_t(c.bytes.size()) + 2 * BufferedSource::kWindow) << c.name;
    }
}

// A bit-field channel of any width is widened by repeating its bits: the
// edges and the middle of each width.
TEST(ReaderBounds, BitFieldsAreWidenedByRepeatingTheirBits)
{
    const struct {
        int bits;
        quint32 value;
        int widened;
    } cases[] = {{5, 0, 0}, {5, 16, 132}, {5, 31, 255}, {6, 0, 0}, {6, 32, 130}, {6, 63, 255},
                 {4, 0, 0}, {4, 8, 136},  {4, 15, 255}, {1, 0, 0}, {1, 1, 255}};
    for (const auto& c : cases) {
        // One 16-bit pixel with the channel as blue, from bit 0.
        const quint32 mask = (1u << c.bits) - 1;
        QByteArray bmp("BM");
        Put32(bmp, 14 + 40 + 12 + 4);
        Put32(bmp, 0);
        Put32(bmp, 14 + 40 + 12);
        Put32(bmp, 40);
        Put32(bmp, 1);
        Put32(bmp, 1);
        Put16(bmp, 1);
        Put16(bmp, 16);
        Put32(bmp, 3);  // bit fields
        for (int i = 0; i < 5; ++i)
            Put32(bmp, 0);
        Put32(bmp, 0xF800);
        Put32(bmp, 0x0000);
        Put32(bmp, mask);
        Put16(bmp, c.value);
        Put16(bmp, 0);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bmp.constData());
        const Picture picture = DecodePicture(data, std::size_t(bmp.size()), "in", {461, 61}, LinkedReaders());
        EXPECT_EQ(picture.Row(0)[2], c.widened) << c.bits << " bits of " << c.value;
    }
}
