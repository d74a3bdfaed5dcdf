/*
 * Checks the order and shape in which ReadPicture hands a picture to a RowSink. Small patterned
 * pictures are encoded in memory, read through a MemorySource, and collected by a recording sink
 * that notes the format it is told and copies each row. The parameterised test runs each format
 * through both the linked readers and the modules and stops the sink early, while the two single
 * tests let the sink take all the rows it asked for. Expected colours come from the same function
 * that drew the pattern, so lossless formats can be compared exactly.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <functional>
#include <png.h>
#include <string>
#include <vector>

#include "case_names.h"
#include "input/picture_loader.h"
#include "input/reader_modules.h"
#include "linked_readers.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

// Opaque colours in at most 200 steps, so that a palette holds them exactly.
QRgb ColourAt(int x, int y) { return qRgb((x * 40) % 200, (y * 30) % 200, ((x + y) * 20) % 200); }

QImage Pattern(int width, int height)
{
    return PatternPicture(width, height, [](int x, int y) { return QColor(ColourAt(x, y)); });
}

// Gives each new colour the next free palette index in the order the scan meets it. The 30 x 20
// pattern has 200 distinct colours, which fits the 256 entries an 8-bit index can reach.
QImage IndexedPattern(int width, int height)
{
    QImage image(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            qsizetype index = table.indexOf(ColourAt(x, y));
            if (index < 0) {
                index = table.size();
                table << ColourAt(x, y);
            }
            // The table must already hold the index before setPixel uses it, since QImage rejects
            // an index beyond its colour table.
            image.setColorTable(table);
            image.setPixel(x, y, uint(index));
        }
    return image;
}

// Records what a reader tells it, and wants no more after `stopAfter` rows.
class RecordingSink final : public RowSink {
public:
    RecordingSink(Size needs, int stopAfter) : needs_(needs), stopAfter_(stopAfter) { }
    Size Needs() const override { return needs_; }
    void Begin(const RowFormat& format) override
    {
        ++begun;
        EXPECT_TRUE(rows.empty()) << "the size came after a row";
        told = format;
    }
    // The answer is false on the row that fills the quota: with stopAfter 4 the first three calls
    // return true and the fourth returns false.
    bool Take(const PictureRow& row) override
    {
        EXPECT_EQ(begun, 1);
        ys.push_back(row.y);
        widths.push_back(row.width);
        // Four samples a pixel are copied out, so the checks after the read do not depend on the
        // reader's row buffer.
        rows.emplace_back(row.samples, row.samples + 4 * std::size_t(row.width));
        return int(rows.size()) < stopAfter_;
    }

    int begun = 0;
    RowFormat told;
    std::vector<int> ys;
    std::vector<int> widths;
    std::vector<std::vector<std::uint16_t>> rows;

private:
    Size needs_;
    int stopAfter_;
};

struct StreamCase {
    const char* name;
    std::function<QByteArray()> encode;
    bool exact;  // lossless: the rows are the pattern's own colours
};

constexpr int kWidth = 30, kHeight = 20;

// The encoders capture the images by value, because they run inside the tests, long after this
// function has returned. The RLE bitmap and the GIFs start from the indexed picture, so their
// colours are already a palette.
std::vector<StreamCase> StreamCases()
{
    const QImage rgb = Pattern(kWidth, kHeight);
    const QImage indexed = IndexedPattern(kWidth, kHeight);
    return {
        {"png", [=] { return EncodePng(rgb, PNG_COLOR_TYPE_RGB, 8, false); }, true},
        {"png interlaced", [=] { return EncodePng(rgb, PNG_COLOR_TYPE_RGB, 8, true); }, true},
        {"jpeg", [=] { return EncodeWithQt(rgb, "jpeg"); }, false},
        {"jpeg progressive", [=] { return EncodeWithQt(rgb, "jpeg", true); }, false},
        {"bmp", [=] { return EncodeWithQt(rgb, "bmp"); }, true},
        {"bmp top-down",
         [=] {
             return EncodeBmp(rgb, {24, BmpOptions::Kind::Rgb, true});
         },
         true},
        {"bmp rle8",
         [=] {
             return EncodeBmp(indexed, {8, BmpOptions::Kind::Rle});
         },
         true},
        {"gif", [=] { return EncodeGif(indexed); }, true},
        {"gif interlaced",
         [=] {
             return EncodeGif(indexed, {true, -1});
         },
         true},
        {"webp", [=] { return EncodeWithQt(rgb, "webp"); }, false},
        {"tiff", [=] { return EncodeWithQt(rgb, "tiff"); }, true},
        {"ppm", [=] { return EncodeWithQt(rgb, "ppm"); }, true},
        {"tga", [=] { return EncodeTga(rgb); }, true},
    };
}

class StreamTest : public testing::TestWithParam<StreamCase> { };

}  // namespace

// The size comes first, then the rows from the top, as wide as the sink
// keeps, until the sink wants no more.
TEST_P(StreamTest, RowsComeFromTheTopUntilTheSinkHasEnough)
{
    const StreamCase& c = GetParam();
    const QByteArray bytes = c.encode();
    for (const OutsideReaders& readers : {LinkedReaders(), ReaderModules()}) {
        MemorySource source(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
        // The sink needs 12 rows but refuses more after 4, so a reader that ignored the answer
        // from Take would show up as extra entries in ys.
        RecordingSink sink({7, 12}, 4);
        ReadPicture(source, c.name, sink, readers);
        ASSERT_EQ(sink.begun, 1) << c.name;
        EXPECT_EQ(sink.told.bits, 8) << c.name;
        EXPECT_EQ(sink.ys, (std::vector<int>{0, 1, 2, 3})) << c.name;
        EXPECT_EQ(sink.widths, std::vector<int>(4, 7)) << c.name;
        // Lossy formats are held only to the order, width and depth of the rows.
        if (!c.exact)
            continue;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x) {
                const std::uint16_t* p = sink.rows[std::size_t(y)].data() + 4 * x;
                // The alpha is compared too, as qRgb gives 255. At x 6, y 3 the colour is 40, 90,
                // 180, from 240 % 200, 90 and 9 * 20.
                EXPECT_EQ(qRgba(p[0], p[1], p[2], p[3]), ColourAt(x, y)) << c.name << " at " << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(RowSink, StreamTest, testing::ValuesIn(StreamCases()), CaseName());

// A reader linked in knows the whole picture's size; a module gives back
// the kept part only.
TEST(RowSink, TheSinkIsToldThePicturesSize)
{
    const QByteArray bytes = EncodePng(Pattern(kWidth, kHeight), PNG_COLOR_TYPE_RGB, 8, false);
    MemorySource source(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    // A quota of 100 is never reached, so the 12 rows counted below come from the height in Needs
    // and not from the sink stopping.
    RecordingSink sink({7, 12}, 100);
    ReadPicture(source, "png", sink, {});
    EXPECT_EQ(sink.told.size, (Size{kWidth, kHeight}));
    EXPECT_EQ(sink.ys.size(), 12u);

    const QByteArray tiff = EncodeWithQt(Pattern(kWidth, kHeight), "tiff");
    MemorySource tiffSource(reinterpret_cast<const std::uint8_t*>(tiff.constData()), std::size_t(tiff.size()));
    RecordingSink tiffSink({7, 12}, 100);
    ReadPicture(tiffSource, "tiff", tiffSink, LinkedReaders());
    EXPECT_EQ(tiffSink.told.size, (Size{kWidth, kHeight}));
}

// A 16-bit picture keeps its precision in the rows.
TEST(RowSink, DeepRowsKeepTheirSamples)
{
    QImage deep(3, 2, QImage::Format_RGBA64);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            deep.setPixelColor(x, y, QColor::fromRgba64(quint16(x * 20000 + 1), quint16(y * 30000 + 3), 517, 65535));
    const QByteArray bytes = EncodeWithQt(deep, "png");
    MemorySource source(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    RecordingSink sink({461, 61}, 100);
    ReadPicture(source, "deep", sink, {});
    ASSERT_EQ(sink.told.bits, 16);
    ASSERT_EQ(sink.rows.size(), 2u);
    // Index 4 is the first sample of the second pixel, so x and y are both 1: 20000 + 1, then
    // 30000 + 3. An 8-bit value widened to 16 bits is a multiple of 257, which none of the first
    // three samples is, so a trip through 8 bits would be noticed.
    EXPECT_EQ(sink.rows[1][4], 20001);
    EXPECT_EQ(sink.rows[1][5], 30003);
    EXPECT_EQ(sink.rows[1][6], 517);
    EXPECT_EQ(sink.rows[1][7], 65535);
}
