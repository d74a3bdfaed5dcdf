#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <map>
#include <optional>
#include <regex>

#include "input/formats.h"
#include "test_pictures.h"
#include "view/conversion.h"

// The picture files of another project's test suite (Debian's
// gdk-pixbuf-tests), each converted as the command line converts it and
// its top-left 140 x 16 dots compared with those of the pixels that suite
// ships as the expected ones, or, where it ships none, of PIL's decode. Each
// file where this program knowingly differs is listed with its reason; any
// other difference fails.

namespace {

const char* const kSuite = VFDCONV_PIXBUF_TESTS;

// The files where the program and the reference differ, knowingly: a
// pattern of their paths in the suite, and why.
struct KnownDifference {
    const char* paths;
    const char* reason;
};

const std::vector<KnownDifference>& KnownDifferences()
{
    static const std::vector<KnownDifference> known{
        {"large\\.(jpg|png)|issue205\\.jpg",
         "PIL refuses a picture of this many pixels as a decompression bomb, so there is no second decoder; the "
         "program reads only its top rows"},
        {"premature-end\\.jpg", "a JPEG cut short that libjpeg fills with grey: not yet refused as cut short"},
        {"test-images/fail/bug776694\\.bmp",
         "an RLE4 BMP of 131168 x 4096 whose data ends before the view's rows: gdk-pixbuf refuses it, the BMP "
         "reader leaves those rows unfilled"},
        {"test-images/fail/invalid\\.1\\.ico", "Qt's ICO reader, which reads ICO here, accepts it"},
        {"test-images/fail/invalid\\.2\\.ppm|test-images/randomly-modified/invalid\\.4\\.ppm",
         "a '#' right after the maxval: Qt's PPM reader takes it as a pixel, gdk-pixbuf and PIL otherwise"},
        {"test-images/randomly-modified/valid\\.1\\.xbm", "a damaged XBM that Qt's reader fills in its own way"},
        {"test-images/reftests/bug696331\\.png", "a PNG cut short whose rows gdk-pixbuf shows as far as they go"},
        {"test-images/reftests/bug785447\\.ico", "ICO takes directory entry 0; gdk-pixbuf the largest"},
        {"test-images/gif-test-suite/max-codes\\.gif",
         "giflib refuses a code table that stays full without a clear code"},
        {"test-images/gif-test-suite/(high-color|images-combine|images-overlap|dispose-restore-previous)\\.gif",
         "the first image block alone, where the suite composes the blocks shown together"},
        {"test-images/gif-test-suite/(image-zero-(width|height|size)|no-data)\\.gif",
         "an image block with no pixels, which giflib refuses and the suite shows as transparent"},
        {"test-images/gif-test-suite/(invalid-colors|plain-text)\\.gif",
         "the suite lists no frame (a colour past the table; an image after plain text); giflib reads the image"},
        {"test-images/reftests/(colormap-too-small|rle-too-many-pixels(-2)?)\\.tga|"
         "test-images/reftests/tga/gtk-logo-(16bpp|cmap|gray-16bpp|gray-rle|rle|cmap-rle)-.*\\.tga",
         "Qt's TGA reader, which reads TGA here, refuses RLE, colour-mapped, 16-bit and grey 16-bit TGA"},
        {"test-images/reftests/tga/gtk-logo-(24bpp|32bpp|gray-8bpp)-(bottom|top)-right\\.tga",
         "Qt's TGA reader does not mirror a right-hand origin"},
    };
    return known;
}

const char* KnownReason(const std::string& path)
{
    for (const KnownDifference& entry : KnownDifferences())
        if (std::regex_match(path, std::regex(entry.paths)))
            return entry.reason;
    return nullptr;
}

struct Reference {
    std::optional<QImage> pixels;  // nothing: the reference decoder refuses it
    std::string source;
};

// The straight RGBA a viewer shows, of the top-left part at least.
QImage FromRgba(const QByteArray& rgba, int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(rgba.constData()) + 4 * (y * width + x);
            image.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
        }
    return image;
}

// What PIL decodes of each file, by its path in the suite.
std::map<std::string, Reference> PilDecodes(const QStringList& files)
{
    QProcess pil;
    pil.setWorkingDirectory(kSuite);
    pil.start(VFDCONV_SOURCE_DIR "/tests/input/pil_top_left.py", {});
    if (!pil.waitForStarted())
        return {};
    pil.write((files.join('\n') + '\n').toUtf8());
    pil.closeWriteChannel();
    pil.waitForFinished(120000);
    const QList<QByteArray> lines = pil.readAllStandardOutput().split('\n');
    std::map<std::string, Reference> decodes;
    for (qsizetype i = 0; i < files.size() && i < lines.size(); ++i) {
        const QList<QByteArray> words = lines[i].split(' ');
        Reference reference{std::nullopt, "PIL"};
        if (words.size() == 4 && words[0] == "ok") {
            const int width = std::min(words[1].toInt(), 461), height = std::min(words[2].toInt(), 61);
            const QByteArray rgba = QByteArray::fromHex(words[3]);
            if (rgba.size() == qsizetype(4) * width * height)
                reference.pixels = FromRgba(rgba, width, height);
        }
        decodes[files[i].toStdString()] = reference;
    }
    return decodes;
}

