#include <gtest/gtest.h>

#include <functional>
#include <string>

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
         "the TIFF's tile is 11008 x 11008 pixels, more than this program decodes at once"},
        {"a deflated strip of 12000 rows", [] { return EncodeZeroTiff(Layout(3000, 12000, PHOTOMETRIC_RGB, 8, 3)); },
         Budget(8 << 20), nullptr},
        {"one strip of 8000 rows of 16-bit RGBA",
         [] { return EncodeZeroTiff(Layout(1000, 8000, PHOTOMETRIC_RGB, 16, 4)); }, Budget(8 << 20), nullptr},
        // A row is 1 MB, inflated a few rows ahead at a time.
        {"1 bit a pixel, 8 million pixels wide",
         [] { return EncodeZeroTiff(Layout(8000000, 64, PHOTOMETRIC_MINISBLACK, 1, 1)); }, Limits{}, nullptr},
        {"one row over the budget", [] { return EncodeZeroTiff(Layout(8000000, 64, PHOTOMETRIC_MINISBLACK, 1, 1)); },
         Budget(512 << 10), "the picture is 8000000 x 64 pixels, more than this program decodes at once"},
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
            EXPECT_EQ(std::string(error.what()), std::string("Cannot load in: ") + c.refusal) << c.name;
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
