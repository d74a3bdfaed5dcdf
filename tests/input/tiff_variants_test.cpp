/*
 * Writes small TIFF pictures in memory with EncodeTiff, decodes them with DecodePicture, and
 * compares the pixels with values computed from the same sample function that filled the file.
 * VariantCases lists the layouts with their expected depth, alpha kind and pixels, and one
 * parameterised test runs each through both LinkedReaders and ReaderModules. Two further tests
 * stand apart: one checks the message for a refused sample format, the other decodes files that
 * libtiff's command-line tools have rewritten. Pixels are expected in stored order, whatever
 * orientation tag the file carries.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "decoded_pictures.h"
#include "input/picture_loader.h"
#include "input/reader_modules.h"
#include "linked_readers.h"
#include "tiff_writer.h"

// Each variant of TIFF that real writers make, written by libtiff with
// samples chosen by the test, and read back as the pixels the TIFF
// definitions give those samples.

namespace {

using Pixel = std::array<std::uint32_t, 4>;
using SampleAt = std::function<double(int x, int y, int s)>;

// One layout with what reading it must give. The sample function fills the file and is also passed
// to expected, so the wanted pixels follow from the samples written and no table of pixels has to
// be kept in step.
struct VariantCase {
    const char* name;
    TiffLayout layout;
    SampleAt sample;
    // This is 8 or 16 and need not match the layout: 1, 2 and 4 bit samples are read as 8, while
    // 12 bit, 32 bit and float samples are read as 16. The opaque alpha in expected must suit it,
    // 255 or 65535.
    int bits;  // of the rows read
    Picture::Alpha alpha;
    std::function<Pixel(const SampleAt& sample, int x, int y)> expected;
};

// Samples that differ in every pixel, row and channel.
double Eight(int x, int y, int s) { return (x * 37 + y * 11 + s * 71) % 256; }
// The remainder is taken in integers before the conversion to double, so the sample is a whole
// number: x = 16 gives 65584 % 65536 = 48. The steps change both bytes of a sample, so swapped
// bytes would show.
double Sixteen(int x, int y, int s) { return (x * 4099 + y * 257 + s * 7919) % 65536; }
// Steps other than those of Eight, so an alpha sample taken for a colour shows as a wrong pixel.
// Alpha runs through the range, 0 included, as at x = 0, y = 0.
double Alpha8(int x, int y) { return (x * 13 + y * 7) % 256; }
double Alpha16(int x, int y) { return (x * 1301 + y * 777) % 65536; }

// Sets the fields that each case must choose and leaves the rest at TiffLayout's defaults. The
// samples count includes the extra ones, so RGB with alpha is 4 samples and one entry in extra.
TiffLayout Layout(int width, int height, int photometric, int bits, int samples, std::vector<std::uint16_t> extra = {})
{
    TiffLayout layout;
    layout.width = width;
    layout.height = height;
    layout.photometric = photometric;
    layout.bitsPerSample = bits;
    layout.samplesPerPixel = samples;
    layout.extraSamples = std::move(extra);
    return layout;
}

// The layout comes by value, so the change works on a copy and the whole case can be written as
// one expression inside its braces.
template <typename Change> TiffLayout With(TiffLayout layout, Change change)
{
    change(layout);
    return layout;
}

// Takes the first three samples as they are. The alpha is the caller's: the opaque value of the
// depth for a file without alpha, or the file's own alpha sample.
Pixel Rgb(const SampleAt& f, int x, int y, std::uint32_t alpha)
{
    return {std::uint32_t(f(x, y, 0)), std::uint32_t(f(x, y, 1)), std::uint32_t(f(x, y, 2)), alpha};
}

// What ink leaves of white: (1 - C)(1 - K) and so on, to the nearest step.
Pixel FromCmyk(const SampleAt& f, int x, int y, double max, std::uint32_t alpha)
{
    // With max 255, C = 55 and K = 155, this gives 200 * 100 / 255 = 78.4, so 78. The product is
    // taken in double, since at 16 bits it can reach 65535 * 65535, which a signed 32-bit integer
    // can't hold.
    const auto ink = [&](int s) { return std::uint32_t(std::lround((max - f(x, y, s)) * (max - f(x, y, 3)) / max)); };
    return {ink(0), ink(1), ink(2), alpha};
}

// A float sample as 16 bits: 0 to 1 is 0 to 65535, clamped.
std::uint32_t FloatTo16(double v) { return v <= 0 ? 0u : v >= 1 ? 65535u : std::uint32_t(std::lround(v * 65535)); }

// Builds the parameter list for the suite. Some pictures are larger than the 461 by 61 view of
// Decode and test the cut at its edges; others fit whole. All eight orientation cases share one
// name and one expected function, because the tag must not move the stored pixels.
std::vector<VariantCase> VariantCases()
{
    using A = Picture::Alpha;
    // For 8-bit files without alpha, and for the one whose fourth sample is not tagged as alpha:
    // in both the pixel must come out opaque.
    const auto rgb8 = [](const SampleAt& f, int x, int y) { return Rgb(f, x, y, 255); };
    std::vector<VariantCase> cases;
    // Taller than the view, so a flip or a turn would bring other rows into it.
    for (int orientation = ORIENTATION_TOPLEFT; orientation <= ORIENTATION_LEFTBOT; ++orientation)
        cases.push_back(
            {"orientation",
             With(Layout(150, 103, PHOTOMETRIC_RGB, 8, 3), [=](TiffLayout& l) { l.orientation = orientation; }), Eight,
             8, A::Straight, rgb8});
    // Repeats the grey in three channels and passes the alpha on unscaled, so the same function
    // serves 8 and 16 bits, and straight and premultiplied alpha alike.
    const auto greyAlpha = [] {
        return [=](const SampleAt& f, int x, int y) {
            const auto g = std::uint32_t(f(x, y, 0));
            return Pixel{g, g, g, std::uint32_t(f(x, y, 1))};
        };
    };
    cases.push_back(
        {"grey8 + unassociated alpha", Layout(70, 20, PHOTOMETRIC_MINISBLACK, 8, 2, {EXTRASAMPLE_UNASSALPHA}),
         [](int x, int y, int s) { return s == 0 ? Eight(x, y, 0) : Alpha8(x, y); }, 8, A::Straight, greyAlpha()});
    cases.push_back(
        {"grey16 + unassociated alpha", Layout(70, 20, PHOTOMETRIC_MINISBLACK, 16, 2, {EXTRASAMPLE_UNASSALPHA}),
         [](int x, int y, int s) { return s == 0 ? Sixteen(x, y, 0) : Alpha16(x, y); }, 16, A::Straight, greyAlpha()});
    // Associated alpha means colour already multiplied by alpha, so the grey may not exceed it;
    // min sees to that. At x = 1, y = 0 the grey would be 37 but the alpha is 13, so 13 is
    // written, and 13 must come back without being divided by alpha.
    cases.push_back({"grey8 + associated alpha", Layout(70, 20, PHOTOMETRIC_MINISBLACK, 8, 2, {EXTRASAMPLE_ASSOCALPHA}),
                     [](int x, int y, int s) { return s == 0 ? std::min(Eight(x, y, 0), Alpha8(x, y)) : Alpha8(x, y); },
                     8, A::Premultiplied, greyAlpha()});
    cases.push_back({"rgb8 + unassociated alpha", Layout(300, 64, PHOTOMETRIC_RGB, 8, 4, {EXTRASAMPLE_UNASSALPHA}),
                     [](int x, int y, int s) { return s < 3 ? Eight(x, y, s) : Alpha8(x, y); }, 8, A::Straight,
                     [](const SampleAt& f, int x, int y) { return Rgb(f, x, y, std::uint32_t(f(x, y, 3))); }});
    cases.push_back({"rgb16 + unassociated alpha", Layout(80, 30, PHOTOMETRIC_RGB, 16, 4, {EXTRASAMPLE_UNASSALPHA}),
                     [](int x, int y, int s) { return s < 3 ? Sixteen(x, y, s) : Alpha16(x, y); }, 16, A::Straight,
                     [](const SampleAt& f, int x, int y) { return Rgb(f, x, y, std::uint32_t(f(x, y, 3))); }});
    // An extra sample that is not tagged as alpha is not one.
    cases.push_back({"rgb8 + unspecified extra sample",
                     Layout(40, 10, PHOTOMETRIC_RGB, 8, 4, {EXTRASAMPLE_UNSPECIFIED}),
                     [](int x, int y, int s) { return s < 3 ? Eight(x, y, s) : Alpha8(x, y); }, 8, A::Straight, rgb8});
    cases.push_back({"cmyk8", Layout(90, 40, PHOTOMETRIC_SEPARATED, 8, 4), Eight, 8, A::Straight,
                     [](const SampleAt& f, int x, int y) { return FromCmyk(f, x, y, 255, 255); }});
    // Sample 3 is still K, so the alpha is sample 4. It is passed on as stored and has no part in
    // the ink arithmetic.
    cases.push_back(
        {"cmyk8 + unassociated alpha", Layout(90, 40, PHOTOMETRIC_SEPARATED, 8, 5, {EXTRASAMPLE_UNASSALPHA}),
         [](int x, int y, int s) { return s < 4 ? Eight(x, y, s) : Alpha8(x, y); }, 8, A::Straight,
         [](const SampleAt& f, int x, int y) { return FromCmyk(f, x, y, 255, std::uint32_t(f(x, y, 4))); }});
    cases.push_back({"cmyk16", Layout(90, 40, PHOTOMETRIC_SEPARATED, 16, 4), Sixteen, 16, A::Straight,
                     [](const SampleAt& f, int x, int y) { return FromCmyk(f, x, y, 65535, 65535); }});
    cases.push_back({"BigTIFF, little-endian",
                     With(Layout(100, 70, PHOTOMETRIC_RGB, 8, 3), [](TiffLayout& l) { l.bigTiff = true; }), Eight, 8,
                     A::Straight, rgb8});
    // Byte order matters twice here, in the 64-bit offsets of BigTIFF and in the 16-bit samples.
    // Either one read the wrong way round would fail the case.
    cases.push_back({"BigTIFF, big-endian, 16 bits",
                     With(Layout(100, 70, PHOTOMETRIC_RGB, 16, 3),
                          [](TiffLayout& l) {
                              l.bigTiff = true;
                              l.bigEndian = true;
                          }),
                     Sixteen, 16, A::Straight, [](const SampleAt& f, int x, int y) { return Rgb(f, x, y, 65535); }});
    // The bits alone don't tell floats from integers, so the sample format tag has to be set with
    // them.
    const auto floats = [](int bits, int photometric, int samples) {
        return With(Layout(60, 20, photometric, bits, samples),
                    [](TiffLayout& l) { l.sampleFormat = SAMPLEFORMAT_IEEEFP; });
    };
    // From below 0 to above 1, in steps that half precision holds exactly.
    const SampleAt ramp = [](int x, int y, int s) { return ((x + 3 * y + 5 * s) % 41) / 32.0 - 0.125; };
    // The ramp runs from -0.125 to 1.125, so both ends of the clamp are met. At x = 12, y = 0, s =
    // 0 it is 12 / 32 - 0.125 = 0.25, which becomes 16384; at x = 40 it is 1.125, which becomes
    // 65535.
    cases.push_back(
        {"float32 rgb", floats(32, PHOTOMETRIC_RGB, 3), ramp, 16, A::Straight, [](const SampleAt& f, int x, int y) {
             return Pixel{FloatTo16(f(x, y, 0)), FloatTo16(f(x, y, 1)), FloatTo16(f(x, y, 2)), 65535};
         }});
    cases.push_back({"float64 grey", floats(64, PHOTOMETRIC_MINISBLACK, 1), ramp, 16, A::Straight,
                     [](const SampleAt& f, int x, int y) {
                         const std::uint32_t g = FloatTo16(f(x, y, 0));
                         return Pixel{g, g, g, 65535};
                     }});
    // The ramp's steps of 1/32 are exact in half precision too, so the value computed here in
    // double is the very one the file holds, and no rounding allowance is needed.
    cases.push_back({"float16 grey", floats(16, PHOTOMETRIC_MINISBLACK, 1), ramp, 16, A::Straight,
                     [](const SampleAt& f, int x, int y) {
                         const std::uint32_t g = FloatTo16(f(x, y, 0));
                         return Pixel{g, g, g, 65535};
                     }});
    cases.push_back(
        {"uint32 rgb + unassociated alpha", Layout(60, 20, PHOTOMETRIC_RGB, 32, 4, {EXTRASAMPLE_UNASSALPHA}),
         [](int x, int y, int s) {
             // The products and sums wrap as unsigned 32-bit numbers, which spreads the samples
             // over the full range. A double holds any 32-bit integer exactly, so nothing is lost
             // on the way through SampleAt.
             return double(
                 (std::uint32_t(x) * 0x01000193u + std::uint32_t(y) * 0x9E3779B9u + std::uint32_t(s) * 0x7F4A7C15u));
         },
         16, A::Straight,
         [](const SampleAt& f, int x, int y) {
             // The upper 16 bits are kept and the rest dropped, not rounded: 0x01000193 at x = 1,
             // y = 0, s = 0 must read as 0x0100.
             const auto top = [&](int s) { return std::uint32_t(f(x, y, s)) >> 16; };
             return Pixel{top(0), top(1), top(2), top(3)};
         }});
    cases.push_back({"grey12", Layout(60, 20, PHOTOMETRIC_MINISBLACK, 12, 1),
                     [](int x, int y, int) { return (x * 67 + y * 131) % 4096; }, 16, A::Straight,
                     [](const SampleAt& f, int x, int y) {
                         // Scales 0 to 4095 onto 0 to 65535, to the nearest step. Sample 67, at x
                         // = 1, y = 0, gives 1072.2 and so 1072; a plain shift by 4 bits would
                         // leave 4095 at 65520, short of white.
                         const auto g = std::uint32_t(std::lround(f(x, y, 0) * 65535 / 4095));
                         return Pixel{g, g, g, 65535};
                     }});
    // At one bit a sample, 77 columns fill 9 bytes and 5 bits of a tenth. TIFF starts each row on
    // a new byte, so a reader that ran on through the padding would go wrong from the second row.
    cases.push_back({"grey1, white is zero", Layout(77, 9, PHOTOMETRIC_MINISWHITE, 1, 1),
                     [](int x, int y, int) { return (x * 3 + y) % 5 < 2 ? 1 : 0; }, 8, A::Straight,
                     [](const SampleAt& f, int x, int y) {
                         // A set bit is black under this photometric, the reverse of the other
                         // grey cases.
                         const std::uint32_t g = f(x, y, 0) != 0 ? 0 : 255;
                         return Pixel{g, g, g, 255};
                     }});
    cases.push_back({"grey4", Layout(77, 9, PHOTOMETRIC_MINISBLACK, 4, 1),
                     [](int x, int y, int) { return (x + 2 * y) % 16; }, 8, A::Straight,
                     [](const SampleAt& f, int x, int y) {
                         // 17 is 255 / 15, so 0 stays 0 and 15 becomes exactly 255.
                         const auto g = std::uint32_t(f(x, y, 0) * 17);
                         return Pixel{g, g, g, 255};
                     }});
    std::vector<std::uint16_t> widened, deep;
    // Each entry is an 8-bit value times 257, that is, the same byte twice, so the map loses
    // nothing when read at 8 bits. Entry 1 of the first channel is 53 * 257 = 13621.
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 16; ++i)
            widened.push_back(std::uint16_t(((i * 53 + channel * 91) % 256) * 257));
    // These entries are mostly no multiples of 257, the first being 7, so they need all 16 bits.
    // In the third channel the last two sums pass 65535 and wrap in the cast; the expected pixels
    // look up the same table, so they agree.
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < 256; ++i)
            deep.push_back(std::uint16_t(i * 251 + channel * 1009 + 7));
    // A TIFF colour map holds all the reds, then all the greens, then all the blues. For 4 bits n
    // is 16, so index 1 takes entries 1, 17 and 33, and with widened and divisor 257 gives 53,
    // 144, 235. The inner lambda copies the map, which it needs because the case outlives the
    // local vectors.
    const auto palette = [](const std::vector<std::uint16_t>& map, int bits, std::uint32_t divisor) {
        return [=](const SampleAt& f, int x, int y) {
            const auto i = std::size_t(f(x, y, 0));
            const std::size_t n = std::size_t(1) << bits;
            return Pixel{map[i] / divisor, map[n + i] / divisor, map[2 * n + i] / divisor,
                         divisor == 1 ? 65535u : 255u};
        };
    };
    cases.push_back({"palette4",
                     With(Layout(50, 12, PHOTOMETRIC_PALETTE, 4, 1), [=](TiffLayout& l) { l.colourMap = widened; }),
                     [](int x, int y, int) { return (x + y) % 16; }, 8, A::Straight, palette(widened, 4, 257)});
    cases.push_back({"palette8 of 16-bit colours",
                     With(Layout(50, 12, PHOTOMETRIC_PALETTE, 8, 1), [=](TiffLayout& l) { l.colourMap = deep; }),
                     [](int x, int y, int) { return (x * 7 + y * 5) % 256; }, 16, A::Straight, palette(deep, 8, 1)});
    cases.push_back({"rgb8 + alpha in planes",
                     With(Layout(90, 70, PHOTOMETRIC_RGB, 8, 4, {EXTRASAMPLE_UNASSALPHA}),
                          [](TiffLayout& l) {
                              // Each channel lies in strips of its own. With 16 rows to a strip,
                              // the view's 61 rows take four strips from each of the four planes,
                              // the last of them in part.
                              l.separate = true;
                              l.rowsPerStrip = 16;
                          }),
                     [](int x, int y, int s) { return s < 3 ? Eight(x, y, s) : Alpha8(x, y); }, 8, A::Straight,
                     [](const SampleAt& f, int x, int y) { return Rgb(f, x, y, std::uint32_t(f(x, y, 3))); }});
    // Tiles that cross the view's right and bottom edges.
    cases.push_back({"rgb8 in deflated tiles",
                     With(Layout(500, 70, PHOTOMETRIC_RGB, 8, 3),
                          [](TiffLayout& l) {
                              // The last column of the view, 460, falls in the tenth tile (432 to
                              // 479) and its last row, 60, in the second row of tiles (32 to 63).
                              // Both are copied only in part, and the tile from column 480 is not
                              // needed at all.
                              l.tileWidth = 48;
                              l.tileHeight = 32;
                              l.compression = COMPRESSION_ADOBE_DEFLATE;
                          }),
                     Eight, 8, A::Straight, rgb8});
    cases.push_back({"rgb16 + alpha in tiles of planes, big-endian",
                     With(Layout(100, 70, PHOTOMETRIC_RGB, 16, 4, {EXTRASAMPLE_UNASSALPHA}),
                          [](TiffLayout& l) {
                              // The picture's 100 columns end four columns into the fourth tile,
                              // which is still stored 32 wide. The padding must not reach the
                              // pixels, in any of the four planes.
                              l.tileWidth = 32;
                              l.tileHeight = 16;
                              l.separate = true;
                              l.bigEndian = true;
                          }),
                     [](int x, int y, int s) { return s < 3 ? Sixteen(x, y, s) : Alpha16(x, y); }, 16, A::Straight,
                     [](const SampleAt& f, int x, int y) { return Rgb(f, x, y, std::uint32_t(f(x, y, 3))); }});
    cases.push_back({"grey2 in uncompressed tiles, low bit first",
                     With(Layout(70, 70, PHOTOMETRIC_MINISBLACK, 2, 1),
                          [](TiffLayout& l) {
                              l.tileWidth = 16;
                              l.tileHeight = 16;
                              l.fillOrder = FILLORDER_LSB2MSB;
                          }),
                     [](int x, int y, int) { return (x + y / 3) % 4; }, 8, A::Straight,
                     [](const SampleAt& f, int x, int y) {
                         // 85 is 255 / 3, so the four levels are 0, 85, 170 and 255.
                         const auto g = std::uint32_t(f(x, y, 0) * 85);
                         return Pixel{g, g, g, 255};
                     }});
    cases.push_back({"rgb8 in deflated strips of 7 rows",
                     With(Layout(480, 80, PHOTOMETRIC_RGB, 8, 3),
                          [](TiffLayout& l) {
                              // The view ends inside the ninth strip, which holds rows 56 to 62,
                              // so that strip is inflated for five rows only. The picture is also
                              // wider than the view, so the rows are cut as well.
                              l.rowsPerStrip = 7;
                              l.compression = COMPRESSION_ADOBE_DEFLATE;
                          }),
                     Eight, 8, A::Straight, rgb8});
    // Signed samples as their bits, as TIFFRGBAImage gives them, in stored order too.
    cases.push_back({"signed grey8, bottom-right",
                     With(Layout(60, 70, PHOTOMETRIC_MINISBLACK, 8, 1),
                          [](TiffLayout& l) {
                              // The samples stay below 128, where a signed and an unsigned byte
                              // have the same bits, so the expected grey is the sample itself.
                              l.sampleFormat = SAMPLEFORMAT_INT;
                              l.orientation = ORIENTATION_BOTRIGHT;
                          }),
                     [](int x, int y, int) { return (x * 3 + y * 5) % 128; }, 8, A::Straight,
                     [](const SampleAt& f, int x, int y) {
                         const auto g = std::uint32_t(f(x, y, 0));
                         return Pixel{g, g, g, 255};
                     }});
    return cases;
}

class TiffVariantTest : public testing::TestWithParam<VariantCase> { };

// GoogleTest finds this by argument lookup and prints the name for a failing case, where it would
// otherwise dump the bytes of the struct.
void PrintTo(const VariantCase& c, std::ostream* out) { *out << c.name; }

// GoogleTest wants parameter names unique and free of spaces and signs. The index makes them
// unique, as the eight orientation cases need, and each other character becomes an underscore:
// "grey8 + unassociated alpha" at index 8 is "grey8___unassociated_alpha_8". The cast keeps
// isalnum defined where char is signed.
std::string CaseName(const testing::TestParamInfo<VariantCase>& info)
{
    std::string name = info.param.name + std::string("_") + std::to_string(info.index);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// The view of 461 by 61 is a multiple of none of the tile and strip sizes used above, so its edges
// cut through them. The name "in" is what error messages begin with.
Picture Decode(const QByteArray& bytes, const OutsideReaders& readers, const Limits& limits = kDefaultLimits)
{
    return DecodePicture(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), "in",
                         {461, 61}, readers, limits);
}

}  // namespace

// The stored top-left pixels, at their own precision, with the alpha the
// file says it holds, through the linked reader and through the module.
TEST_P(TiffVariantTest, ReadsTheStoredPixels)
{
    const VariantCase& c = GetParam();
    const QByteArray bytes = EncodeTiff(c.layout, c.sample);
    ASSERT_FALSE(bytes.isEmpty());
    for (const OutsideReaders& readers : {LinkedReaders(), ReaderModules()}) {
        const Picture picture = Decode(bytes, readers);
        // The orientation pictures, 150 by 103, must come out 150 by 61; one that had been turned
        // would be 103 wide. These checks stop the test on failure, so the pixel loops below don't
        // report a wrong size or depth once more as thousands of wrong pixels.
        ASSERT_EQ(picture.Width(), std::min(c.layout.width, 461)) << c.name;
        ASSERT_EQ(picture.Height(), std::min(c.layout.height, 61)) << c.name;
        ASSERT_EQ(picture.Bits(), c.bits) << c.name;
        ASSERT_EQ(picture.AlphaKind(), c.alpha) << c.name;
        int wrong = 0;
        for (int y = 0; y < picture.Height(); ++y)
            for (int x = 0; x < picture.Width(); ++x) {
                const Pixel want = c.expected(c.sample, x, y);
                // A row has four 16-bit values to a pixel, whether the picture is 8 or 16 bits
                // deep.
                const std::uint16_t* got = picture.Row(y) + 4 * x;
                const bool same = got[0] == want[0] && got[1] == want[1] && got[2] == want[2] && got[3] == want[3];
                // The count goes up for each wrong pixel, but only the first three are printed.
                // The order of the condition matters: wrong++ is reached only when the pixel
                // differs.
                if (!same && wrong++ < 3)
                    ADD_FAILURE() << c.name << " at " << x << "," << y << ": " << got[0] << " " << got[1] << " "
                                  << got[2] << " " << got[3] << " instead of " << want[0] << " " << want[1] << " "
                                  << want[2] << " " << want[3];
            }
        EXPECT_EQ(wrong, 0) << c.name << ": pixels wrong";
    }
}

INSTANTIATE_TEST_SUITE_P(TiffVariants, TiffVariantTest, testing::ValuesIn(VariantCases()), CaseName);

// A sample format that is not read says so by name, never "damaged".
TEST(TiffVariants, TwentyFourBitFloatsAreRefusedByName)
{
    // The samples can all be 0, since the refusal turns on the depth and the format tag.
    const QByteArray bytes = EncodeTiff(
        With(Layout(8, 8, PHOTOMETRIC_MINISBLACK, 24, 1), [](TiffLayout& l) { l.sampleFormat = SAMPLEFORMAT_IEEEFP; }),
        [](int, int, int) { return 0.0; });
    for (const OutsideReaders& readers : {LinkedReaders(), ReaderModules()}) {
        try {
            Decode(bytes, readers);
            // Reached only if Decode returns, which here is the failure. An exception of another
            // type is not caught and fails the test as well.
            ADD_FAILURE() << "read";
        } catch (const LoadError& error) {
            EXPECT_STREQ(error.what(), "in: cannot load: TIFF with 24-bit float samples is not read");
            EXPECT_EQ(int(error.Kind()), int(ErrorKind::Unsupported));
        }
    }
}

// What libtiff's own tools write: a tag changed in place, BigTIFF, tiles,
// planes; every one gives the stored pixels.
TEST(TiffVariants, WhatTiffToolsWrite)
{
    QTemporaryDir dir;
    const QString plain = dir.filePath("plain.tif");
    {
        // The inner block closes the file, and so flushes it, before another process reads it.
        QFile file(plain);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(EncodeTiff(Layout(150, 103, PHOTOMETRIC_RGB, 8, 3), Eight));
    }
    // waitForFinished is false both when the tool can't be started and when it takes longer than
    // 30 seconds. These are EXPECTs, so the loop goes on after a failure and then stops at the
    // ASSERT that opens the output.
    const auto run = [&](const QString& tool, const QStringList& arguments) {
        QProcess process;
        process.start(tool, arguments);
        EXPECT_TRUE(process.waitForFinished(30000)) << tool.toStdString() << ": not run (Debian's libtiff-tools)";
        EXPECT_EQ(process.exitCode(), 0) << tool.toStdString() << ": " << process.readAllStandardError().toStdString();
    };
    // For sh, the arguments after the script become $0 and $1, here the plain file and the copy to
    // be changed. Copying first matters: tiffset edits in place, and the later cases read the
    // plain file again.
    const struct {
        const char* name;
        QString tool;
        QStringList arguments;  // the last is the file made
    } cases[] = {
        {"tiffset Orientation 3",
         "sh",
         {"-c", "cp \"$0\" \"$1\" && tiffset -s 274 3 \"$1\"", plain, dir.filePath("o3.tif")}},
        {"tiffset Orientation 8",
         "sh",
         {"-c", "cp \"$0\" \"$1\" && tiffset -s 274 8 \"$1\"", plain, dir.filePath("o8.tif")}},
        {"tiffcp -8", "tiffcp", {"-8", plain, dir.filePath("big.tif")}},
        {"tiffcp tiles", "tiffcp", {"-c", "zip", "-t", "-w", "32", "-l", "32", plain, dir.filePath("tiles.tif")}},
        {"tiffcp planes", "tiffcp", {"-c", "lzw", "-p", "separate", "-r", "10", plain, dir.filePath("planes.tif")}},
    };
    for (const auto& c : cases) {
        run(c.tool, c.arguments);
        QFile file(c.arguments.last());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << c.name;
        const Picture picture = Decode(file.readAll(), ReaderModules());
        ASSERT_EQ(picture.Height(), 61) << c.name;
        int wrong = 0;
        // Compares the three colour channels and counts wrong samples, not pixels. The wanted
        // value is Eight at the stored position in all five cases, the two with a changed
        // orientation included.
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 150; ++x)
                for (int s = 0; s < 3; ++s)
                    wrong += picture.Row(y)[4 * x + s] != Eight(x, y, s);
        EXPECT_EQ(wrong, 0) << c.name;
    }
}
