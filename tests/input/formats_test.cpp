/*
 * Holds the format table against what depends on it: sniffing, lookup by format, the list of
 * readable formats, and the desktop entry, package dependencies and manual page found in the build
 * directory, which must exist before the tests run. The header cases feed both the parameterized
 * sniffing test and the one that walks the table, so a new table entry fails until a header for it
 * is added. The last tests open reader modules and system libraries by name and check how a
 * missing or unsuitable one is refused.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "input/formats.h"
#include "input/picture_fault.h"
#include "input/reader_modules.h"
#include "input/system_library.h"

namespace {

// Takes the size because these headers hold zero bytes: a string made from the literal alone would
// end at the first one, and the PNG header would lose its "IHDR".
std::string Bytes(const char* data, std::size_t size) { return std::string(data, size); }

// The least of each format's header that its documentation says it starts with.
struct HeaderCase {
    PictureFormat format;
    std::string header;
};

// A TGA has no signature at its start, so the fields themselves must be plausible. Width and
// height are 16-bit little-endian; their high bytes, 13 and 15, stay 0.
std::string TgaHeader()
{
    std::string h(18, '\0');
    h[2] = 2;  // true colour, no map
    h[12] = 4;  // 4 x 2
    h[14] = 2;
    h[16] = 24;
    return h;
}

std::vector<HeaderCase> HeaderCases()
{
    // The four TIFF headers are both byte orders of both versions: '*' is 42, classic TIFF, and
    // '+' is 43, BigTIFF. The 18-byte ICO also reads as a TGA header, with type 1 in byte 2, 4 x 2
    // pixels in bytes 12 and 14 and 24 bits in byte 16, yet must be taken for an ICO.
    return {
        {PictureFormat::Png, Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {PictureFormat::Jpeg, Bytes("\xFF\xD8\xFF\xE0\0\x10JFIF\0", 11)},
        {PictureFormat::Gif, "GIF89a\x04\0\x02\0"},
        {PictureFormat::Gif, "GIF87a\x04\0\x02\0"},
        {PictureFormat::Bmp, "BM" + std::string(24, '\0')},
        {PictureFormat::Tiff, Bytes("II*\0\x08\0\0\0", 8)},
        {PictureFormat::Tiff, Bytes("MM\0*\0\0\0\x08", 8)},
        {PictureFormat::Tiff, Bytes("II+\0\x08\0\0\0", 8)},
        {PictureFormat::Tiff, Bytes("MM\0+\0\x08\0\0", 8)},
        {PictureFormat::WebP, Bytes("RIFF\x1a\0\0\0WEBPVP8L", 16)},
        {PictureFormat::Ico, Bytes("\0\0\1\0\1\0\x10\x10", 8)},
        {PictureFormat::Pbm, "P1\n4 2\n"},
        {PictureFormat::Pbm, "P4 4 2\n"},
        {PictureFormat::Pgm, "P2\n4 2\n255\n"},
        {PictureFormat::Pgm, "P5#c\n4 2 255\n"},
        {PictureFormat::Ppm, "P3\n4 2\n255\n"},
        {PictureFormat::Ppm, "P6\r4 2 255\n"},
        {PictureFormat::Xpm, "/* XPM */\nstatic char* x[] = {"},
        {PictureFormat::Xbm, "#define x_width 4\n"},
        {PictureFormat::Xbm, "  /* made by hand */\n#define x_width 4\n"},
        {PictureFormat::Tga, TgaHeader()},
        // Where two checks could both hold, the more particular one decides.
        {PictureFormat::Xpm, "/* XPM */\n#define x_width 4\n"},
        {PictureFormat::Ico, Bytes("\0\0\1\0\1\0\x10\x10\0\0\0\0\x04\0\x02\0\x18\0", 18)},
        {PictureFormat::Unknown, "BM too short"},
        {PictureFormat::Unknown, "P7\n"},
        {PictureFormat::Unknown, "RIFF\x1a\0\0\0WAVE"},
        {PictureFormat::Unknown, ""},
    };
}

class SniffTest : public testing::TestWithParam<HeaderCase> { };

}  // namespace

