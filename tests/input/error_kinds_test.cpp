/*
 * Runs a table of loads that must fail and checks that each ends in a LoadError of the expected
 * ErrorKind. A table entry holds a closure that does the load; the one parameterized test calls it
 * and inspects what it throws. The closures enter the loader at different levels, as bytes in
 * memory, a byte source, a path on disk or an animation, and all name the picture "in", which the
 * test looks for at the start of the message.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QImage>
#include <cstring>
#include <functional>
#include <png.h>
#include <string>

#include "case_names.h"
#include "decoded_pictures.h"
#include "input/picture_loader.h"
#include "input/reader_modules.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

QImage Grey(int width, int height) { return SolidPicture(width, height, QColor(120, 120, 120)); }

// Fails every read past its first bytes, as a disk would.
class FailingSource final : public ByteSource {
public:
    explicit FailingSource(QByteArray bytes) : bytes_(std::move(bytes)) { }
    std::uint64_t Size() const override { return std::uint64_t(bytes_.size()); }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override
    {
        // A read that ends at byte 100 succeeds; 16 bytes from offset 90 would end at 106 and give
        // none, not the 10 before the bound. The bound does not come from the array's size, so the
        // array must hold at least 100 bytes.
        if (offset + count > 100) {
            failed_ = true;
            return 0;
        }
        std::memcpy(to, bytes_.constData() + offset, count);
        return count;
    }
    std::string Failure() const override { return failed_ ? "Input/output error" : ""; }

private:
    QByteArray bytes_;
    // Stays set after the first failed read, so Failure() still reports it when a later read
    // succeeds.
    bool failed_ = false;
};

struct KindCase {
    const char* name;
    std::function<void()> load;
    ErrorKind kind;
};

void Decode(const QByteArray& bytes, const Limits& limits = kDefaultLimits)
{
    DecodePicture(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()), "in", {461, 61},
                  ReaderModules(), limits);
}

Limits Budget(std::size_t bytes)
{
    Limits limits;
    limits.decodeBudget = bytes;
    return limits;
}

// A true-colour TGA of 8 bits a pixel, which the format does not define.
QByteArray EightBitTrueColourTga()
{
    QByteArray out(18, '\0');
    out[2] = 2;
    out[12] = 2;
    out[14] = 1;
    out[16] = 8;
    // The pixel data is complete, a byte for each of 2 x 1 pixels, so the input is not also a cut
    // file.
    return out + QByteArray("\0\0", 2);
}

std::vector<KindCase> KindCases()
{
    // The closures copy this array, since they run after this function has returned.
    const QByteArray png = EncodePng(Grey(40, 40), PNG_COLOR_TYPE_RGB, 8, false);
    return {
        {"not a picture", [] { Decode("plain words\n"); }, ErrorKind::Unsupported},
        {"a TGA of a kind not read", [] { Decode(EightBitTrueColourTga()); }, ErrorKind::Unsupported},
        {"frames of a PNG",
         [=] {
             MemorySource source(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size()));
             DecodeAnimation(source, "in", {461, 61});
         },
         ErrorKind::Unsupported},
        {"a cut PNG", [=] { Decode(png.left(png.size() / 2)); }, ErrorKind::Damaged},
        {"an empty input", [] { Decode(QByteArray()); }, ErrorKind::Damaged},
        {"a cut TIFF, through a module", [] { Decode(EncodeWithQt(Grey(200, 200), "tiff").left(300)); },
         ErrorKind::Damaged},
        {"an interlaced PNG over the budget",
         [] { Decode(EncodePng(Grey(100, 100), PNG_COLOR_TYPE_RGB, 8, true), Budget(1000)); }, ErrorKind::TooLarge},
        {"a PPM over the budget, through a module", [] { Decode(EncodeWithQt(Grey(100, 100), "ppm"), Budget(35000)); },
         ErrorKind::TooLarge},
        {"a file over the budget",
         [] {
             TestFiles files;
             const QString path = files.Save(Grey(100, 100), "big.png");
             LoadPicture(QFile::encodeName(path).toStdString(), "in", {461, 61}, ReaderModules(), Budget(10));
         },
         ErrorKind::TooLarge},
        {"a read that fails",
         [] {
             FailingSource source(EncodePng(Grey(100, 100), PNG_COLOR_TYPE_RGB, 8, false));
             // By its byte count a failed read looks like a cut file, but the kind must differ:
             // Unreadable here, Damaged for the cut PNG.
             DecodeSource(source, "in", {461, 61}, ReaderModules());
         },
         ErrorKind::Unreadable},
        {"no such file",
         [] {
             LoadPicture("/nonexistent/picture.png", "in", {461, 61}, ReaderModules());
         },
         ErrorKind::Unreadable},
    };
}

class KindTest : public testing::TestWithParam<KindCase> { };

}  // namespace

// The refusal names the picture and keeps the kind of what went wrong.
TEST_P(KindTest, ARefusalKeepsItsKind)
{
    const KindCase& c = GetParam();
    try {
        c.load();
        ADD_FAILURE() << c.name << " was read";
    } catch (const LoadError& error) {
        // With 0 as the last position to try, rfind matches only at the very start.
        EXPECT_EQ(std::string(error.what()).rfind("in: cannot load: ", 0), 0u) << error.what();
        EXPECT_EQ(int(error.Kind()), int(c.kind)) << c.name << ": " << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(ErrorKinds, KindTest, testing::ValuesIn(KindCases()), CaseName());
