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
#include <set>

#include "input/formats.h"
#include "test_pictures.h"
#include "view/conversion.h"

// The picture files of other projects' test suites (Debian's
// gdk-pixbuf-tests, and the image test files of Go's sources and of
// golang.org/x/image), each converted as the command line converts it and
// its top-left 140 x 16 dots compared with those of the pixels a suite
// ships as the expected ones, or, where it ships none, of PIL's decode. Each
// file where this program knowingly differs is listed with its reason; any
// other difference fails.

namespace {

// A suite: the name its files are known by here, and the folder they sit in.
struct Suite {
    const char* name;
    const char* root;
};

const Suite kSuites[]{
    {"gdk-pixbuf", VFDCONV_PIXBUF_TESTS},
    {"go", VFDCONV_GO_IMAGE_TESTS},
    {"go-x-image", VFDCONV_GO_X_IMAGE_TESTS},
};

// The files where the program and the reference differ, knowingly: a
// pattern of their paths in the suite, and why.
struct KnownDifference {
    const char* paths;
    const char* reason;
};

const std::vector<KnownDifference>& KnownDifferences()
{
    static const std::vector<KnownDifference> known{
        {"gdk-pixbuf/(.*/)?(large\\.(jpg|png)|issue205\\.jpg)",
         "PIL refuses a picture of this many pixels as a decompression bomb, so there is no second decoder; the "
         "program reads only its top rows"},
        {"gdk-pixbuf/(.*/)?premature-end\\.jpg",
         "cut short only in its bottom rows, far below the view: the rows the program reads are whole, so it "
         "converts, where the suite expects the file to fail"},
        {"gdk-pixbuf/test-images/fail/bug776694\\.bmp",
         "a valid RLE4 BMP of 131168 x 4096 whose runs end, by an end-of-picture marker, 138 rows up, before "
         "the view: BMP leaves the pixels after it at index 0; gdk-pixbuf refuses the size of its own row buffer"},
        {"gdk-pixbuf/test-images/reftests/bug696331\\.png",
         "a PNG cut short whose rows gdk-pixbuf shows as far as they go"},
        {"gdk-pixbuf/test-images/reftests/(colormap-too-small|rle-too-many-pixels(-2)?)\\.tga",
         "a damaged TGA (a colour past its map; a run past the last pixel) that gdk-pixbuf shows as far as it goes: "
         "the TGA reader refuses it as damaged"},
        {"go/png/testdata/invalid-palette\\.png",
         "a pixel index past its palette of 255: libpng, as Go's own test expects, shows opaque black, PIL white"},
        {"go/png/testdata/invalid-zlib\\.png",
         "a wrong zlib checksum, at the end of the pixel data: PIL and Go refuse it; the program reads only the rows "
         "the view shows and never reaches it"},
        {"gdk-pixbuf/test-images/reftests/bug785447\\.ico", "ICO takes directory entry 0; gdk-pixbuf the largest"},
        {"gdk-pixbuf/test-images/gif-test-suite/"
         "(high-color|images-combine|images-overlap|dispose-restore-previous)\\.gif",
         "the first image block alone, where the suite composes the blocks shown together"},
        {"gdk-pixbuf/test-images/gif-test-suite/(image-zero-(width|height|size)|no-data)\\.gif",
         "an image block with no pixels, which giflib refuses and the suite shows as transparent"},
        {"gdk-pixbuf/test-images/gif-test-suite/(invalid-colors|plain-text)\\.gif",
         "the suite lists no frame (a colour past the table; an image after plain text); giflib reads the image"},
    };
    return known;
}

// Qt's expressions rather than std::regex, whose inlined code GCC warns of
// under the sanitizers.
bool FullMatch(const char* pattern, const std::string& key)
{
    const QRegularExpression expression(QRegularExpression::anchoredPattern(QString::fromUtf8(pattern)));
    return expression.match(QString::fromStdString(key)).hasMatch();
}

const KnownDifference* KnownEntry(const std::string& key)
{
    for (const KnownDifference& entry : KnownDifferences())
        if (FullMatch(entry.paths, key))
            return &entry;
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

// What PIL decodes of each file, by its path.
std::map<std::string, Reference> PilDecodes(const QStringList& files)
{
    QProcess pil;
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

// A corpus file: its full path, and its name here (the suite's name, then
// its path in the suite).
struct CorpusFile {
    QString path;
    std::string key;
};

PictureFormat SniffFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return PictureFormat::Unknown;
    const QByteArray head = file.read(64 * 1024);
    return SniffPictureFormat(reinterpret_cast<const std::uint8_t*>(head.constData()), std::size_t(head.size()));
}

// Every file of the suites whose content this program takes for a format it reads.
std::vector<CorpusFile> CorpusFiles()
{
    std::vector<CorpusFile> files;
    for (const Suite& suite : kSuites) {
        QStringList names;
        QDirIterator walk(suite.root, QDir::Files, QDirIterator::Subdirectories);
        while (walk.hasNext()) {
            const QString path = walk.next();
            const QString suffix = QFileInfo(path).suffix().toLower();
            // Raw pixels and descriptions; TGA has no signature to tell them apart.
            if (suffix == "rgba" || suffix == "conf" || suffix == "pixdata" || suffix.isEmpty())
                continue;
            if (SniffFile(path) != PictureFormat::Unknown)
                names << QDir(suite.root).relativeFilePath(path);
        }
        names.sort();
        for (const QString& name : names)
            files.push_back({QDir(suite.root).filePath(name), std::string(suite.name) + "/" + name.toStdString()});
    }
    return files;
}

// Files that their suite has as damaged by design: each must be refused.
bool MustFail(const std::string& key)
{
    return FullMatch("gdk-pixbuf/test-images/fail/.*|go/png/testdata/pngsuite/x[^/]*", key);
}

// golang.org/x/image ships the pixels of its lossless files as a PNG of the
// same name (lossy ones only as YCbCr, which another decoder need not match).
std::optional<QString> GoExpectedPixels(const std::string& key, const QString& path)
{
    if (key.rfind("go-x-image/", 0) != 0)
        return std::nullopt;
    static const QRegularExpression lossless("\\.(lossless\\.webp|bmp|tiff)$");
    const QString expected = QString(path).replace(lossless, ".png");
    if (expected == path || !QFileInfo::exists(expected))
        return std::nullopt;
    return expected;
}

bool RandomlyModified(const std::string& key) { return key.rfind("gdk-pixbuf/test-images/randomly-modified/", 0) == 0; }

}  // namespace

TEST(Corpus, OtherProjectsTestFilesGiveTheirExpectedDots)
{
    for (const Suite& suite : kSuites)
        ASSERT_TRUE(QFileInfo(suite.root).isDir())
            << "the " << suite.name << " suite is missing: `make deps` installs its Debian package";
    ASSERT_TRUE(QFileInfo(QString(VFDCONV_PIXBUF_TESTS) + "/test-images").isDir());
    const std::vector<CorpusFile> files = CorpusFiles();
    std::map<std::string, int> perSuite;
    for (const CorpusFile& file : files)
        ++perSuite[file.key.substr(0, file.key.find('/'))];
    EXPECT_GT(perSuite["gdk-pixbuf"], 200) << "gdk-pixbuf's suite has fewer files than it ships";
    EXPECT_GT(perSuite["go"], 80) << "Go's image test files are fewer than it ships";
    EXPECT_GT(perSuite["go-x-image"], 60) << "golang.org/x/image's test files are fewer than it ships";
    QStringList paths;
    for (const CorpusFile& file : files)
        paths << file.path;
    const std::map<std::string, Reference> pil = PilDecodes(paths);
    ASSERT_EQ(pil.size(), files.size()) << "PIL (Debian's python3-pil) did not run";

    std::map<std::string, Tally> tallies;
    std::vector<std::string> differences;
    std::set<const KnownDifference*> used;
    for (const CorpusFile& file : files) {
        const std::string& key = file.key;
        const QString& path = file.path;
        const bool mustFail = MustFail(key);
        const bool modified = RandomlyModified(key);
        Reference reference = pil.at(path.toStdString());
        if (QFileInfo::exists(path + ".ref.png"))
            reference = {QImage(path + ".ref.png").convertToFormat(QImage::Format_ARGB32), "its .ref.png"};
        else if (key.rfind("gdk-pixbuf/test-images/gif-test-suite/", 0) == 0 && path.endsWith(".gif"))
            reference = GifSuiteReference(path).value_or(reference);
        else if (const std::optional<QString> shipped = GoExpectedPixels(key, path))
            reference = {QImage(*shipped).convertToFormat(QImage::Format_ARGB32), "its .png"};

        std::optional<DisplayImage> dots;
        std::string refusal;
        try {
            dots = Convert({path.toStdString(), key}, ConversionSettings{}).Image();
        } catch (const std::exception& error) {
            refusal = error.what();
        }
        Tally& tally = tallies[key.substr(0, key.find('/')) + " " + DisplayName(SniffFile(path))];
        ++tally.files;
        tally.refused += !dots;

        std::string fault;
        if (!dots && refusal.find('\n') != std::string::npos) {
            fault = "refused with more than one line";
        } else if (mustFail) {
            if (dots)
                fault = "converted, though its suite has it as damaged";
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
        if (const KnownDifference* known = KnownEntry(key)) {
            std::cout << "known: " << key << ": " << fault << "\n";
            used.insert(known);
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
    // A difference that is gone leaves its entry behind, which would hide its return.
    for (const KnownDifference& entry : KnownDifferences())
        EXPECT_TRUE(used.count(&entry) > 0) << "no file differs any more as listed: " << entry.paths;
}

// A damaged file, or one changed at random, run through the program itself:
// it ends in time, by itself, and a refusal is one line and exit status 1.
TEST(Corpus, DamagedFilesEndWithOneLineOrTheirDots)
{
    int checked = 0;
    for (const CorpusFile& file : CorpusFiles()) {
        if (!MustFail(file.key) && !RandomlyModified(file.key))
            continue;
        ++checked;
        QProcess program;
        program.start(VFDCONV_PROGRAM, {file.path});
        ASSERT_TRUE(program.waitForStarted());
        const bool ended = program.waitForFinished(60000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        const QByteArray errors = program.readAllStandardError();
        EXPECT_TRUE(ended) << file.key << ": still running after a minute";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << file.key << ": crashed";
        if (program.exitCode() == 0 && !MustFail(file.key))
            continue;
        if (MustFail(file.key) && program.exitCode() == 0 && KnownEntry(file.key) != nullptr)
            continue;
        EXPECT_EQ(program.exitCode(), 1) << file.key << ": " << errors.toStdString();
        EXPECT_EQ(errors.count('\n'), 1) << file.key << ": " << errors.toStdString();
    }
    EXPECT_GT(checked, 40) << "gdk-pixbuf's damaged files are fewer than it ships";
}
