#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>
#include <png.h>

#include "command_runner.h"
#include "picture_writers.h"
#include "test_pictures.h"

// Pictures whose dots are known by construction, converted by the command
// line: the expected dots come from the format's definition and the
// composition formula, worked out here.

namespace {

// Whether each of the 140 x 16 dots is lit, from --preview's rows.
using Dots = std::array<std::array<bool, 140>, 16>;

Dots PreviewDots(const std::string& preview)
{
    Dots dots{};
    EXPECT_EQ(preview.size(), 16u * 141) << preview;
    for (std::size_t row = 0; row < 16; ++row)
        for (std::size_t column = 0; column < 140; ++column) {
            const std::size_t at = row * 141 + column;
            dots[row][column] = at < preview.size() && preview[at] == '#';
        }
    return dots;
}

// The dots that differ from `lit`, for a readable failure; empty when none do.
std::string DotsDiffer(const Dots& got, const std::function<bool(int column, int row)>& lit)
{
    std::string differ;
    int count = 0;
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 140; ++column)
            if (got[std::size_t(row)][std::size_t(column)] != lit(column, row) && count++ < 5)
                differ += " (" + std::to_string(column) + "," + std::to_string(row) + ")";
    return count == 0 ? "" : std::to_string(count) + " dots differ:" + differ;
}

Dots Preview(const std::vector<std::string>& args)
{
    std::vector<std::string> all{"--preview"};
    all.insert(all.end(), args.begin(), args.end());
    const Outcome run = Command(all);
    EXPECT_EQ(run.status, 0) << run.err;
    return PreviewDots(run.out);
}

void PutLe(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

}  // namespace

// Each patch's blue byte is pinned by two thresholds, N - 1 lit and N dark:
// it must be the formula's, from the blue sample and the background's blue,
// never from the red ones.
TEST(PictureValues, PartialAlphaComposesBlueFromBlue)
{
    struct Patch {
        int red, green, blue, alpha;
    };
    const Patch patches[] = {{250, 0, 10, 128},  {10, 0, 250, 128}, {0, 255, 100, 64},
                             {255, 128, 0, 200}, {40, 60, 230, 30}, {180, 20, 90, 250}};
    const int backgroundBlue = 20;  // under red 200
    const auto patchAt = [](int column) { return column / 10; };
    const QImage picture = PatternPicture(140, 16, [&](int x, int) {
        if (patchAt(x) >= int(std::size(patches)))
            return QColor(0, 0, 0, 0);
        const Patch& p = patches[patchAt(x)];
        return QColor(p.red, p.green, p.blue, p.alpha);
    });
    std::vector<int> blues;
    for (const Patch& p : patches)
        blues.push_back(int(std::lround((p.blue * p.alpha + backgroundBlue * (255 - p.alpha)) / 255.0)));
    // Each through its own reader, all of which keep straight 8-bit samples.
    const std::pair<const char*, QByteArray> files[] = {
        {"png", EncodePng(picture, PNG_COLOR_TYPE_RGB_ALPHA, 8, false)},
        {"bmp", EncodeBmp(picture, {32, BmpOptions::Kind::BitFields, false, 108})},
        {"webp", EncodeWebp(picture, true)},
    };
    TestFiles saved;
    for (const auto& [format, bytes] : files) {
        const std::string path = saved.Write(bytes, QString("alpha.") + format).toStdString();
        for (const int blue : blues)
            for (const int threshold : {blue - 1, blue}) {
                const Dots dots = Preview({"--background", "#C85A14", "--threshold", std::to_string(threshold), path});
                const std::string differ = DotsDiffer(dots, [&](int column, int) {
                    const int patch = patchAt(column);
                    return patch < int(blues.size()) ? blues[std::size_t(patch)] > threshold
                                                     : backgroundBlue > threshold;
                });
                EXPECT_EQ(differ, "") << format << ", threshold " << threshold;
            }
    }
}

// Adobe CMYK is stored inverted: blue = (255 - Y) * (255 - K) / 255 of the true
// inks. Flat patches on whole 8 x 8 blocks come through quality 100 within a
// step or two, far from the threshold.
TEST(PictureValues, InvertedCmykJpeg)
{
    struct Patch {
        std::array<std::uint8_t, 4> ink;  // C, M, Y, K
        bool lit;
    };
    const Patch patches[] = {
        {{255, 255, 0, 0}, true},  // blue
        {{0, 0, 255, 0}, false},  // yellow
        {{0, 0, 0, 0}, true},  // white: no ink
        {{0, 0, 0, 255}, false},  // black
        {{255, 0, 0, 0}, true},  // cyan
        {{0, 255, 255, 0}, false},  // red
    };
    const auto patchAt = [](int column) { return column / 16; };
    const QByteArray jpeg
        = EncodeCmykJpeg(16 * int(std::size(patches)), 16, [&](int x, int) { return patches[patchAt(x)].ink; });
    ASSERT_FALSE(jpeg.isEmpty());
    ASSERT_TRUE(jpeg.contains("Adobe"));
    TestFiles files;
    const Dots dots = Preview({"--background", "black", files.Write(jpeg, "cmyk.jpg").toStdString()});
    EXPECT_EQ(DotsDiffer(dots,
                         [&](int column, int) {
                             return patchAt(column) < int(std::size(patches)) && patches[patchAt(column)].lit;
                         }),
              "");
}

