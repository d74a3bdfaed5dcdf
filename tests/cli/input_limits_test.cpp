#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <algorithm>

#include "command_runner.h"
#include "hostile_files.h"
#include "interlaced_rows.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

void ExpectRefused(const Outcome& run, const std::string& path, const std::string& reason, const std::string& what)
{
    EXPECT_EQ(run.status, 1) << what;
    EXPECT_EQ(run.out, "") << what;
    EXPECT_EQ(run.err.rfind("vfdconv: " + path + ": cannot load: " + reason, 0), 0u) << what << ": " << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << what << ": " << run.err;
}

constexpr qint64 kMegabyte = 1 << 20;

}  // namespace

// A WebP cut anywhere is refused, never converted from what is there.
TEST(InputLimits, WebpCutShortIsRefused)
{
    TestFiles files;
    for (const bool lossless : {false, true}) {
        const QByteArray webp = EncodeWebp(Noise(64, 32), lossless);
        ASSERT_GT(webp.size(), 200) << lossless;
        const std::string whole = files.Write(webp, "whole.webp").toStdString();
        ASSERT_EQ(Command({"--preview", whole}).status, 0) << lossless;
        for (const qsizetype keep :
             {qsizetype(20), qsizetype(40), webp.size() / 2, webp.size() - 10, webp.size() - 1}) {
            const std::string cut = files.Write(webp.left(keep), "cut.webp").toStdString();
            ExpectRefused(Command({"--preview", cut}), cut, "the WebP data is damaged",
                          (lossless ? "lossless, " : "lossy, ") + std::to_string(keep) + " bytes");
        }
    }
}

// A file of 512 MB is read as far as its picture needs; one byte more is
// refused before anything is read, from a name or on standard input. The
// files are sparse: a small PNG and then a hole.
TEST(InputLimits, FilesOfMoreThan512MegabytesAreRefused)
{
    TestFiles files;
    const QByteArray png = EncodeWithQt(SolidPicture(140, 16, QColor(0, 0, 255)), "png");
    const QString atLimit = files.Write(png, "limit.png");
    const QString overLimit = files.Write(png, "over.png");
    ASSERT_TRUE(QFile::resize(atLimit, 512 * kMegabyte));
    ASSERT_TRUE(QFile::resize(overLimit, 512 * kMegabyte + 1));

    const Outcome accepted = Command({"--preview", atLimit.toStdString()});
    EXPECT_EQ(accepted.status, 0) << accepted.err;
    EXPECT_EQ(accepted.out, [] {
        std::string rows;
        for (int r = 0; r < 16; ++r)
            rows += std::string(140, '#') + "\n";
        return rows;
    }());
    const std::string reason = "the file is 512 MB, more than the 512 MB this program reads\n";
    const Outcome refused = Command({"--preview", overLimit.toStdString()});
    ExpectRefused(refused, overLimit.toStdString(), reason, "from its name");
    EXPECT_EQ(refused.err, "vfdconv: " + overLimit.toStdString() + ": cannot load: " + reason);

    QProcess program;
    program.setStandardInputFile(overLimit);
    program.start(VFDCONV_PROGRAM, {"--preview", "-"});
    ASSERT_TRUE(program.waitForFinished(60000));
    EXPECT_EQ(program.exitCode(), 1);
    EXPECT_EQ(program.readAllStandardOutput().toStdString(), "");
    EXPECT_EQ(program.readAllStandardError().toStdString(), "vfdconv: standard input: cannot load: " + reason);
}