// The first frame's pixels that the GIF suite's description of a file names.
std::optional<Reference> GifSuiteReference(const QString& path)
{
    const QString conf = QString(path).replace(QRegularExpression("\\.gif$"), ".conf");
    if (!QFileInfo::exists(conf))
        return std::nullopt;
    QSettings description(conf, QSettings::IniFormat);
    const int width = description.value("config/width").toInt(), height = description.value("config/height").toInt();
    const QString frame = description.value("config/frames").toStringList().value(0);
    const QString pixels = description.value(frame + "/pixels").toString();
    QFile file(QFileInfo(conf).dir().filePath(pixels));
    if (pixels.isEmpty() || !file.open(QIODevice::ReadOnly))
        return Reference{std::nullopt, "the GIF suite, which expects a failure"};
    const QByteArray rgba = file.readAll();
    if (rgba.size() != qsizetype(4) * width * height)
        return Reference{std::nullopt, "the GIF suite, which gives no pixels"};
    return Reference{FromRgba(rgba, width, height), "the GIF suite"};
}

// The dots of a composed view, by the rule itself: lit where blue is above the threshold.
DisplayImage DotsOf(const QImage& picture)
{
    const ViewImage view = ShownView(picture, kDefaultButtonFace);
    const LitTest lit;
    DisplayImage image{};
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 140; ++column)
            if (lit(view.Pixel(column, row).blue))
                image[std::size_t(row / 8 * 140 + column)] |= std::uint8_t(0x80 >> (row % 8));
    return image;
}

int DotsApart(const DisplayImage& a, const DisplayImage& b)
{
    int count = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        count += __builtin_popcount(unsigned(a[i] ^ b[i]));
    return count;
}

struct Tally {
    int files = 0, exact = 0, refused = 0, known = 0;
};

}  // namespace

TEST(Corpus, OtherProjectsTestFilesGiveTheirExpectedDots)
{
    ASSERT_TRUE(QFileInfo(QString(kSuite) + "/test-images").isDir())
        << "the suite is missing: install Debian's gdk-pixbuf-tests";
    // Every file whose content this program takes for a format it reads.
    QStringList files;
    QDirIterator walk(kSuite, QDir::Files, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QString path = walk.next();
        const QString suffix = QFileInfo(path).suffix().toLower();
        // Raw pixels and descriptions; TGA has no signature to tell them apart.
        if (suffix == "rgba" || suffix == "conf" || suffix == "pixdata" || suffix.isEmpty())
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray head = file.read(64 * 1024);
        if (SniffPictureFormat(reinterpret_cast<const std::uint8_t*>(head.constData()), std::size_t(head.size()))
            != PictureFormat::Unknown)
            files << QDir(kSuite).relativeFilePath(path);
    }
    files.sort();
    ASSERT_GT(files.size(), 200) << "the suite has fewer files than it ships";
    const std::map<std::string, Reference> pil = PilDecodes(files);
    ASSERT_EQ(pil.size(), std::size_t(files.size())) << "PIL (Debian's python3-pil) did not run";

    std::map<std::string, Tally> tallies;
    std::vector<std::string> differences;
    for (const QString& name : files) {
        const std::string key = name.toStdString();
        const QString path = QDir(kSuite).filePath(name);
        const bool mustFail = name.startsWith("test-images/fail/");
        const bool modified = name.startsWith("test-images/randomly-modified/");
        Reference reference = pil.at(key);
        if (QFileInfo::exists(path + ".ref.png"))
            reference = {QImage(path + ".ref.png").convertToFormat(QImage::Format_ARGB32), "its .ref.png"};
        else if (name.startsWith("test-images/gif-test-suite/") && name.endsWith(".gif"))
            reference = GifSuiteReference(path).value_or(reference);

        std::optional<DisplayImage> dots;
        std::string refusal;
        try {
            dots = Convert({path.toStdString(), key}, ConversionSettings{}).Image();
        } catch (const std::exception& error) {
            refusal = error.what();
        }
        QFile head(path);
        head.open(QIODevice::ReadOnly);
        const QByteArray first = head.read(64 * 1024);
        Tally& tally = tallies[DisplayName(
            SniffPictureFormat(reinterpret_cast<const std::uint8_t*>(first.constData()), std::size_t(first.size())))];
        ++tally.files;
        tally.refused += !dots;

        std::string fault;
        if (mustFail) {
            if (dots)
                fault = "converted, though the suite has it as damaged";
        } else if (!dots) {
            if (!modified && reference.pixels)
                fault = "refused (" + refusal + "), though " + reference.source + " decodes it";
        } else if (reference.pixels) {
            const int apart = DotsApart(*dots, DotsOf(*reference.pixels));
            if (apart != 0)
                fault = std::to_string(apart) + " dots differ from " + reference.source;
        } else if (!modified) {
            fault = "converted, though " + reference.source + " refuses it";
        }
        if (fault.empty()) {
            tally.exact += dots.has_value();
            continue;
        }
        if (KnownReason(key) != nullptr) {
            ++tally.known;
            continue;
        }
        differences.push_back(key + ": " + fault);
    }
    for (const auto& [format, tally] : tallies)
        std::cout << format << ": " << tally.files << " files, " << tally.exact << " exact, " << tally.refused
                  << " refused, " << tally.known << " known differences\n";
    std::string list;
    for (const std::string& line : differences)
        list += "\n  " + line;
    EXPECT_TRUE(differences.empty()) << differences.size() << " new differences:" << list;
}
