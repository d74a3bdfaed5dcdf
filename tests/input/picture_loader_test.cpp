#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <functional>
#include <png.h>
#include <sstream>
#include <zlib.h>

#include "app/form1.h"
#include "cli/command_line.h"
#include "input/input_file.h"
#include "input/picture_loader.h"
#include "linked_readers.h"
#include "picture_writers.h"
#include "qtbridge/qt_reader.h"
#include "test_pictures.h"
#include "view/view_composition.h"
#include "view/view_geometry.h"

namespace {

// Colours that vary in every channel, with alpha varying too.
QImage Colourful(int width, int height)
{
    return PatternPicture(width, height, [](int x, int y) {
        return QColor((x * 7 + y) % 256, (y * 13 + x / 3) % 256, (x * y + 40) % 256, (x * 5 + y * 3) % 256);
    });
}

QImage Opaque(int width, int height) { return Colourful(width, height).convertToFormat(QImage::Format_RGB32); }

QImage Indexed(int width, int height, int colours)
{
    QImage image = Opaque(width, height).convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QList<QRgb> table;
    for (int i = 0; i < colours; ++i)
        table << qRgba((i * 67) % 256, (i * 31) % 256, (i * 101) % 256, (i * 45) % 256);
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, uint((x + y * 3) % colours));
    return image;
}

using Encoder = std::function<QByteArray(int width, int height)>;

struct FormatCase {
    const char* name;
    Encoder encode;
    int maxSide = 100000;
};

std::vector<FormatCase> FormatCases()
{
    const auto png = [](int type, int depth, bool interlaced = false, bool trns = false) {
        return [=](int w, int h) {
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
            const QImage source = bits <= 8 ? Indexed(w, h, 1 << bits) : Colourful(w, h);
            return EncodeBmp(source, {bits, kind, topDown, headerSize});
        };
    };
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
        {"bmp 16 bits 555", bmp(16, BmpOptions::Kind::Rgb)},
        {"bmp 16 bits 565", bmp(16, BmpOptions::Kind::BitFields)},
        {"bmp 32 bits", bmp(32, BmpOptions::Kind::Rgb)},
        {"bmp 32 bits with alpha", bmp(32, BmpOptions::Kind::BitFields, false, 108)},
        {"bmp os2", bmp(24, BmpOptions::Kind::Rgb, false, 12)},
        {"bmp os2 indexed", bmp(8, BmpOptions::Kind::Rgb, false, 12)},
        {"ppm", qt("ppm", Opaque)},
        {"pgm", qt("pgm", grey)},
        {"pbm", qt("pbm", mono)},
        {"xbm", qt("xbm", mono)},
        {"xpm", qt("xpm", [](int w, int h) { return Indexed(w, h, 16); })},
        {"ico", qt("ico", Colourful), 256},
        {"tiff", qt("tiff", Colourful)},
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
    return LoadPicture(QFile::encodeName(path).toStdString(), path.toStdString(), kViewInterior, LinkedReaders());
}

ViewImage Shown(const Picture& picture) { return ComposeView(&picture, kViewInterior, kDefaultButtonFace); }