// A header that claims the whole decode budget is decoded (and then found
// cut short); one row more is refused for its size before anything is
// decoded. Qt holds a PPM at 4 bytes a pixel, so 16384 x 8192 is 512 MB. An
// interlaced PNG is inflated as RGBA with a filter byte a row, up to the
// rows of its passes that reach the view's 61 rows, within an eighth of that.
TEST(InputLimits, HeadersThatClaimMoreThanTheDecodeBudget)
{
    // The tallest interlaced picture 255 pixels wide whose rows fit in 64 MB.
    std::uint64_t inflated = 0;
    int tallest = 0;
    while (inflated + InterlacedRowBytes(255, tallest, 4, 61) <= std::uint64_t(64) << 20)
        inflated += InterlacedRowBytes(255, tallest++, 4, 61);
    const std::string over = std::to_string(tallest + 1);
    const struct {
        std::string name;
        QByteArray bytes;
        std::string reason;
    } cases[] = {
        {"PPM at the budget", "P6\n16384 8192\n255\n", "the PPM data is cut short (16384 x 8192 pixels need"},
        {"PPM one row over", "P6\n16384 8193\n255\n",
         "the picture is 16384 x 8193 pixels, which need 512.1 MiB to decode; the bound is 512 MiB"},
        {"interlaced PNG at an eighth of the budget, " + std::to_string(tallest) + " rows",
         PngClaiming(255, quint32(tallest), true), "the PNG data is damaged or cut short"},
        {"interlaced PNG one row over", PngClaiming(255, quint32(tallest + 1), true),
         "the interlaced picture is 255 x " + over + " pixels, which need 64.1 MiB to decode; the bound is 64 MiB"},
    };
    TestFiles files;
    for (const auto& c : cases) {
        const std::string path = files.Write(c.bytes, "claims").toStdString();
        ExpectRefused(Command({path}), path, c.reason, c.name);
    }
}

// A progressive JPEG that must be held whole, placed or with a frame that
// cannot be cut to the rows in view, holds every block's 64 coefficients of
// 2 bytes, each component's blocks rounded up to whole MCUs; a header that
// claims more than the 96 MiB bound of them is refused naming both before
// anything is decoded. One that is cut, or a baseline one, decodes its rows
// as they come and is found cut short instead.
TEST(InputLimits, AJpegThatClaims22500x33300PixelsIsRefusedNamingTheNeedAndTheBound)
{
    constexpr int kWidth = 22500, kHeight = 33300;
    const auto coefficientBytes = [](const std::vector<JpegSampling>& components) {
        int widest = 1, tallest = 1;
        for (const JpegSampling& c : components) {
            widest = std::max(widest, c.horizontal);
            tallest = std::max(tallest, c.vertical);
        }
        const auto blocks = [](std::uint64_t pixels, int factor, int largest) {
            const std::uint64_t own = (pixels * std::uint64_t(factor) + std::uint64_t(largest) - 1) / largest;
            return ((own + 7) / 8 + std::uint64_t(factor) - 1) / factor * factor;
        };
        std::uint64_t bytes = 0;
        for (const JpegSampling& c : components)
            bytes += blocks(kWidth, c.horizontal, widest) * blocks(kHeight, c.vertical, tallest) * 64 * 2;
        return bytes;
    };
    const std::vector<JpegSampling> grey{{}}, full{{}, {}, {}}, half{{2, 2}, {}, {}};
    const struct {
        const char* name;
        std::vector<JpegSampling> components;
        bool progressive;
        bool blankComment;
        std::vector<std::string> options;
        std::uint64_t coefficients;  // 0: not refused for its size
        std::string need;  // or the reason it is refused for
    } cases[] = {
        {"grey, placed", grey, true, false, {"--fit"}, 1498946432, "1.4 GiB"},  // 1.396 GiB
        {"colour, placed", full, true, false, {"--fit"}, 4496839296, "4.2 GiB"},  // 4.188 GiB
        {"half-resolution colour, placed", half, true, false, {"--center"}, 2249759232, "2.1 GiB"},  // 2.095 GiB
        {"colour, a frame that cannot be cut", full, true, true, {}, 4496839296, "4.2 GiB"},
        {"colour, cut to the rows in view", full, true, false, {}, 0, "the JPEG data is damaged or cut short"},
        {"baseline colour, placed", full, false, false, {"--fit"}, 0, "the JPEG data is damaged or cut short"},
    };
    TestFiles files;
    for (const auto& c : cases) {
        std::string reason = c.need;
        if (c.coefficients != 0) {
            EXPECT_EQ(coefficientBytes(c.components), c.coefficients) << c.name;
            reason = "the JPEG is 22500 x 33300 pixels in several scans, which need " + c.need
                + " to decode; the bound is 96 MiB\n";
        }
        const QByteArray jpeg = JpegHeaderClaiming(kWidth, kHeight, c.components, c.progressive, c.blankComment);
        const std::string path = files.Write(jpeg, "big.jpg").toStdString();
        std::vector<std::string> args = c.options;
        args.push_back(path);
        ExpectRefused(Command(args), path, reason, c.name);
    }
}
