#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <malloc.h>
#include <memory>
#include <string>
#include <utility>

#include "case_names.h"
#include "counting_source.h"
#include "decoded_pictures.h"
#include "input/picture_loader.h"
#include "input/reader_modules.h"
#include "linked_readers.h"
#include "tiff_writer.h"

// TIFFs whose headers promise far more than the view needs: each is
// converted reading only the view's part, or refused naming the size.

namespace {

TiffLayout Layout(int width, int height, int photometric, int bits, int samples)
{
    TiffLayout layout;
    layout.width = width;
    layout.height = height;
    layout.photometric = photometric;
    layout.bitsPerSample = bits;
    layout.samplesPerPixel = samples;
    if (samples == 4 && photometric == PHOTOMETRIC_RGB)
        layout.extraSamples = {EXTRASAMPLE_UNASSALPHA};
    return layout;
}

TiffLayout Tiled(TiffLayout layout, int width, int height)
{
    layout.tileWidth = width;
    layout.tileHeight = height;
    return layout;
}

Limits Budget(std::size_t bytes)
{
    Limits limits;
    limits.decodeBudget = bytes;
    return limits;
}

struct BoundCase {
    const char* name;
    std::function<QByteArray()> make;
    Limits limits;
    const char* refusal;  // nullptr: converted, every sample zero
};

// Each decoded whole would take more than the budget it is read within.
std::vector<BoundCase> BoundCases()
{
    const auto oneTile
        = [] { return EncodeZeroTiff(Tiled(Layout(11008, 11008, PHOTOMETRIC_MINISBLACK, 8, 1), 11008, 11008)); };
    return {
        {"one 11008 x 11008 tile", oneTile, Budget(8 << 20), nullptr},
        {"one 11008 x 11008 tile, whose view rows are over the budget", oneTile, Budget(512 << 10),
         "the TIFF's tile is 11008 x 11008 pixels, which need 655.8 KiB to decode; the bound is 512 KiB"},
        {"a deflated strip of 12000 rows", [] { return EncodeZeroTiff(Layout(3000, 12000, PHOTOMETRIC_RGB, 8, 3)); },
         Budget(8 << 20), nullptr},
        {"one strip of 8000 rows of 16-bit RGBA",
         [] { return EncodeZeroTiff(Layout(1000, 8000, PHOTOMETRIC_RGB, 16, 4)); }, Budget(8 << 20), nullptr},
        // A row is 1 MB, inflated a few rows ahead at a time.
        {"1 bit a pixel, 8 million pixels wide",
         [] { return EncodeZeroTiff(Layout(8000000, 64, PHOTOMETRIC_MINISBLACK, 1, 1)); }, Limits{}, nullptr},
        {"one row over the budget", [] { return EncodeZeroTiff(Layout(8000000, 64, PHOTOMETRIC_MINISBLACK, 1, 1)); },
         Budget(512 << 10), "the picture is 8000000 x 64 pixels, which need 976.6 KiB to decode; the bound is 512 KiB"},
    };
}

class TiffBoundTest : public testing::TestWithParam<BoundCase> { };

void PrintTo(const BoundCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

TEST_P(TiffBoundTest, ConvertsWithinTheBoundOrNamesTheSize)
{
    const BoundCase& c = GetParam();
    const QByteArray bytes = c.make();
    EXPECT_LT(bytes.size(), 1 << 20) << c.name << " is not small on disk";
    for (const OutsideReaders& readers : {LinkedReaders(), ReaderModules()}) {
        try {
            const Picture picture = DecodePicture(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                  std::size_t(bytes.size()), "in", {461, 61}, readers, c.limits);
            ASSERT_EQ(c.refusal, nullptr) << c.name << " was read";
            ASSERT_EQ(picture.Width(), 461) << c.name;
            ASSERT_EQ(picture.Height(), 61) << c.name;
            int lit = 0;
            for (int y = 0; y < 61; ++y)
                for (int x = 0; x < 461; ++x)
                    lit += picture.Row(y)[4 * x] != 0;
            EXPECT_EQ(lit, 0) << c.name;
        } catch (const LoadError& error) {
            ASSERT_NE(c.refusal, nullptr) << c.name << ": " << error.what();
            EXPECT_EQ(std::string(error.what()), std::string("in: cannot load: ") + c.refusal) << c.name;
            EXPECT_EQ(int(error.Kind()), int(ErrorKind::TooLarge)) << c.name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TiffBounds, TiffBoundTest, testing::ValuesIn(BoundCases()), CaseName());

namespace {

// Samples that deflate hardly shrinks, so the file's bytes are the rows'.
double Scrambled(int x, int y, int s)
{
    std::uint32_t v = std::uint32_t(x) * 2654435761u ^ std::uint32_t(y) * 2246822519u ^ std::uint32_t(s) * 374761393u;
    v ^= v >> 15;
    v *= 2246822519u;
    return double((v >> 13) & 0xFF);
}

std::uint64_t BytesRead(const QByteArray& bytes)
{
    CountingSource source(bytes);
    const Picture picture = DecodeSource(source, "in", {461, 61}, LinkedReaders());
    EXPECT_EQ(picture.Height(), 61);
    for (int x = 0; x < picture.Width(); x += 97)
        EXPECT_EQ(picture.Row(60)[4 * x + 1], Scrambled(x, 60, 1)) << x;
    return source.bytes;
}

}  // namespace

// One strip of the whole picture is read only as far as the view's rows.
TEST(TiffBounds, ABigStripIsReadRowByRow)
{
    TiffLayout layout;
    layout.width = 1500;
    layout.height = 1500;
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
    const QByteArray bytes = EncodeTiff(layout, Scrambled);
    EXPECT_LT(BytesRead(bytes), std::uint64_t(bytes.size()) / 8);
}

// Only the tiles that cross the view are read.
TEST(TiffBounds, OnlyTheTilesInTheViewAreRead)
{
    TiffLayout layout;
    layout.width = 1500;
    layout.height = 1500;
    layout.tileWidth = 64;
    layout.tileHeight = 64;
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
    const QByteArray bytes = EncodeTiff(layout, Scrambled);
    EXPECT_LT(BytesRead(bytes), std::uint64_t(bytes.size()) / 8);
}

// The offsets of strips past the view are not read, however many there are.
TEST(TiffBounds, StripOffsetsAreReadOnDemand)
{
    TiffLayout layout;
    layout.width = 2;
    layout.height = 200000;
    layout.rowsPerStrip = 1;
    const QByteArray bytes = EncodeTiff(layout, Scrambled);
    ASSERT_GT(bytes.size(), 1500000);
    // Loading them all would read the 4-byte offsets and counts of every
    // strip; the reads come in read-ahead windows, so a few windows are read.
    EXPECT_LT(BytesRead(bytes), std::uint64_t(4) * layout.height);
}

namespace {

// What malloc holds now, in its heap and in its own mappings.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Wants every row it is made for, as the placing sink wants every row of a
// picture, and checks each against the
// samples the picture was made of, noting the most memory held meanwhile.
class EveryRowSink final : public RowSink {
public:
    EveryRowSink(std::function<std::uint32_t(int x, int y)> grey, Size needs, int tolerance = 0)
        : grey_(std::move(grey)), needs_(needs), tolerance_(tolerance)
    {
    }
    Size Needs() const override { return needs_; }
    void Begin(const RowFormat& format) override { size = format.size; }
    bool Take(const PictureRow& row) override
    {
        peak = std::max(peak, HeapInUse());
        if (row.y != rows)
            ++wrong;
        for (int x = 0; x < row.width; x += 7)
            wrong += std::abs(int(row.samples[4 * x + 1]) - int(grey_(x, row.y))) > tolerance_;
        ++rows;
        return true;
    }

    Size size;
    int rows = 0;
    int wrong = 0;
    std::size_t peak = 0;

private:
    std::function<std::uint32_t(int, int)> grey_;
    Size needs_;
    int tolerance_;
};

struct StreamCase {
    const char* name;
    TiffLayout layout;
    int tolerance = 0;  // of a lossy or converted one
};

TiffLayout With(TiffLayout layout, const std::function<void(TiffLayout&)>& change)
{
    change(layout);
    return layout;
}

}  // namespace

// Placed, a TIFF streams its rows: a strip is read by rows and a row of tiles
// at a time, so that what is held stays within a small budget while the
// picture decoded would take several times it.
TEST(TiffBounds, EveryRowStreamsWithinTheBudget)
{
    constexpr int kSide = 2000;  // 12 MB of 8-bit RGB, three times the budget
    // Up and down again, with no edge for JPEG to blur.
    const auto ramp = [](int x, int y) {
        const auto t = std::uint32_t((x / 5 + y / 3) % 512);
        return t < 256 ? t : 511 - t;
    };
    const TiffLayout rgb = With(Layout(kSide, kSide, PHOTOMETRIC_RGB, 8, 3),
                                [](TiffLayout& l) { l.compression = COMPRESSION_ADOBE_DEFLATE; });
    const StreamCase cases[] = {
        {"one strip", rgb},
        {"strips of 16 rows", With(rgb, [](TiffLayout& l) { l.rowsPerStrip = 16; })},
        {"a plane a sample, strips of 100 rows",
         With(rgb,
              [](TiffLayout& l) {
                  l.separate = true;
                  l.rowsPerStrip = 100;
              })},
        {"tiles of 128", Tiled(rgb, 128, 128)},
        {"one strip of 4-bit signed grey",
         With(Layout(kSide, kSide, PHOTOMETRIC_MINISBLACK, 4, 1),
              [](TiffLayout& l) {
                  l.sampleFormat = SAMPLEFORMAT_INT;
                  l.compression = COMPRESSION_ADOBE_DEFLATE;
              })},
        {"one strip of JPEG's YCbCr",
         With(Layout(kSide, kSide, PHOTOMETRIC_YCBCR, 8, 3), [](TiffLayout& l) { l.compression = COMPRESSION_JPEG; }),
         3},
        // Through libtiff's RGBA reader, a strip at a time.
        {"YCbCr in deflated strips of 16 rows",
         With(Layout(kSide, kSide, PHOTOMETRIC_YCBCR, 8, 3),
              [](TiffLayout& l) {
                  l.compression = COMPRESSION_ADOBE_DEFLATE;
                  l.rowsPerStrip = 16;
              }),
         1},
        {"YCbCr in tiles of 128", Tiled(Layout(kSide, kSide, PHOTOMETRIC_YCBCR, 8, 3), 128, 128), 1},
    };
    const Limits limits = Budget(4 << 20);
    for (const StreamCase& c : cases) {
        const int bits = c.layout.bitsPerSample;
        const auto stored = [&](int x, int y) { return ramp(x, y) >> (8 - bits); };
        // Grey: stored YCbCr has no chroma.
        const bool chroma = c.layout.photometric == PHOTOMETRIC_YCBCR && c.layout.compression != COMPRESSION_JPEG;
        const QByteArray bytes
            = EncodeTiff(c.layout, [&](int x, int y, int s) { return chroma && s > 0 ? 128.0 : double(stored(x, y)); });
        for (const OutsideReaders& readers : {LinkedReaders(), ReaderModules()}) {
            CountingSource source(bytes);
            // As 8 bits: the stored value's bits repeated, as widening gives them.
            EveryRowSink sink([&](int x, int y) { return stored(x, y) * 255 / ((1u << bits) - 1); },
                              {kSide, std::numeric_limits<int>::max()}, c.tolerance);
            const std::size_t before = HeapInUse();
            try {
                ReadPicture(source, "in", sink, readers, limits);
            } catch (const LoadError& error) {
                ADD_FAILURE() << c.name << ": " << error.what();
                continue;
            }
            EXPECT_EQ(sink.size, (Size{kSide, kSide})) << c.name;
            EXPECT_EQ(sink.rows, kSide) << c.name;
            EXPECT_EQ(sink.wrong, 0) << c.name;
            EXPECT_LT(sink.peak - std::min(sink.peak, before), limits.decodeBudget) << c.name;
        }
    }
}

namespace {

// A little-endian TIFF of one uncompressed grey strip whose header claims
// `width` x `height` and whose data is 16 bytes.
QByteArray ClaimedTiff(std::uint32_t width, std::uint32_t height)
{
    const std::pair<std::uint16_t, std::uint32_t> entries[] = {
        {256, width}, {257, height}, {258, 8}, {259, 1}, {262, 1}, {273, 8 + 2 + 8 * 12 + 4}, {277, 1}, {279, 16},
    };
    QByteArray bytes("II*\0\x08\0\0\0", 8);
    const auto put = [&](std::uint64_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    put(std::size(entries), 2);
    for (const auto& [tag, value] : entries) {
        put(tag, 2);
        put(4, 2);  // LONG
        put(1, 4);
        put(value, 4);
    }
    put(0, 4);
    bytes.append(16, '\0');
    return bytes;
}

}  // namespace

// A header that claims more rows than any file holds is refused from the
// header, naming the size and the bound, before anything is allocated for it.
TEST(TiffBounds, AClaimOfBillionsOfRowsIsRefusedByItsSize)
{
    struct {
        const char* name;
        std::uint32_t width, height;
        std::uint64_t bound;
        const char* refusal;
    } cases[] = {
        {"65536 x 2 G", 65536, 0x80000000u, kDefaultLimits.placedPixels,
         "the picture is 65536 x 2147483648 pixels, more than the 144000000 pixels a placed picture may have"},
        {"a pixel over a small bound", 100, 101, 10000,
         "the picture is 100 x 101 pixels, more than the 10000 pixels a placed picture may have"},
        // At the bound, it is read (and its 16 bytes are too few).
        {"at a small bound", 100, 100, 10000, nullptr},
    };
    for (const auto& c : cases) {
        const QByteArray bytes = ClaimedTiff(c.width, c.height);
        Limits limits;
        limits.placedPixels = c.bound;
        for (const OutsideReaders& readers : {LinkedReaders(), ReaderModules()}) {
            CountingSource source(bytes);
            EveryRowSink sink([](int, int) { return 0u; }, {65536, std::numeric_limits<int>::max()});
            try {
                ReadPicture(source, "in", sink, readers, limits);
                ADD_FAILURE() << c.name << " was read";
            } catch (const LoadError& error) {
                if (c.refusal) {
                    EXPECT_EQ(std::string(error.what()), std::string("in: cannot load: ") + c.refusal) << c.name;
                    EXPECT_EQ(int(error.Kind()), int(ErrorKind::TooLarge)) << c.name;
                    EXPECT_EQ(sink.rows, 0) << c.name;
                } else {
                    EXPECT_EQ(int(error.Kind()), int(ErrorKind::Damaged)) << c.name << ": " << error.what();
                }
            }
        }
    }
}

namespace {

// A pipe that gives a file and then `junk` bytes of zeros, counting what is
// taken from it.
class FileThenJunk final : public ByteStream {
public:
    FileThenJunk(const QByteArray& file, std::uint64_t junk) : file_(file), junk_(junk) { }
    std::size_t Pull(std::uint8_t* to, std::size_t count, std::string&) noexcept override
    {
        std::size_t n = 0;
        if (given < std::uint64_t(file_.size())) {
            n = std::min<std::size_t>(count, std::size_t(file_.size() - given));
            std::memcpy(to, file_.constData() + given, n);
        } else {
            n = std::size_t(std::min<std::uint64_t>(count, std::uint64_t(file_.size()) + junk_ - given));
            std::memset(to, 0, n);
        }
        given += n;
        return n;
    }
    std::uint64_t given = 0;

private:
    QByteArray file_;
    std::uint64_t junk_;
};

}  // namespace

// On standard input a TIFF is read only as far as its directory and the
// strips or tiles of the rows kept: the junk after it is not read, viewed
// or placed.
TEST(TiffBounds, StandardInputIsReadNoFurtherThanTheRowsNeed)
{
    const auto grey = [](int x, int y) { return std::uint32_t((x + 2 * y) % 256); };
    const TiffLayout rgb = With(Layout(600, 300, PHOTOMETRIC_RGB, 8, 3),
                                [](TiffLayout& l) { l.compression = COMPRESSION_ADOBE_DEFLATE; });
    const StreamCase cases[] = {
        {"strips of 16 rows", With(rgb, [](TiffLayout& l) { l.rowsPerStrip = 16; })},
        {"one strip", rgb},
        {"a plane a sample", With(rgb, [](TiffLayout& l) { l.separate = true; })},
        {"tiles of 64", Tiled(rgb, 64, 64)},
    };
    constexpr std::uint64_t kJunk = std::uint64_t(64) << 20;
    for (const StreamCase& c : cases) {
        const QByteArray bytes = EncodeTiff(c.layout, [&](int x, int y, int) { return double(grey(x, y)); });
        for (const Size needs : {Size{461, 61}, Size{600, std::numeric_limits<int>::max()}}) {
            auto stream = std::make_unique<FileThenJunk>(bytes, kJunk);
            FileThenJunk& pipe = *stream;
            SequentialSource source(std::move(stream), kDefaultLimits.decodeBudget, "empty");
            EveryRowSink sink(grey, needs);
            ReadPicture(source, "in", sink, ReaderModules());
            EXPECT_EQ(sink.rows, std::min(needs.height, 300)) << c.name;
            EXPECT_EQ(sink.wrong, 0) << c.name;
            // It is read in chunks of a megabyte.
            EXPECT_LE(pipe.given, std::uint64_t(bytes.size()) + SequentialSource::kChunk)
                << c.name << ", " << needs.height << " rows";
        }
    }
}