// The pixels where two views differ, for a readable failure.
std::string Difference(const ViewImage& got, const ViewImage& want)
{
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

void PrintTo(const FormatCase& format, std::ostream* out) { *out << format.name; }

std::string CaseName(const testing::TestParamInfo<FormatCase>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

}  // namespace

// Whatever the reader skips, the view shows what Qt's whole decode shows.
TEST_P(FormatTest, ShowsWhatAWholeDecodeShows)
{
    const FormatCase& format = GetParam();
    TestFiles files;
    const QSize sizes[] = {{460, 60}, {461, 61}, {462, 62}, {1, 1}, {700, 20}, {20, 100}, {3, 700}};
    for (const QSize size : sizes) {
        if (size.width() > format.maxSide || size.height() > format.maxSide)
            continue;
        const QByteArray bytes = format.encode(size.width(), size.height());
        ASSERT_FALSE(bytes.isEmpty());
        // TGA has no signature: a whole decode by Qt finds it by its name.
        const QString path = files.Write(bytes, std::string(format.name) == "tga" ? "picture.tga" : "picture");
        QImageReader whole(path);
        const QImage expected = whole.read();
        ASSERT_FALSE(expected.isNull()) << whole.errorString().toStdString();
        const Picture loaded = Load(path);
        EXPECT_LE(loaded.Width(), 461);
        EXPECT_LE(loaded.Height(), 61);
        const ViewImage want = ShownView(expected, kDefaultButtonFace);
        const ViewImage got = Shown(loaded);
        EXPECT_TRUE(got == want) << size.width() << "x" << size.height() << ": " << Difference(got, want);
    }
}

INSTANTIATE_TEST_SUITE_P(PictureLoader, FormatTest, testing::ValuesIn(FormatCases()), CaseName);

// Qt's own reader refuses a PNG this large; only the top rows are decoded.
TEST(PictureLoader, LargePngIsReadOnlyAsFarAsTheViewShows)
{
    TestFiles files;
    const auto colourAt = [](int x, int y) { return qRgb((x * 3) & 0xFF, (y * 5) & 0xFF, (x ^ y) & 0xFF); };
    const QString path = files.Write(EncodeLargePng(8000, 8000, colourAt), "large.png");
    const Picture loaded = Load(path);
    ASSERT_EQ(loaded.Width(), 461);
    ASSERT_EQ(loaded.Height(), 61);
    for (int y = 0; y < 61; ++y)
        for (int x = 0; x < 461; ++x) {
            const std::uint16_t* p = loaded.Row(y) + 4 * x;
            ASSERT_EQ(qRgb(p[0], p[1], p[2]), colourAt(x, y)) << x << "," << y;
        }
}

namespace {

QByteArray Cut(const QByteArray& bytes, double fraction) { return bytes.left(qsizetype(bytes.size() * fraction)); }

void Put32BigEndian(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

// A PNG whose header claims width x height, followed by a small picture's data.
QByteArray PngClaiming(quint32 width, quint32 height, bool interlaced = false, int depth = 8)
{
    QByteArray bytes = EncodePng(Opaque(20, 20), PNG_COLOR_TYPE_RGB, depth, false);
    Put32BigEndian(bytes, 16, width);
    Put32BigEndian(bytes, 20, height);
    bytes[28] = char(interlaced ? 1 : 0);
    Put32BigEndian(bytes, 29, quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), 17)));
    return bytes;
}

// A PNG whose compressed data fails its check.
QByteArray BrokenPng()
{
    QByteArray bytes = EncodePng(Opaque(20, 20), PNG_COLOR_TYPE_RGB, 8, false);
    const qsizetype idat = bytes.indexOf("IDAT");
    bytes[idat + 10] = char(bytes[idat + 10] ^ 0x55);
    return bytes;
}

// An icon of one entry that holds `png`.
QByteArray IcoHolding(const QByteArray& png)
{
    QByteArray out("\0\0\1\0\1\0", 6);
    out += QByteArray("\x14\x14\0\0\1\0\x20\0", 8);  // 20 x 20, one plane, 32 bits
    for (const quint32 v : {quint32(png.size()), quint32(22)})
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    return out + png;
}

// A valid run-length TGA of 2 x 1 red pixels.
QByteArray RleTga()
{
    QByteArray out(18, '\0');
    out[2] = 10;
    out[12] = 2;
    out[14] = 1;
    out[16] = 24;
    out[17] = 0x20;
    return out + QByteArray("\x81\0\0\xFF", 4);
}

QByteArray BmpClaiming(qint32 width, qint32 height)
{
    QByteArray bytes = EncodeWithQt(Opaque(20, 20), "bmp");
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = char((width >> (8 * i)) & 0xFF);
        bytes[22 + i] = char((height >> (8 * i)) & 0xFF);
    }
    return bytes;
}

QByteArray GifClaiming(int width, int height)
{
    QByteArray bytes = EncodeGif(Indexed(20, 20, 256));
    const auto put16 = [&](qsizetype at, int v) {
        bytes[at] = char(v & 0xFF);
        bytes[at + 1] = char(v >> 8);
    };
    put16(6, width);
    put16(8, height);
    const qsizetype descriptor = 13 + 3 * 256;
    put16(descriptor + 5, width);
    put16(descriptor + 7, height);
    return bytes;
}

