// Writes the seed corpora: a small valid file of every format the loader
// reads, C array texts for the array reader, and for each command of
// fuzz_command its number and an input of the kind it reads, and fonts for
// fuzz_font after the byte of their request.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <png.h>
#include <vector>
#include <zlib.h>

#include "bdf_font.h"
#include "display/encoder.h"
#include "fuzz_commands.h"
#include "output/header_file.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

// Empty bytes fail before the file is opened, so an encoder that gave nothing is reported instead
// of leaving an empty seed. A write that stores fewer bytes than given fails as well.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return !bytes.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Gzip(const QByteArray& bytes)
{
    uLongf size = compressBound(static_cast<uLong>(bytes.size())) + 32;
    QByteArray out(static_cast<qsizetype>(size), '\0');
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(size);
    deflate(&stream, Z_FINISH);
    out.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return out;
}

// A BDF font of a few glyphs: a descender, a bearing left of the pen, one
// wider than its advance, one beyond ASCII.
QByteArray ProbeFont()
{
    BdfFont font;
    font.glyphs = {{' ', 3, 0, 0, {}},
                   {'A', 6, 0, 0, {"..#..", ".#.#.", "#...#", "#####", "#...#"}},
                   {'g', 6, 0, -2, {".####", "#...#", ".####", "....#", ".###."}},
                   {'j', 4, -1, -2, {"..#", "...", "..#", "..#", "#.#", ".#."}},
                   {0xE9, 6, 0, 0, {"..#", ".#.", "###"}},
                   {0x141, 5, 0, 0, {"#..", "##.", "#..", "###"}}};
    return QByteArray::fromStdString(font.Text());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PICTURE_FOLDER ARRAY_FOLDER COMMAND_FOLDER FONT_FOLDER\n", argv[0]);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "minimal");
    QGuiApplication app(argc, argv);
    const QDir pictures(QString::fromLocal8Bit(argv[1]));
    const QDir arrays(QString::fromLocal8Bit(argv[2]));
    const QDir commands(QString::fromLocal8Bit(argv[3]));
    QDir().mkpath(pictures.path());
    QDir().mkpath(arrays.path());
    QDir().mkpath(commands.path());
    const QDir fonts(QString::fromLocal8Bit(argv[4]));
    QDir().mkpath(fonts.path());

    const QImage small = TestPattern(24, 12);
    QImage indexed = small.convertToFormat(QImage::Format_Indexed8);
    const QImage mono = small.convertToFormat(QImage::Format_Mono);
    const QImage grey = small.convertToFormat(QImage::Format_Grayscale8);
    // Animations for the frame readers: disposals, offsets and half alpha.
    QImage half(8, 6, QImage::Format_ARGB32);
    half.fill(qRgba(200, 100, 50, 128));
    const QImage corner = indexed.copy(0, 0, 8, 6);
    const QByteArray animatedGif = EncodeAnimatedGif(24, 12, indexed.colorTable(),
                                                     {{indexed, 0, 0, 1}, {corner, 4, 2, 2, 0}, {corner, 10, 4, 3}});
    const QByteArray animatedWebp
        = MuxAnimatedWebp(24, 12, {{small, 0, 0, false, false}, {half, 4, 2, true, true}, {half, 10, 4, false, true}});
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
        {"animated.gif", animatedGif},
        {"animated.webp", animatedWebp},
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
        // Kinds that no writer above makes, for the readers of our own.
        // A 3 x 2 run-length TGA of 16 bits from the bottom right, with an ID.
        {"rle16-right.tga",
         QByteArray("\x02\0\x0A\0\0\0\0\0\0\0\0\0\x03\0\x02\0\x10\x11id\x82\x1F\x80\x00\x01\xE0\x81\x1F\x7C", 29)},
        // A 3 x 2 run-length colour-mapped TGA, top-down, its map from index 1.
        {"rle-mapped.tga",
         QByteArray("\0\x01\x09\x01\0\x02\0\x18\0\0\0\0\x03\0\x02\0\x08\x20"
                    "\0\0\xFF\xFF\0\0\x85\x02",
                    26)},
        {"plain.pbm", "P1\n# no spaces\n5 2\n1010101010\n"},
        {"plain.pgm", "P2 3 2 15 0 7 15 20 1 2\n"},
        {"plain16.ppm", "P3 2 1 1000 0 500 999 1000 1 2\n"},
        {"x10.xbm",
         "#define w_width 20\n#define w_height 2\nstatic short w_bits[] = {\n0x8001, 0x0008, 0x0003, 0x000c};\n"},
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
    const QByteArray tool = QByteArray::fromStdString(FormatDisplayImage(image));
    // Coded frames as --compress writes them: the display, then it moved, then a frame that stays raw.
    std::vector<DisplayFrame> frames{{image, 40}, {image, 40}, {image, 40}};
    std::rotate(frames[1].image.begin(), frames[1].image.begin() + 1, frames[1].image.end());
    for (std::size_t i = 0; i < image.size(); ++i)
        frames[2].image[i] = static_cast<std::uint8_t>(i * i * 7 + 3);
    std::vector<DisplayImage> images;
    for (const DisplayFrame& frame : frames)
        images.push_back(frame.image);
    const QByteArray coded = QByteArray::fromStdString(
        HeaderFile({{"anim", frames, true, EncodeFrames(images, FrameCoding::Auto)}},
                   {{"anim.gif"}, "--frames --compress auto", "anim.h", "const uint8_t", "0", ""}));
    // A header whose comment records a picture and the options that tune its dots, for --check to run again.
    const QByteArray recorded = QByteArray::fromStdString(
        HeaderFile({{"logo", {{image, 0}}, false}},
                   {{"'dots.png'"},
                    "--background '#102030' --threshold auto (97) --invert=auto --crop 100x16-5+0 --trim --fit "
                    "--gamma 2.2",
                    "logo.h",
                    "const uint8_t",
                    "0",
                    ""}));
    if (!Write(arrays.filePath("tool.h"), tool) || !Write(arrays.filePath("decimal.h"), decimal)
        || !Write(arrays.filePath("coded.h"), coded) || !Write(arrays.filePath("recorded.h"), recorded)) {
        std::fprintf(stderr, "cannot write the array seeds\n");
        return 1;
    }

    // Every command reads two inputs of its kind (the first reads every picture, an array's a coded one and a
    // recorded one too), after its number.
    const std::vector<FuzzCommand> table = FuzzCommands("");
    const std::size_t count = std::size(seeds);
    for (std::size_t i = 0; i < table.size(); ++i) {
        std::vector<QByteArray> inputs;
        if (table[i].reads == FuzzCommand::Reads::Array)
            inputs = {tool, decimal, coded, recorded};
        else if (table[i].reads == FuzzCommand::Reads::Animation)
            inputs = {animatedGif, animatedWebp};
        else
            for (std::size_t j = 0; j < (i == 0 ? count : 2); ++j)
                inputs.push_back(seeds[(i + j * (count / 2)) % count].bytes);
        for (std::size_t j = 0; j < inputs.size(); ++j)
            if (!Write(commands.filePath(QString("%1-%2").arg(i).arg(j)), char(i) + inputs[j])) {
                std::fprintf(stderr, "cannot write the command seeds\n");
                return 1;
            }
    }

    // The probe plain and compressed, and the kinds of font Debian's packages hold, if they are here.
    const QByteArray probe = ProbeFont();
    std::vector<std::pair<QString, QByteArray>> fontSeeds{{"probe.bdf", char(0) + probe},
                                                          {"probe-kerning-2-lines.bdf.gz", char(3) + Gzip(probe)}};
    for (const char* path :
         {"/usr/share/fonts/X11/misc/spleen-5x8.pcf.gz", "/usr/share/fonts/opentype/terminus/terminus-normal.otb",
          "/usr/share/fonts/opentype/spleen/spleen-6x12.otf"}) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            fontSeeds.push_back({QFileInfo(path).fileName(), char(0) + file.readAll()});
    }
    for (const auto& [name, bytes] : fontSeeds)
        if (!Write(fonts.filePath(name), bytes)) {
            std::fprintf(stderr, "cannot write the font seeds\n");
            return 1;
        }
    return 0;
}