TEST_P(SniffTest, KnowsTheFormatFromItsFirstBytes)
{
    const HeaderCase& c = GetParam();
    const auto* data = reinterpret_cast<const std::uint8_t*>(c.header.data());
    EXPECT_EQ(SniffPictureFormat(data, c.header.size()), c.format) << DisplayName(c.format);
}

INSTANTIATE_TEST_SUITE_P(Formats, SniffTest, testing::ValuesIn(HeaderCases()));

TEST(Formats, EveryEntryIsSniffedFromItsHeader)
{
    std::set<PictureFormat> sniffed;
    for (const HeaderCase& c : HeaderCases())
        if (SniffPictureFormat(reinterpret_cast<const std::uint8_t*>(c.header.data()), c.header.size()) == c.format)
            sniffed.insert(c.format);
    for (const FormatEntry& entry : FormatTable()) {
        EXPECT_TRUE(sniffed.count(entry.format)) << entry.name << " has no header that gives it";
        // Compares addresses, so the lookup must return the table's own entry; two entries with
        // the same format would fail here, as only one can be found.
        EXPECT_EQ(FindFormat(entry.format), &entry);
        EXPECT_STREQ(DisplayName(entry.format), entry.name);
        // Each is read either here or by a module, never both or neither.
        EXPECT_NE(entry.read == nullptr, entry.module == nullptr) << entry.name;
    }
}

TEST(Formats, TheListOfReadableFormatsReadsAsBefore)
{
    // Written out in full so that a change of wording or order shows. The manual's test below
    // splits this same string into names.
    EXPECT_STREQ(kReadableFormats, "PNG, JPEG, BMP, GIF, PBM/PGM/PPM, XBM, XPM, ICO, TIFF, WebP or TGA");
}

