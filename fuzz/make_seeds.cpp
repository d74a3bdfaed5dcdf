// Writes the seed corpora: a small valid file of every format the loader
// reads, and C array texts for the array reader.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <cstdio>
#include <png.h>

#include "display/encoder.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE_FOLDER ARRAY_FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "minimal");
    QGuiApplication app(argc, argv);
    const QDir pictures(QString::fromLocal8Bit(argv[1]));
    const QDir arrays(QString::fromLocal8Bit(argv[2]));
    QDir().mkpath(pictures.path());
    QDir().mkpath(arrays.path());

    const QImage small = TestPattern(24, 12);
    QImage indexed = small.convertToFormat(QImage::Format_Indexed8);
    const QImage mono = small.convertToFormat(QImage::Format_Mono);
    const QImage grey = small.convertToFormat(QImage::Format_Grayscale8);
    const struct {
        const char* name;
        QByteArray bytes;
    } seeds[] = {
        {"rgb.png", EncodePng(small, PNG_COLOR_TYPE_RGB, 8, false)},
        {"rgba16-interlaced.png", EncodePng(small, PNG_COLOR_TYPE_RGB_ALPHA, 16, true)},
        {"palette-trns.png", EncodePng(indexed, PNG_COLOR_TYPE_PALETTE, 8, false, true)},
        {"grey2.png", EncodePng(grey, PNG_COLOR_TYPE_GRAY, 2, false)},
        {"baseline.jpg", EncodeWithQt(small, "jpeg")},
        {"progressive.jpg", EncodeWithQt(small, "jpeg", true)},
        {"grey.jpg", EncodeWithQt(grey, "jpeg")},
        {"rgb.bmp", EncodeWithQt(small, "bmp")},
        {"indexed.bmp", EncodeWithQt(indexed, "bmp")},
        {"rle8.bmp", EncodeBmp(indexed, {8, BmpOptions::Kind::Rle})},
        {"rle4.bmp", EncodeBmp(indexed, {4, BmpOptions::Kind::Rle})},  // two colours
        {"565-top-down.bmp", EncodeBmp(small, {16, BmpOptions::Kind::BitFields, true})},
        {"alpha-v4.bmp", EncodeBmp(small, {32, BmpOptions::Kind::BitFields, false, 108})},
        {"os2.bmp", EncodeBmp(small, {24, BmpOptions::Kind::Rgb, false, 12})},
        {"picture.gif", EncodeGif(indexed)},
        {"interlaced-transparent.gif", EncodeGif(indexed, {true, 1})},
        {"picture.pbm", EncodeWithQt(mono, "pbm")},
        {"picture.pgm", EncodeWithQt(grey, "pgm")},
        {"picture.ppm", EncodeWithQt(small, "ppm")},
        {"picture.xbm", EncodeWithQt(mono, "xbm")},
        {"picture.xpm", EncodeWithQt(indexed, "xpm")},
        {"picture.ico", EncodeWithQt(small, "ico")},
        {"picture.tiff", EncodeWithQt(small, "tiff")},
        {"picture.webp", EncodeWithQt(small, "webp")},
        {"picture.tga", EncodeTga(small)},
    };
    for (const auto& seed : seeds)
        if (!Write(pictures.filePath(seed.name), seed.bytes)) {
            std::fprintf(stderr, "cannot write the seed %s\n", seed.name);
            return 1;
        }

    DisplayImage image{};
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 29);
    QByteArray decimal = "/* decimal and octal */ const unsigned char x[] = {\n";
    for (std::size_t i = 0; i < image.size(); ++i)
        decimal += (i % 2 ? QByteArray::number(image[i]) : "0" + QByteArray::number(image[i], 8)) + ", // item\n";
    decimal += "};\n";
    if (!Write(arrays.filePath("tool.h"), QByteArray::fromStdString(FormatDisplayImage(image)))
        || !Write(arrays.filePath("decimal.h"), decimal)) {
        std::fprintf(stderr, "cannot write the array seeds\n");
        return 1;
    }
    return 0;
}