namespace {

// A BMP of an 8-bit or 4-bit run-length stream, with the palette given as RGB.
QByteArray RunLengthBmp(int bits, int width, int height, const std::vector<QRgb>& palette, const QByteArray& runs)
{
    QByteArray info;
    PutLe(info, 40, 4);
    PutLe(info, quint32(width), 4);
    PutLe(info, quint32(height), 4);
    PutLe(info, 1, 2);
    PutLe(info, quint32(bits), 2);
    PutLe(info, bits == 8 ? 1 : 2, 4);  // BI_RLE8, BI_RLE4
    PutLe(info, quint32(runs.size()), 4);
    PutLe(info, 2835, 4);
    PutLe(info, 2835, 4);
    PutLe(info, quint32(palette.size()), 4);
    PutLe(info, 0, 4);
    for (const QRgb c : palette)
        info.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append('\0');
    QByteArray out("BM");
    const quint32 offset = quint32(14 + info.size());
    PutLe(out, offset + quint32(runs.size()), 4);
    PutLe(out, 0, 4);
    PutLe(out, offset, 4);
    return out + info + runs;
}

}  // namespace

// A delta (00 02 dx dy) moves dx pixels right and dy rows up; what it skips,
// like the rest of a row that ends early, keeps index 0 as the reader leaves
// pixels no run reaches. Index 0 is blue here, 1 black.
TEST(PictureValues, RunLengthBmpDeltaSkipsPixels)
{
    // 20 x 4, stored from the bottom row (view row 3) up.
    //   row 3: 20 black.
    //   row 2: 3 black, then a delta of 5 right and 1 up: the rest of row 2 is skipped.
    //   row 1: from column 8, 4 black; the rest of the row ends early.
    //   row 0: 20 black.
    const auto stream = [](char pair) {
        QByteArray runs;
        runs.append('\x14').append(pair).append("\0\0", 2);
        runs.append('\x03').append(pair).append("\0\x02\x05\x01", 4);
        runs.append('\x04').append(pair).append("\0\0", 2);
        runs.append('\x14').append(pair).append("\0\x01", 2);
        return runs;
    };
    const auto lit = [](int column, int row) {
        if (column >= 20 || row >= 4)
            return false;  // the black background
        if (row == 2)
            return column >= 3;
        if (row == 1)
            return column < 8 || column >= 12;
        return false;
    };
    const std::vector<QRgb> palette{qRgb(0, 0, 255), qRgb(0, 0, 0)};
    const struct {
        const char* name;
        QByteArray bmp;
    } cases[] = {
        {"RLE8", RunLengthBmp(8, 20, 4, palette, stream('\x01'))},
        {"RLE4", RunLengthBmp(4, 20, 4, palette, stream('\x11'))},
    };
    TestFiles files;
    for (const auto& c : cases) {
        const std::string path = files.Write(c.bmp, QString(c.name) + ".bmp").toStdString();
        EXPECT_EQ(DotsDiffer(Preview({"--background", "black", path}), lit), "") << c.name;
    }
}

namespace {

// A top-down 24-bit TGA of 20 x 4 pixels, lit where TgaLit says, after an
// image ID of bytes that would light every dot they reached; no footer.
constexpr int kTgaWidth = 20, kTgaHeight = 4;

bool TgaLit(int column, int row) { return column < kTgaWidth && row < kTgaHeight && (column + 2 * row) % 3 == 0; }

QByteArray TgaWithImageId(int idLength)
{
    QByteArray tga(18, '\0');
    tga[0] = char(idLength);
    tga[2] = 2;  // uncompressed true colour
    tga[12] = char(kTgaWidth);
    tga[14] = char(kTgaHeight);
    tga[16] = 24;
    tga[17] = 0x20;  // top-down
    tga += QByteArray(idLength, '\xFF');
    for (int y = 0; y < kTgaHeight; ++y)
        for (int x = 0; x < kTgaWidth; ++x)
            tga += TgaLit(x, y) ? QByteArray("\xFF\0\0", 3) : QByteArray(3, '\0');  // blue, green, red
    return tga;
}

}  // namespace

// The pixels of a TGA start after its image ID, whose length is the
// header's first byte.
TEST(PictureValues, TgaPixelsStartAfterTheImageId)
{
    // Qt's reader wants the footer: no extension area, no developer area.
    const QByteArray footer = QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);
    TestFiles files;
    for (const int idLength : {0, 7, 255}) {
        const std::string path
            = files.Write(TgaWithImageId(idLength) + footer, QString("id%1.tga").arg(idLength)).toStdString();
        EXPECT_EQ(DotsDiffer(Preview({"--background", "black", path}), TgaLit), "") << "an ID of " << idLength;
    }
}

// A TGA one pixel short is cut short however long its ID: the ID's bytes do
// not stand in for the pixel.
TEST(PictureValues, TgaCutShortCountsTheImageId)
{
    TestFiles files;
    for (const int idLength : {0, 7, 255}) {
        const QByteArray tga = TgaWithImageId(idLength);
        const std::string cut = files.Write(tga.left(tga.size() - 3), "cut.tga").toStdString();
        const Outcome run = Command({"--preview", cut});
        EXPECT_EQ(run.status, 1) << "an ID of " << idLength;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "vfdconv: " + cut
                      + ": cannot load: the TGA data is cut short (20 x 4 pixels need at least 240 bytes, the file has "
                        "237)\n")
            << "an ID of " << idLength;
    }
}