// A progressive JPEG whose frame header claims width x height.
QByteArray ProgressiveJpegClaiming(int width, int height)
{
    QByteArray bytes = EncodeWithQt(Opaque(64, 64), "jpeg", true);
    const qsizetype sof = bytes.indexOf("\xFF\xC2");
    if (sof < 0)
        return {};
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

// A small progressive JPEG whose last scan is repeated until it has `scans`.
QByteArray JpegWithRepeatedScan(int scans)
{
    const QByteArray bytes = EncodeWithQt(Opaque(64, 64), "jpeg", true);
    const qsizetype last = bytes.lastIndexOf("\xFF\xDA");
    const qsizetype end = bytes.lastIndexOf("\xFF\xD9");
    const int present = int(bytes.count("\xFF\xDA"));
    if (last < 0 || end < last)
        return {};
    QByteArray out = bytes.left(end);
    for (int i = present; i < scans; ++i)
        out += bytes.mid(last, end - last);
    return out + "\xFF\xD9";
}

QImage Noise(int width, int height)
{
    quint32 state = 12345;
    return PatternPicture(width, height, [&](int, int) {
        state = state * 1103515245u + 12345u;
        return QColor(int(state >> 24), int((state >> 16) & 0xFF), int((state >> 8) & 0xFF));
    });
}

struct HostileCase {
    const char* name;
    QByteArray bytes;
    const char* error;  // a part of the reason; nullptr: accepted, and the same every time
};

std::vector<HostileCase> HostileCases()
{
    const QImage noise = Noise(461, 61);
    QByteArray icns("icns\0\0\0\x18is32\0\0\0\x10", 16);
    icns.append(QByteArray(8, '\x7F'));
    return {
        {"empty file", QByteArray(), "the file is empty"},
        {"text file", "this is not a picture\n", "not a picture in a format this program reads"},
        {"renamed ICNS", icns, "not a picture in a format this program reads"},
        {"truncated PNG", Cut(EncodePng(noise, PNG_COLOR_TYPE_RGB, 8, false), 0.5),
         "the PNG data is damaged or cut short"},
        {"truncated JPEG", Cut(EncodeWithQt(noise, "jpeg"), 0.3), "the JPEG data is damaged or cut short"},
        {"truncated BMP", Cut(EncodeWithQt(noise, "bmp"), 0.5), "the BMP data is cut short"},
        {"truncated RLE BMP", Cut(EncodeBmp(Indexed(461, 61, 256), {8, BmpOptions::Kind::Rle}), 0.5),
         "the BMP data is cut short"},
        {"truncated GIF", Cut(EncodeGif(Indexed(461, 61, 256)), 0.5), "the GIF data is damaged or cut short"},
        {"truncated TIFF", Cut(EncodeWithQt(noise, "tiff"), 0.5), "the TIFF data is damaged or cut short"},
        {"truncated WebP", Cut(EncodeWithQt(noise, "webp"), 0.5), "the WebP data is damaged"},
        {"truncated PPM", Cut(EncodeWithQt(noise, "ppm"), 0.5), "the PPM data is cut short (461 x 61 pixels need"},
        {"PPM header of 11000 x 11000", "P6\n11000 11000\n255\n", "the PPM data is cut short"},
        {"PGM header of 20000 x 20000", "P5 20000 20000 255\n", "the PGM data is cut short"},
        {"RLE TGA", RleTga(), "RLE-compressed TGA is not read"},
        {"ICO holding a broken PNG", IcoHolding(BrokenPng()), "the ICO data is damaged"},
        {"ICO holding a 16-bit PNG of 20000 x 20000", IcoHolding(PngClaiming(20000, 20000, false, 16)),
         "the picture is 20000 x 20000 pixels, more than"},
        {"PNG claiming 50000 x 50000", PngClaiming(50000, 50000), "the PNG data is damaged or cut short"},
        {"PNG claiming 2^31 - 1 wide", PngClaiming(0x7FFFFFFF, 1), "the PNG data is damaged or cut short"},
        {"interlaced PNG claiming 50000 x 50000", PngClaiming(50000, 50000, true),
         "the interlaced picture is 50000 x 50000 pixels"},
        {"BMP claiming 100000 x 100000", BmpClaiming(100000, 100000), "the BMP data is cut short"},
        {"GIF claiming 65535 x 65535", GifClaiming(65535, 65535), "the GIF data is damaged or cut short"},
        {"forged progressive JPEG", ProgressiveJpegClaiming(30000, 30000), nullptr},
        {"JPEG with 600 scans", JpegWithRepeatedScan(600), "the JPEG has more than 500 scans"},
        {"PPM claiming 12000 x 12000", "P6\n12000 12000\n255\n", "the picture is 12000 x 12000 pixels, more than"},
        {"zero-width BMP", BmpClaiming(0, 20), "the picture has no pixels (0 x 20)"},
        {"zero-width PNG", PngClaiming(0, 20), "the PNG data is damaged or cut short"},
    };
}

// Standard output, standard error and exit status of the real program.
std::string RunProgram(const QString& path)
{
    QProcess process;
    process.start(VFDCONV_PROGRAM, {path});
    process.waitForFinished(60000);
    return process.readAllStandardOutput().toStdString() + "|" + process.readAllStandardError().toStdString() + "|"
        + std::to_string(process.exitCode());
}

}  // namespace

