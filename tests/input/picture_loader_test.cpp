/*
 * Writes generated pictures to many file formats, loads them back through the picture loader and
 * checks what the view would show. In the table-driven test each format is encoded at several
 * sizes, decoded once by the loader and once by Qt, and both results are composed over the same
 * button face before they are compared. The tests after it work on large, hostile, failing and
 * shortened input, and check the text of the error as well as the pixels. Some go in by file path,
 * others hand a byte source straight to the decoder, so that its reads can be counted or made to
 * fail.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImageReader>
#include <functional>
#include <png.h>

#include "case_names.h"
#include "decoded_pictures.h"
#include "hostile_files.h"
#include "input/input_file.h"
#include "input/picture_loader.h"
#include "linked_readers.h"
#include "picture_writers.h"
#include "test_pictures.h"
#include "view/view_composition.h"
#include "view/view_geometry.h"

namespace {

using Encoder = std::function<QByteArray(int width, int height)>;

// What Qt's decode gives turned into what the file holds, where Qt is known
// to differ from the other decoders.
using Correction = std::function<QImage(QImage)>;

// One row of the format table. The fields are filled by position, so a case that needs a later one
// has to spell out those before it: the 16-bit BMPs write 100000 and {} to reach `correct`.
struct FormatCase {
    const char* name;
    Encoder encode;
    // Sizes with either side above this are skipped. The icon's 256 leaves it 1x1 and 20x100.
    int maxSide = 100000;
    // The picture encoded, where it is the truer reference than Qt's decode,
    // which rounds a TIFF's or an icon's straight alpha through premultiplied 8 bits.
    std::function<QImage(int width, int height)> drawn = {};
    // Changes Qt's decode before the comparison; empty leaves it as it is. It has no effect where
    // `drawn` is set, since that picture then replaces Qt's decode.
    Correction correct = {};
};

// Qt widens a BMP's 5- and 6-bit channels by a shift alone; PIL and the
// browsers repeat the top bits below, so that the largest value gives 255.
Correction WidenedByRepeating(int redBits, int greenBits, int blueBits)
{
    return [=](QImage image) {
        // Gives one 32-bit layout to read and write, whatever Qt decoded to.
        image = image.convertToFormat(QImage::Format_RGB32);
        // The channel arrives in the top bits of the byte, and its copy moved down by `bits` fills
        // the rest: at 5 bits, 31 arrives as 248, and 248 | 7 is 255; 16 arrives as 128, and 128 |
        // 4 is 132. One copy fills the byte only from 4 bits up.
        const auto widen = [](int shifted, int bits) { return shifted | shifted >> bits; };
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb p = image.pixel(x, y);
                image.setPixel(x, y,
                               qRgb(widen(qRed(p), redBits), widen(qGreen(p), greenBits), widen(qBlue(p), blueBits)));
            }
        return image;
    };
}

// The lambdas here return encoders that run long after this function has ended, so they capture by
// value; a reference to a parameter would dangle.
std::vector<FormatCase> FormatCases()
{
    const auto png = [](int type, int depth, bool interlaced = false, bool trns = false) {
        return [=](int w, int h) {
            // A palette picture must not have more colours than its depth can index: 16 at 4 bits.
            // At 8 bits it has 200, which leaves the palette short of its full 256.
            const QImage source
                = type == PNG_COLOR_TYPE_PALETTE ? Indexed(w, h, depth == 8 ? 200 : 1 << depth) : Colourful(w, h);
            return EncodePng(source, type, depth, interlaced, trns);
        };
    };
    const auto qt = [](const char* format, std::function<QImage(int, int)> draw, bool progressive = false) {
        return [=](int w, int h) { return EncodeWithQt(draw(w, h), format, progressive); };
    };
    const auto bmp = [](int bits, BmpOptions::Kind kind, bool topDown = false, int headerSize = 40) {
        return [=](int w, int h) {
            // Up to 8 bits the source uses the full range of indices: 2, 16 or 256 colours.
            const QImage source = bits <= 8 ? Indexed(w, h, 1 << bits) : Colourful(w, h);
            return EncodeBmp(source, {bits, kind, topDown, headerSize});
        };
    };
    // Converted before it is encoded, so that Qt's writers are handed a picture of one channel.
    const auto grey = [](int w, int h) { return Opaque(w, h).convertToFormat(QImage::Format_Grayscale8); };
    const auto mono = [](int w, int h) { return Opaque(w, h).convertToFormat(QImage::Format_Mono); };
    return {
        {"png rgb8", png(PNG_COLOR_TYPE_RGB, 8)},
        {"png rgba8", png(PNG_COLOR_TYPE_RGB_ALPHA, 8)},
        {"png grey8", png(PNG_COLOR_TYPE_GRAY, 8)},
        {"png grey+alpha8", png(PNG_COLOR_TYPE_GRAY_ALPHA, 8)},
        {"png grey1", png(PNG_COLOR_TYPE_GRAY, 1)},
        {"png grey2", png(PNG_COLOR_TYPE_GRAY, 2)},
        {"png grey4", png(PNG_COLOR_TYPE_GRAY, 4)},
        {"png palette8", png(PNG_COLOR_TYPE_PALETTE, 8)},
        {"png palette4+trns", png(PNG_COLOR_TYPE_PALETTE, 4, false, true)},
        {"png palette8+trns", png(PNG_COLOR_TYPE_PALETTE, 8, false, true)},
        {"png rgb8+trns", png(PNG_COLOR_TYPE_RGB, 8, false, true)},
        {"png grey8+trns", png(PNG_COLOR_TYPE_GRAY, 8, false, true)},
        {"png rgb16", png(PNG_COLOR_TYPE_RGB, 16)},
        {"png rgba16", png(PNG_COLOR_TYPE_RGB_ALPHA, 16)},
        {"png grey16", png(PNG_COLOR_TYPE_GRAY, 16)},
        {"png grey+alpha16", png(PNG_COLOR_TYPE_GRAY_ALPHA, 16)},
        {"png rgb8 interlaced", png(PNG_COLOR_TYPE_RGB, 8, true)},
        {"png rgba16 interlaced", png(PNG_COLOR_TYPE_RGB_ALPHA, 16, true)},
        {"jpeg", qt("jpeg", Opaque)},
        {"jpeg grey", qt("jpeg", grey)},
        {"jpeg progressive", qt("jpeg", Opaque, true)},
        {"bmp", qt("bmp", Opaque)},
        {"bmp indexed", qt("bmp", [](int w, int h) { return Indexed(w, h, 16); })},
        {"bmp 1 bit", bmp(1, BmpOptions::Kind::Rgb)},
        {"bmp 4 bits", bmp(4, BmpOptions::Kind::Rgb)},
        {"bmp 8 bits top-down", bmp(8, BmpOptions::Kind::Rgb, true)},
        {"bmp rle4", bmp(4, BmpOptions::Kind::Rle)},
        {"bmp rle8", bmp(8, BmpOptions::Kind::Rle)},
        {"bmp 16 bits 555", bmp(16, BmpOptions::Kind::Rgb), 100000, {}, WidenedByRepeating(5, 5, 5)},
        {"bmp 16 bits 565", bmp(16, BmpOptions::Kind::BitFields), 100000, {}, WidenedByRepeating(5, 6, 5)},
        {"bmp 32 bits", bmp(32, BmpOptions::Kind::Rgb)},
        {"bmp 32 bits with alpha", bmp(32, BmpOptions::Kind::BitFields, false, 108)},
        {"bmp os2", bmp(24, BmpOptions::Kind::Rgb, false, 12)},
        {"bmp os2 indexed", bmp(8, BmpOptions::Kind::Rgb, false, 12)},
        {"ppm", qt("ppm", Opaque)},
        {"pgm", qt("pgm", grey)},
        {"pbm", qt("pbm", mono)},
        {"xbm", qt("xbm", mono)},
        {"xpm", qt("xpm", [](int w, int h) { return Indexed(w, h, 16); })},
        {"ico", qt("ico", Colourful), 256, Colourful},
        {"tiff", qt("tiff", Colourful), 100000, Colourful},
        {"webp", qt("webp", Colourful)},
        {"tga", [](int w, int h) { return EncodeTga(Opaque(w, h)); }},
        {"gif", [](int w, int h) { return EncodeGif(Indexed(w, h, 256)); }},
        {"gif interlaced",
         [](int w, int h) {
             return EncodeGif(Indexed(w, h, 200), {true, -1});
         }},
        {"gif transparent",
         [](int w, int h) {
             return EncodeGif(Indexed(w, h, 16), {false, 3});
         }},
        {"tiff grey", qt("tiff", grey)},
        {"tiff mono", qt("tiff", mono)},
        {"tiff indexed", qt("tiff", [](int w, int h) { return Indexed(w, h, 16); })},
        {"tiff opaque", qt("tiff", Opaque)},
        {"webp opaque", qt("webp", Opaque)},
    };
}

Picture Load(const QString& path)
{
    // The path goes in twice: in the file system's encoding, and as the UTF-8 text that the
    // hostile files' test expects at the head of the message.
    return LoadPicture(QFile::encodeName(path).toStdString(), path.toStdString(), kViewInterior, LinkedReaders());
}

ViewImage Shown(const Picture& picture) { return ComposeView(&picture, kViewInterior, kDefaultButtonFace); }

// The pixels where two views differ, for a readable failure.
std::string Difference(const ViewImage& got, const ViewImage& want)
{
    // Counts every differing pixel but describes just the first in row order: the increment is
    // reached only when the pixels differ, and only its first value, 0, enters the body.
    int count = 0;
    std::string first;
    for (int y = 0; y < want.Dimensions().height; ++y)
        for (int x = 0; x < want.Dimensions().width; ++x)
            if (!(got.Pixel(x, y) == want.Pixel(x, y)) && count++ == 0) {
                const Rgb g = got.Pixel(x, y), w = want.Pixel(x, y);
                first = " first at " + std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(g.red) + " "
                    + std::to_string(g.green) + " " + std::to_string(g.blue) + " instead of " + std::to_string(w.red)
                    + " " + std::to_string(w.green) + " " + std::to_string(w.blue);
            }
    return std::to_string(count) + " pixels differ;" + first;
}

class FormatTest : public testing::TestWithParam<FormatCase> { };

// gtest finds this by argument-dependent lookup, so it has to stay in the namespace of FormatCase;
// otherwise a failure would print the parameter as raw bytes.
void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.name; }

}  // namespace

// Whatever the reader skips, the view shows what Qt's whole decode shows.
TEST_P(FormatTest, ShowsWhatAWholeDecodeShows)
{
    const FormatCase& format = GetParam();
    TestFiles files;
    // One less than the 461x61 view, the view itself and one more, then a single pixel, then
    // pictures that pass the view in width alone (700x20) or in height alone (20x100, 3x700).
    const QSize sizes[] = {{460, 60}, {461, 61}, {462, 62}, {1, 1}, {700, 20}, {20, 100}, {3, 700}};
    for (const QSize size : sizes) {
        if (size.width() > format.maxSide || size.height() > format.maxSide)
            continue;
        const QByteArray bytes = format.encode(size.width(), size.height());
        // An encoder that fails ends the whole case here, and is not mistaken for a fault in the
        // loader.
        ASSERT_FALSE(bytes.isEmpty());
        // TGA has no signature: a whole decode by Qt finds it by its name.
        const QString path = files.Write(bytes, std::string(format.name) == "tga" ? "picture.tga" : "picture");
        QImageReader whole(path);
        QImage expected = whole.read();
        // Qt has to read the file even where `drawn` is the reference, which also checks that the
        // encoder wrote a real file.
        ASSERT_FALSE(expected.isNull()) << whole.errorString().toStdString();
        if (format.correct)
            expected = format.correct(expected);
        const Picture loaded = Load(path);
        // An upper bound, as a picture smaller than the view keeps its own size.
        EXPECT_LE(loaded.Width(), 461);
        EXPECT_LE(loaded.Height(), 61);
        const ViewImage want
            = ShownView(format.drawn ? format.drawn(size.width(), size.height()) : expected, kDefaultButtonFace);
        const ViewImage got = Shown(loaded);
        // The pixel scan in Difference runs only on failure, since gtest evaluates the streamed
        // message only then.
        EXPECT_TRUE(got == want) << size.width() << "x" << size.height() << ": " << Difference(got, want);
    }
}

INSTANTIATE_TEST_SUITE_P(PictureLoader, FormatTest, testing::ValuesIn(FormatCases()), CaseName());

// Qt's own reader refuses a PNG this large; only the top rows are decoded.
TEST(PictureLoader, LargePngIsReadOnlyAsFarAsTheViewShows)
{
    TestFiles files;
    // The expected colours are calculated, so no second decoder is needed. One column to the right
    // adds 3 to red and one row down adds 5 to green, modulo 256, so a shifted row or column
    // shows: (100, 50) gives 44, 250, 86.
    const auto colourAt = [](int x, int y) { return qRgb((x * 3) & 0xFF, (y * 5) & 0xFF, (x ^ y) & 0xFF); };
    const QString path = files.Write(EncodeLargePng(8000, 8000, colourAt), "large.png");
    const Picture loaded = Load(path);
    // Fatal, because the loops below index rows and columns up to this size.
    ASSERT_EQ(loaded.Width(), 461);
    ASSERT_EQ(loaded.Height(), 61);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 461; ++x) {
            // A row holds four 16-bit values a pixel: red, green, blue and alpha. Those of an
            // 8-bit file stay within 0 to 255, so they compare directly.
            const std::uint16_t* p = loaded.Row(y) + 4 * x;
            ASSERT_EQ(qRgb(p[0], p[1], p[2]), colourAt(x, y)) << x << "," << y;
        }
}

// Each hostile file is refused with its reason, naming the file; the one
// that is accepted gives the same picture every time.
TEST(PictureLoader, HostileAndBrokenFiles)
{
    TestFiles files;
    int n = 0;
    for (const HostileCase& c : HostileCases()) {
        // A generator that produced nothing would otherwise pass as a refused file; only the case
        // meant to be empty may be.
        ASSERT_TRUE(c.bytes.size() > 0 || std::string(c.name) == "empty file") << c.name;
        const QString path = files.Write(c.bytes, QString("hostile%1.png").arg(n++));
        // A null error marks a file that must load.
        if (c.error == nullptr) {
            EXPECT_TRUE(Load(path) == Load(path)) << c.name;
            continue;
        }
        try {
            Load(path);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const LoadError& error) {
            const std::string message = error.what();
            // rfind from position 0 can match only at the start, so this tests the prefix. The
            // reason below may stand anywhere in the message.
            EXPECT_EQ(message.rfind(path.toStdString() + ": cannot load: ", 0), 0u) << c.name << ": " << message;
            EXPECT_NE(message.find(c.error), std::string::npos) << c.name << ": " << message;
        }
    }
}

namespace {

// Counts what a reader asks for, and can fail every read past an offset as
// a disk would.
class WatchedSource final : public ByteSource {
public:
    // With the default `failFrom` no read can pass the limit, and the source only counts.
    explicit WatchedSource(const QByteArray& bytes, std::uint64_t failFrom = UINT64_MAX)
        : bytes_(bytes), memory_(reinterpret_cast<const std::uint8_t*>(bytes_.constData()), std::size_t(bytes_.size())),
          failFrom_(failFrom)
    {
    }
    // The full size, even when reads will fail, so that a reader cannot take the failure for a
    // short file.
    std::uint64_t Size() const override { return memory_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override
    {
        // The part before the limit is still delivered. With a limit of 200, 100 bytes asked at
        // 150 give 50, and a read at 300 gives none; both mark the failure. A read that ends
        // exactly at 200 succeeds.
        if (offset + count > failFrom_) {
            failed_ = true;
            count = offset < failFrom_ ? std::size_t(failFrom_ - offset) : 0;
        }
        const std::size_t got = memory_.ReadAt(offset, to, count);
        // Counts the bytes delivered, not those asked for; bytes read twice count twice.
        read += got;
        return got;
    }
    std::string Failure() const override { return failed_ ? "Input/output error" : ""; }
    std::uint64_t read = 0;

private:
    // Must stay declared before memory_, which is built from its data: members are initialised in
    // the order of declaration.
    QByteArray bytes_;
    MemorySource memory_;
    std::uint64_t failFrom_;
    // Once set it stays set, so the failure can still be asked for after later reads.
    bool failed_ = false;
};

}  // namespace

// A large picture is read only as far as the view shows; a read that fails
// is reported as such, not as damage.
TEST(PictureLoader, ReadsOnlyWhatTheViewShows)
{
    const QImage big = Opaque(2000, 2000);
    const QImage indexed = Indexed(2000, 2000, 256);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"png", EncodePng(big, PNG_COLOR_TYPE_RGB, 8, false)},
        {"jpeg", EncodeWithQt(big, "jpeg")},
        {"bmp bottom-up", EncodeWithQt(big, "bmp")},
        {"bmp top-down", EncodeBmp(big, {24, BmpOptions::Kind::Rgb, true})},
        {"gif", EncodeGif(indexed)},
        // Qt writes strips of about 4 MB, and a strip is read whole.
        {"tiff", EncodeWithQt(Opaque(2000, 4000), "tiff")},
    };
    for (const auto& c : cases) {
        WatchedSource source(c.bytes);
        const Picture picture = DecodeSource(source, c.name, kViewInterior, LinkedReaders());
        EXPECT_EQ(picture.Width(), 461) << c.name;
        // The quarter has to leave room for a whole TIFF strip. At three bytes a pixel, 2000x4000
        // is 24 MB and its quarter 6 MB; with 2000 rows the quarter would be 3 MB, less than one
        // strip.
        EXPECT_LT(source.read, std::uint64_t(c.bytes.size()) / 4) << c.name;

        // The first 200 bytes can be read, so each format's signature is seen and the error
        // strikes during the decode.
        WatchedSource failing(c.bytes, 200);
        try {
            DecodeSource(failing, c.name, kViewInterior, LinkedReaders());
            ADD_FAILURE() << c.name << ": a failed read went unnoticed";
        } catch (const LoadError& error) {
            // The whole message is compared: the reason must be the source's own Failure() text
            // and not a format reader's complaint about missing data.
            EXPECT_EQ(std::string(error.what()), std::string(c.name) + ": cannot load: Input/output error");
        }
    }
}

// A file cut short after it was opened gives a message, never a signal.
TEST(PictureLoader, AFileCutShortWhileItIsRead)
{
    TestFiles files;
    // Exactly the view's size, so the reader needs the rows down to the last and cannot finish
    // before it meets the cut.
    const QImage picture = Opaque(461, 61);
    const std::pair<const char*, QByteArray> cases[] = {
        {"png", EncodePng(picture, PNG_COLOR_TYPE_RGB, 8, false)},
        {"jpeg", EncodeWithQt(picture, "jpeg")},
        {"bmp", EncodeWithQt(picture, "bmp")},
        {"gif", EncodeGif(Indexed(461, 61, 256))},
        {"tiff", EncodeWithQt(picture, "tiff")},
        {"webp", EncodeWithQt(Colourful(461, 61), "webp")},
    };
    for (const auto& [name, bytes] : cases) {
        const QString path = files.Write(bytes, name);
        const std::unique_ptr<ByteSource> source = OpenInput(QFile::encodeName(path).toStdString(), kDecodeBudget);
        // The order matters: the source is opened at the full length and the file shrinks under
        // it. Cut first, it would merely be a short file. Reading a mapped file past its new end
        // is what would raise a signal.
        ASSERT_TRUE(QFile::resize(path, 200)) << name;
        try {
            DecodeSource(*source, name, kViewInterior, LinkedReaders());
            ADD_FAILURE() << name << ": the cut went unnoticed";
        } catch (const LoadError& error) {
            EXPECT_NE(std::string(error.what()).find("cut short"), std::string::npos) << error.what();
        }
    }
}
