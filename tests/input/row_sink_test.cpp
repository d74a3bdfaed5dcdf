/*
 * Encodes small pictures whose colours follow from their coordinates, reads them back through
 * ReadPicture, and checks what the reader hands to a RowSink. One Begin with the size and sample
 * depth must come before the rows, which Take then receives from the top until it returns false.
 * RecordingSink copies these calls so that they can be checked once the read has returned. The
 * format tests repeat each read with the linked readers and with the reader modules, using a fresh
 * source and sink each time because both carry state from a read.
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

// Gives each new colour the next palette index, in the order first met. The colours repeat every
// 10 columns and 20 rows, so a 30 x 20 picture uses 200 of them and the indices fit in 8 bits.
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
            // The table must already hold the index when setPixel runs: QImage refuses an index
            // beyond the colour table and leaves the pixel unset.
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
    bool Take(const PictureRow& row) override
    {
        // Catches both a row sent before Begin and a second Begin between rows.
        EXPECT_EQ(begun, 1);
        ys.push_back(row.y);
        widths.push_back(row.width);
        // Four 16-bit samples a pixel, so a row 7 wide gives 28. They are copied so that the
        // checks don't depend on how long the reader keeps its row.
        rows.emplace_back(row.samples, row.samples + 4 * std::size_t(row.width));
        // The row that reaches the limit is still recorded: with a limit of 4, the calls for rows
        // 0 to 2 return true and the one for row 3 returns false.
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

// The encoders run when a test calls them, after this function has returned, so they capture the
// images by value.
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
             // RLE8 stores palette indices, hence the indexed picture; GIF takes it for the same
             // reason.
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
        // The limit of 4 is below the 12 rows asked for, so an end after row 3 can only come from
        // Take returning false, not from the height in Needs.
        RecordingSink sink({7, 12}, 4);
        ReadPicture(source, c.name, sink, readers);
        ASSERT_EQ(sink.begun, 1) << c.name;
        EXPECT_EQ(sink.told.bits, 8) << c.name;
        EXPECT_EQ(sink.ys, (std::vector<int>{0, 1, 2, 3})) << c.name;
        EXPECT_EQ(sink.widths, std::vector<int>(4, 7)) << c.name;
        // Lossy formats are checked only for order, width and depth, as their colours may shift.
        if (!c.exact)
            continue;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 7; ++x) {
                const std::uint16_t* p = sink.rows[std::size_t(y)].data() + 4 * x;
                // The alpha is compared too, and must be 255. At x = 6, y = 3 the colour is (40,
                // 90, 180), since 240 wraps at 200.
                EXPECT_EQ(qRgba(p[0], p[1], p[2], p[3]), ColourAt(x, y)) << c.name << " at " << x << "," << y;
            }
    }
}

INSTANTIATE_TEST_SUITE_P(RowSink, StreamTest, testing::ValuesIn(StreamCases()), CaseName());

// Every reader, linked in or in a module, tells the sink the whole picture's size.
TEST(RowSink, TheSinkIsToldThePicturesSize)
{
    const QImage pattern = Pattern(kWidth, kHeight);
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"png", EncodePng(pattern, PNG_COLOR_TYPE_RGB, 8, false)},
        {"tiff", EncodeWithQt(pattern, "tiff")},
        {"xpm", EncodeWithQt(pattern, "xpm")},
    };
    for (const auto& c : cases)
        for (const OutsideReaders& readers : {LinkedReaders(), ReaderModules()}) {
            MemorySource source(reinterpret_cast<const std::uint8_t*>(c.bytes.constData()),
                                std::size_t(c.bytes.size()));
            // A limit of 100 is never reached, so the 12 rows counted below come from Needs, while
            // the size told must still be the full 30 x 20.
            RecordingSink sink({7, 12}, 100);
            ReadPicture(source, c.name, sink, readers);
            EXPECT_EQ(sink.told.size, (Size{kWidth, kHeight})) << c.name;
            EXPECT_EQ(sink.ys.size(), 12u) << c.name;
        }
}

// A sink that throws, as a placement refuses a row too wide: through a
// module the fault comes back with its own type, words and kind, and the
// reader stops at it.
TEST(RowSink, ASinksFaultComesBackThroughAModule)
{
    struct Refusing final : RowSink {
        bool inBegin = true;
        int taken = 0;
        Size Needs() const override { return {7, 12}; }
        void Begin(const RowFormat&) override
        {
            if (inBegin)
                throw LoadError("refused in Begin", ErrorKind::TooLarge);
        }
        bool Take(const PictureRow&) override
        {
            // The first row is accepted, so this fault arises in the middle of a read. The count
            // goes up before the throw, so a further call would show as 3.
            if (++taken == 2)
                throw LoadError("refused in Take", ErrorKind::Unsupported);
            return true;
        }
    };
    const QImage pattern = Pattern(kWidth, kHeight);
    for (const QByteArray& bytes : {EncodeWithQt(pattern, "tiff"), EncodeWithQt(pattern, "xpm")})
        for (const bool inBegin : {true, false}) {
            MemorySource source(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
            Refusing sink;
            sink.inBegin = inBegin;
            try {
                ReadPicture(source, "in", sink, ReaderModules());
                // Reached only if ReadPicture returns normally; without it, a swallowed fault
                // would go unnoticed here.
                ADD_FAILURE() << "the sink's fault was lost";
            } catch (const LoadError& error) {
                EXPECT_EQ(std::string(error.what()), inBegin ? "refused in Begin" : "refused in Take");
                EXPECT_EQ(error.Kind(), inBegin ? ErrorKind::TooLarge : ErrorKind::Unsupported);
            }
            EXPECT_EQ(sink.taken, inBegin ? 0 : 2);
        }
}

// A 16-bit picture keeps its precision in the rows.
TEST(RowSink, DeepRowsKeepTheirSamples)
{
    // The colour samples are not multiples of 257, so a trip through 8 bits would change them:
    // 20001 would come back as 20046.
    QImage deep(3, 2, QImage::Format_RGBA64);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            deep.setPixelColor(x, y, QColor::fromRgba64(quint16(x * 20000 + 1), quint16(y * 30000 + 3), 517, 65535));
    const QByteArray bytes = EncodeWithQt(deep, "png");
    MemorySource source(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
    // Asks for more than the 3 x 2 picture has; just its two rows must come, with no padding rows.
    RecordingSink sink({461, 61}, 100);
    ReadPicture(source, "deep", sink, {});
    ASSERT_EQ(sink.told.bits, 16);
    ASSERT_EQ(sink.rows.size(), 2u);
    // Sample 4 starts the pixel at x = 1, whose red is 1 * 20000 + 1.
    EXPECT_EQ(sink.rows[1][4], 20001);
    EXPECT_EQ(sink.rows[1][5], 30003);
    EXPECT_EQ(sink.rows[1][6], 517);
    EXPECT_EQ(sink.rows[1][7], 65535);
}