TEST(PictureLoader, HostileAndBrokenFiles)
{
    TestFiles files;
    QStringList errors;
    Form1 form{Form1::Seams{[&](QWidget*, const QString&) { return std::optional<QString>(); },
                            [&](QWidget*, const QString& text) { errors << text; }}};
    QString next;
    form.CommonDialog2 = CommonDialog([&](QWidget*, const QString&) { return std::optional<QString>(next); });
    next = files.Save(TestPattern(461, 61), "good.png");
    form.Command1.click();
    ASSERT_TRUE(errors.isEmpty());
    const QString textBefore = form.Text1.toPlainText();
    const ViewImage fromBefore = form.picFrom.Surface().PersistentImage();

    int n = 0;
    for (const HostileCase& c : HostileCases()) {
        ASSERT_TRUE(c.bytes.size() > 0 || std::string(c.name) == "empty file") << c.name;
        const QString path = files.Write(c.bytes, QString("hostile%1.png").arg(n++));
        std::istringstream in;
        std::ostringstream out, err;
        const int status = RunCommand({path.toStdString()}, in, out, err);
        if (c.error == nullptr) {
            EXPECT_EQ(status, 0) << c.name << ": " << err.str();
            const std::string first = RunProgram(path);
            EXPECT_EQ(first, RunProgram(path)) << c.name;
            EXPECT_EQ(first, out.str() + "||0") << c.name;
            continue;
        }
        const std::string message = err.str();
        EXPECT_EQ(status, 1) << c.name;
        EXPECT_EQ(out.str(), "") << c.name;
        const std::string expected = "vfdconv: Cannot load " + path.toStdString() + ": ";
        EXPECT_EQ(message.rfind(expected, 0), 0u) << c.name << ": " << message;
        EXPECT_NE(message.find(c.error), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.name;
        EXPECT_EQ(RunProgram(path), "|" + message + "|1") << c.name;

        errors.clear();
        next = path;
        form.Command1.click();
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_EQ("vfdconv: " + errors[0].toStdString() + "\n", message) << c.name;
        EXPECT_EQ(form.Text1.toPlainText(), textBefore) << c.name;
        EXPECT_TRUE(form.picFrom.Surface().PersistentImage() == fromBefore) << c.name;
    }
}

namespace {

// Counts what a reader asks for, and can fail every read past an offset as
// a disk would.
class WatchedSource final : public ByteSource {
public:
    explicit WatchedSource(const QByteArray& bytes, std::uint64_t failFrom = UINT64_MAX)
        : bytes_(bytes), memory_(reinterpret_cast<const std::uint8_t*>(bytes_.constData()), std::size_t(bytes_.size())),
          failFrom_(failFrom)
    {
    }
    std::uint64_t Size() const override { return memory_.Size(); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override
    {
        if (offset + count > failFrom_) {
            failed_ = true;
            count = offset < failFrom_ ? std::size_t(failFrom_ - offset) : 0;
        }
        const std::size_t got = memory_.ReadAt(offset, to, count);
        read += got;
        return got;
    }
    std::string Failure() const override { return failed_ ? "Input/output error" : ""; }
    std::uint64_t read = 0;

private:
    QByteArray bytes_;
    MemorySource memory_;
    std::uint64_t failFrom_;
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
        EXPECT_LT(source.read, std::uint64_t(c.bytes.size()) / 4) << c.name;

        WatchedSource failing(c.bytes, 200);
        try {
            DecodeSource(failing, c.name, kViewInterior, LinkedReaders());
            ADD_FAILURE() << c.name << ": a failed read went unnoticed";
        } catch (const LoadError& error) {
            EXPECT_EQ(std::string(error.what()), std::string("Cannot load ") + c.name + ": Input/output error");
        }
    }
}

// A file cut short after it was opened gives a message, never a signal.
TEST(PictureLoader, AFileCutShortWhileItIsRead)
{
    TestFiles files;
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
        ASSERT_TRUE(QFile::resize(path, 200)) << name;
        try {
            DecodeSource(*source, name, kViewInterior, LinkedReaders());
            ADD_FAILURE() << name << ": the cut went unnoticed";
        } catch (const LoadError& error) {
            EXPECT_NE(std::string(error.what()).find("cut short"), std::string::npos) << error.what();
        }
    }
}