namespace {

std::string FileText(const std::string& path)
{
    // A file that cannot be opened gives an empty text and no error, so callers have to notice
    // that themselves.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> TableMimeTypes()
{
    std::set<std::string> types;
    for (const FormatEntry& entry : FormatTable())
        entry.mimeTypes.ForEach([&](std::string_view type) { types.emplace(type); });
    return types;
}

}  // namespace

TEST(Formats, TheDesktopEntryOpensTheTablesMimeTypes)
{
    const std::string desktop = FileText(VFDCONV_BUILD_DIR "/app/vfdconv.desktop");
    const std::size_t line = desktop.find("\nMimeType=");
    ASSERT_NE(line, std::string::npos) << desktop;
    // The 10 is the length of "\nMimeType=", and the search for the line's end starts one past its
    // leading newline. For "\nMimeType=image/png;\n" the end is at 20, so 20 - 0 - 10 = 10
    // characters are taken: "image/png;". The final semicolon yields no empty type.
    std::istringstream types(desktop.substr(line + 10, desktop.find('\n', line + 1) - line - 10));
    std::set<std::string> listed;
    for (std::string type; std::getline(types, type, ';');)
        EXPECT_TRUE(listed.insert(type).second) << type << " twice";
    EXPECT_EQ(listed, TableMimeTypes());
    for (const std::string& type : listed)
        EXPECT_EQ(type.rfind("image/", 0), 0u) << type;
    // The other lines are the template's.
    const std::string source = FileText(VFDCONV_SOURCE_DIR "/app/vfdconv.desktop.in");
    EXPECT_EQ(desktop.substr(0, line), source.substr(0, source.find("\nMimeType=")));
}

TEST(Formats, ThePackageNeedsTheLibrariesOpenedByName)
{
    const std::string depends = FileText(VFDCONV_BUILD_DIR "/packaging/format_depends.cmake");
    for (const FormatEntry& entry : FormatTable()) {
        // Package tools work out dependencies from what a binary links. A library opened by name
        // at run time leaves no such trace, so its package has to be written down.
        if (entry.openedByName) {
            EXPECT_NE(depends.find(entry.package), std::string::npos) << entry.name << ": " << depends;
        }
    }
    // The JPEG reader opens libjpeg when a JPEG comes; TGA, the one format
    // Qt read through a plugin, has a reader of its own.
    EXPECT_NE(ReaderPackages(true).find("libjpeg62-turbo"), std::string::npos);
    EXPECT_EQ(ReaderPackages(true).find("qt6-image-formats-plugins"), std::string::npos);
    // XPM, the last format Qt read, has one too: no reader needs a Qt package.
    EXPECT_EQ(ReaderPackages(false).find("qt6"), std::string::npos) << ReaderPackages(false);
    // The linked ones are found by the package tools, and listed in full.
    EXPECT_EQ(depends.find("libpng16-16"), std::string::npos) << depends;
    EXPECT_NE(ReaderPackages(false).find("libpng16-16"), std::string::npos);
}

TEST(Formats, TheManualNamesEveryReadableFormat)
{
    std::string manual = FileText(VFDCONV_BUILD_DIR "/cli/vfdconv.1");
    ASSERT_FALSE(manual.empty());
    // roff breaks lines and escapes hyphens; neither is in a name.
    for (char& c : manual)
        if (c == '\n')
            c = ' ';
    std::string list = kReadableFormats;
    const std::size_t orAt = list.rfind(" or ");
    ASSERT_NE(orAt, std::string::npos);
    // Makes "WebP or TGA" into "WebP, TGA", so that splitting at commas gives each name.
    list.replace(orAt, 4, ", ");
    std::istringstream names(list);
    int count = 0;
    for (std::string name; std::getline(names, name, ',');) {
        name.erase(0, name.find_first_not_of(' '));
        ++count;
        EXPECT_NE(manual.find(name), std::string::npos) << name;
    }
    // PBM/PGM/PPM has no comma in it and counts as one name.
    EXPECT_EQ(count, 11);
}

TEST(Formats, AMissingModuleIsNamed)
{
    try {
        // The fault carries no picture name, unlike a LoadError's message; the format passed in
        // supplies the "TIFF".
        OpenReaderModule("nosuch", PictureFormat::Tiff);
        ADD_FAILURE() << "a module that does not exist was opened";
    } catch (const PictureFault& fault) {
        EXPECT_STREQ(fault.what(), "TIFF needs the module vfdconv-nosuch.so, which is not installed");
        EXPECT_EQ(fault.Kind(), ErrorKind::Unsupported);
    }
}

// The font's module is installed beside the program too, but reads no pictures.
TEST(Formats, AModuleWithoutAReaderIsNamed)
{
    try {
        OpenReaderModule("font", PictureFormat::Tiff);
        ADD_FAILURE() << "the font's module was taken for a reader";
    } catch (const PictureFault& fault) {
        EXPECT_EQ(
            std::string(fault.what()).rfind("TIFF needs the module vfdconv-font.so, which has no reader in it (", 0),
            0u)
            << fault.what();
        EXPECT_EQ(fault.Kind(), ErrorKind::Unsupported);
    }
}

TEST(Formats, AMissingLibraryIsNamed)
{
    try {
        // The constructor itself must throw: the library is loaded when the object is made, not at
        // the first Find.
        const SystemLibrary library("libvfdconv-nosuch.so.0", PictureFormat::Jpeg);
        ADD_FAILURE() << "a library that does not exist was opened";
    } catch (const PictureFault& fault) {
        EXPECT_EQ(std::string(fault.what())
                      .rfind("JPEG needs the library libvfdconv-nosuch.so.0, which could not be "
                             "loaded (libvfdconv-nosuch.so.0: cannot open shared object file",
                             0),
                  0u)
            << fault.what();
        EXPECT_EQ(fault.Kind(), ErrorKind::Unsupported);
    }
    // One that is there but lacks the function asked for is named too.
    const SystemLibrary zlib("libz.so.1", PictureFormat::Png);
    EXPECT_THROW(zlib.Find<int()>("vfdconv_no_such_function"), PictureFault);
    // Shows that the throw above comes from the missing name, not from a Find that fails for this
    // library altogether.
    EXPECT_NE(zlib.Find<const char*()>("zlibVersion"), nullptr);
}

TEST(Formats, TheTablesModulesAreThere)
{
    for (const FormatEntry& entry : FormatTable()) {
        if (entry.module != nullptr) {
            // Really loads each module, so one that is not built or has no reader in it fails
            // here.
            EXPECT_NE(OpenReaderModule(entry.module, entry.format), nullptr) << entry.name;
        }
    }
}
