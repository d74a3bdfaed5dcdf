/*
 * Loads fonts by file and by fontconfig pattern, and compares the faces, notes and errors that
 * come back with values drawn or worked out here. A small BDF font is written into a temporary
 * folder, whole, compressed or altered, and named in a FontRequest; LoadFont then returns a face
 * with its notes or throws a VfdError. Other tests use installed copies of Spleen, Terminus and
 * DejaVu Sans, so their numbers hold for those fonts and the fixed paths must exist. Two tests run
 * in a child process, because mapped libraries and fontconfig's state last as long as the process
 * does. Font sizes and refusals are tables that drive parameterised tests.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "base/errors.h"
#include "bdf_font.h"
#include "case_names.h"
#include "font/font_loader.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed after it.
class Folder {
public:
    Folder()
    {
        // mkdtemp replaces the six X characters in place, so it needs a writable string of its
        // own, and it creates the folder under the resulting unique name.
        std::string pattern = (fs::temp_directory_path() / "vfdconv-font-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    // Everything written goes with the object, so a path from Write or Path is good only while its
    // Folder is alive.
    ~Folder() { fs::remove_all(path_); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = (path_ / name).string();
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before the path is handed to a loader. Binary mode keeps compressed data unchanged.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Creates nothing, which lets a test name a file that does not exist. An empty name gives the
    // folder with a trailing slash, and the refusal tests rely on that slash.
    std::string Path(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

std::string Gzip(const std::string& bytes)
{
    // Zeroed allocator fields make zlib use its own default allocators.
    z_stream stream{};
    // Adding 16 to the window bits asks zlib for a gzip header and trailer instead of its own
    // wrapper.
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound is asked for after the stream is set up, because it depends on the settings. With
    // that much room a single call with Z_FINISH completes the stream, and no output loop is
    // needed.
    std::string out(deflateBound(&stream, bytes.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    // The bound is usually larger than the result, so the unused tail is cut off. The count is
    // read before deflateEnd releases the stream.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The glyphs of the test font: one on the baseline, one with a descender,
// one whose bitmap starts left of the pen, one wider than its advance, and
// one beyond ASCII.
const std::vector<BdfGlyph> kProbeGlyphs{
    {'A', 6, 0, 0, {"..#..", ".#.#.", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'g', 6, 0, -2, {".####", "#...#", "#...#", ".####", "....#", "#...#", ".###."}},
    {'j', 4, -1, -2, {"...#", "....", "..##", "...#", "...#", "...#", "...#", "#..#", ".##."}},
    {'W', 5, 0, 0, {"#.....#", "#.....#", "#..#..#", "#..#..#", "#.#.#.#", "##...##", "#.....#"}},
    {0xE9, 6, 0, 0, {"...#.", "..#..", ".###.", "#...#", "#####", "#....", ".###."}},
};

BdfFont Probe() { return BdfFont{.glyphs = kProbeGlyphs}; }

// Terminus holds several bitmap strikes, while DejaVu Sans below is an outline font; the size and
// note tests need one of each kind.
const std::string kTerminus = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
const std::string kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

FontRequest Request(std::string font, std::u32string codes)
{
    FontRequest request;
    request.font = std::move(font);
    // Characters are passed on in the order given, repeats included; sorting them and dropping
    // repeats is left to the loader, and the first test checks it.
    request.codes.assign(codes.begin(), codes.end());
    return request;
}

// What a glyph of the test font must be, from the rows the test drew.
void ExpectGlyph(const Glyph& glyph, const BdfGlyph& drawn)
{
    SCOPED_TRACE(static_cast<unsigned>(drawn.code));
    EXPECT_EQ(glyph.code, drawn.code);
    EXPECT_EQ(glyph.advance, drawn.advance);
    EXPECT_EQ(glyph.left, drawn.left);
    EXPECT_EQ(glyph.top, drawn.Top());
    // The sizes are asserted, not merely expected, because the loop below indexes both the ink and
    // the drawn rows by them.
    ASSERT_EQ(glyph.width, drawn.Width());
    ASSERT_EQ(glyph.rows, drawn.Height());
    ASSERT_EQ(glyph.ink.size(), static_cast<std::size_t>(drawn.Width() * drawn.Height()));
    // Ink holds one element for each dot, row after row without padding, and each must be exactly
    // 0 or 1.
    for (int y = 0; y < drawn.Height(); ++y)
        for (int x = 0; x < drawn.Width(); ++x)
            EXPECT_EQ(glyph.ink[static_cast<std::size_t>(y * drawn.Width() + x)],
                      drawn.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] == '#' ? 1 : 0)
                << "row " << y << ", column " << x;
}

bool Mapped(const std::string& library)
{
    // Linux lists the files mapped into the process here, shared libraries among them, so a part
    // of a library's name is enough to tell whether it is loaded.
    std::ifstream maps("/proc/self/maps");
    const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    return text.find(library) != std::string::npos;
}

}  // namespace

// Every glyph of a BDF font as drawn, whatever order the characters are asked in, once each;
// a gzip-compressed copy, as PCF fonts come, gives the same.
TEST(FontLoader, BdfGlyphsAreTheDotsDrawn)
{
    Folder folder;
    const std::string text = Probe().Text();
    for (const std::string& path : {folder.Write("probe.bdf", text), folder.Write("probe.bdf.gz", Gzip(text))}) {
        SCOPED_TRACE(path);
        // Seven characters with A and g twice, out of order: five glyphs must come back.
        const LoadedFont loaded = LoadFont(Request(path, U"jWgA\u00E9Ag"));
        const FontFace& face = loaded.face;
        EXPECT_EQ(face.name, "Probe");
        // Seven rows above the baseline and two below it, as the j needs: its nine rows start two
        // below the baseline and so reach seven above.
        EXPECT_EQ(face.lineHeight, 9);
        EXPECT_EQ(face.ascent, 7);
        EXPECT_TRUE(face.kerning.empty());
        EXPECT_TRUE(loaded.notes.empty());
        ASSERT_EQ(face.glyphs.size(), kProbeGlyphs.size());
        // Sorted by code: A W g j é.
        const std::vector<std::size_t> order{0, 3, 1, 2, 4};
        for (std::size_t i = 0; i < order.size(); ++i)
            ExpectGlyph(face.glyphs[i], kProbeGlyphs[order[i]]);
    }
}

// FreeType and fontconfig come with the first font, not with the program.
// In a process of its own, which has loaded no font before.
TEST(FontLoader, FreeTypeComesWithTheFirstFont)
{
    // The threadsafe style runs the test program afresh for the child. A plain fork would inherit
    // any library that an earlier test had already mapped.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Folder folder;
    const std::string path = folder.Write("probe.bdf", Probe().Text());
    // The child exits with 0 only if none of the three libraries was mapped before the load and
    // both FreeType and the font module are mapped after it. Fontconfig is not required
    // afterwards, since the font is named by its file.
    EXPECT_EXIT(
        {
            const bool before = Mapped("libfreetype") || Mapped("libfontconfig") || Mapped("vfdconv-font.so");
            LoadFont(Request(path, U"A"));
            std::_Exit(!before && Mapped("libfreetype") && Mapped("vfdconv-font.so") ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Each file of fontconfig's cache folders with its time and size.
std::map<std::string, std::pair<fs::file_time_type, std::uintmax_t>> CacheFiles(const std::vector<std::string>& folders)
{
    // Keyed by path, so two snapshots are equal only when no file was added, removed, resized or
    // rewritten with a new time.
    std::map<std::string, std::pair<fs::file_time_type, std::uintmax_t>> files;
    for (const std::string& folder : folders)
        for (const auto& entry :
             fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied))
            if (entry.is_regular_file())
                files[entry.path().string()] = {entry.last_write_time(), entry.file_size()};
    return files;
}

// A pattern reads fontconfig's caches and writes none, in the system's folder
// (which root may write) or in a user's, here one of its own, empty.
TEST(FontLoader, PatternWritesNoCache)
{
    // A fresh process is needed so that fontconfig starts up after the cache folder has been
    // redirected, not with the state left by an earlier test.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Folder cache;
    const std::string folder = cache.Path("");
    std::vector<std::string> folders{folder};
    // The iterator in CacheFiles throws for a folder that is missing, so the system's cache is
    // watched only where there is one.
    if (fs::is_directory("/var/cache/fontconfig"))
        folders.push_back("/var/cache/fontconfig");
    // The environment is changed inside the child, before its first load, and so never reaches the
    // other tests. The snapshot is taken after that and compared once the pattern has been
    // resolved.
    EXPECT_EXIT(
        {
            ::setenv("XDG_CACHE_HOME", folder.c_str(), 1);
            const auto before = CacheFiles(folders);
            LoadFont(Request("DejaVu Sans", U"A"));
            std::_Exit(CacheFiles(folders) == before ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Of a collection named by its file, the first face is used, and said. The
// collection is DejaVu Sans twice: a TrueType collection's header, then the
// font with its tables' offsets moved past the header.
TEST(FontLoader, FirstFaceOfACollectionIsSaid)
{
    std::ifstream in(kDejaVu, std::ios::binary);
    std::string font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The table count and the table records are read from fixed offsets, so an unreadable or empty
    // file must stop the test here.
    ASSERT_GT(font.size(), 12u);
    // Going through unsigned char keeps bytes of 0x80 and above from being sign-extended, which
    // would fill the upper bits of the assembled offset.
    const auto byte = [&](std::size_t at) { return static_cast<std::uint32_t>(static_cast<unsigned char>(font[at])); };
    // Writes four bytes with the highest first, as TrueType files store numbers: 20 becomes 00 00
    // 00 14.
    const auto put = [](std::string& text, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            text[at + static_cast<std::size_t>(i)] = static_cast<char>(value >> (24 - 8 * i));
    };
    // Tag, version and face count take 12 bytes and each of the two face offsets takes 4, so the
    // font begins at byte 20.
    const std::uint32_t header = 12 + 4 * 2;
    const std::size_t tables = byte(4) << 8 | byte(5);
    for (std::size_t i = 0; i < tables; ++i) {
        // The table records follow the font's 12-byte header, 16 bytes each, with the offset 8
        // bytes into the record; the first one is therefore at byte 20.
        const std::size_t at = 12 + 16 * i + 8;
        // Table offsets count from the start of the file and not from the face, so each must grow
        // by the 20 bytes placed in front. Without this the tables would be looked for too early.
        put(font, at, (byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3)) + header);
    }
    std::string collection = "ttcf" + std::string(header - 4, '\0');
    put(collection, 4, 0x00010000);
    put(collection, 8, 2);
    // Both face entries point to the same font, which makes a collection of two faces without
    // storing the data twice.
    put(collection, 12, header);
    put(collection, 16, header);
    Folder folder;
    const LoadedFont loaded = LoadFont(Request(folder.Write("twice.ttc", collection + font), U"A"));
    EXPECT_EQ(loaded.face.name, "DejaVu Sans");
    ASSERT_EQ(loaded.notes.size(), 1u);
    EXPECT_EQ(loaded.notes[0], "twice.ttc: of its 2 faces, the first is used (DejaVu Sans Book)");
    // The glyph must match the one from the plain file, which shows the moved offsets lead to the
    // same outlines.
    EXPECT_EQ(loaded.face.glyphs.front().ink, LoadFont(Request(kDejaVu, U"A")).face.glyphs.front().ink);
}

// One row of the size table: what is asked for, by font, size and number of text lines, and the
// family and metrics that must come back.
struct SizeCase {
    std::string name;
    std::string font;  // "" the defaults
    // Empty means no --size was given, so the loader chooses from the number of lines.
    std::optional<int> size;
    int lines;
    std::string family;
    int lineHeight;
    int ascent;
};

class FontSize : public testing::TestWithParam<SizeCase> { };

// The size chosen: --size, or the largest whose lines fit 16 rows, else the smallest.
// Line heights and ascents are the fonts' own: Spleen 8x16's 12 + 4, Spleen 5x8's
// 7 + 1, Terminus's strikes, and DejaVu Sans's 1901 / 483 of 2048 units, each rounded
// out to whole pixels at the size: ceil(1901 p / 2048) + ceil(483 p / 2048).
TEST_P(FontSize, IsChosen)
{
    const SizeCase& c = GetParam();
    // One character is enough, since the line height and ascent belong to the face and not to its
    // glyphs.
    FontRequest request = Request(c.font, U"A");
    request.size = c.size;
    request.lines = c.lines;
    const LoadedFont loaded = LoadFont(request);
    EXPECT_EQ(loaded.face.name, c.family);
    EXPECT_EQ(loaded.face.lineHeight, c.lineHeight);
    EXPECT_EQ(loaded.face.ascent, c.ascent);
}

// DejaVu Sans on one line: size 12 takes ceil(11.14) + ceil(2.83) = 12 + 3 = 15 rows, while 13
// would take 13 + 4 = 17, so 12 is chosen. Two lines leave 8 rows each, which size 6 fills with 6
// + 2. Terminus has no strike that small and falls back to its smallest, 12. A given size wins
// even when the lines do not fit, as with size 16 on two lines.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontSize,
    testing::Values(SizeCase{"default one line", "", std::nullopt, 1, "Spleen", 16, 12},
                    SizeCase{"default two lines", "", std::nullopt, 2, "Spleen", 8, 7},
                    SizeCase{"default three lines", "", std::nullopt, 3, "Spleen", 8, 7},
                    SizeCase{"default size 8", "", 8, 1, "Spleen", 8, 7},
                    SizeCase{"default size 16", "", 16, 2, "Spleen", 16, 12},
                    SizeCase{"terminus one line", kTerminus, std::nullopt, 1, "Terminus", 16, 12},
                    SizeCase{"terminus two lines", kTerminus, std::nullopt, 2, "Terminus", 12, 10},
                    SizeCase{"terminus size 14", kTerminus, 14, 1, "Terminus", 14, 12},
                    SizeCase{"terminus size 12", kTerminus, 12, 1, "Terminus", 12, 10},
                    SizeCase{"dejavu one line", kDejaVu, std::nullopt, 1, "DejaVu Sans", 15, 12},
                    SizeCase{"dejavu two lines", kDejaVu, std::nullopt, 2, "DejaVu Sans", 8, 6},
                    SizeCase{"dejavu size 10", kDejaVu, 10, 1, "DejaVu Sans", 13, 10},
                    SizeCase{"dejavu pattern", "DejaVu Sans", std::nullopt, 1, "DejaVu Sans", 15, 12},
                    SizeCase{"pattern case aside", "dejavu sans:bold", 12, 1, "DejaVu Sans", 15, 12}),
    CaseName());

// The same glyphs through FreeType's PCF driver and its CFF outlines: Spleen
// comes as both, drawn on the same 8 x 16 grid, and the outlines' squares
// rendered at 16 pixels per em light the PCF's dots.
TEST(FontLoader, SpleenBitmapsAreItsOutlinesDots)
{
    const std::u32string codes = U"AQgjy|~\u00E9\u00DF\u0141\u2588";
    FontRequest bitmap = Request("", codes);
    FontRequest outline = Request("/usr/share/fonts/opentype/spleen/spleen-8x16.otf", codes);
    // The outline has no strikes to pick from, so the size is set to the one at which its squares
    // fall on whole pixels.
    outline.size = 16;
    const LoadedFont pcf = LoadFont(bitmap);
    const LoadedFont otf = LoadFont(outline);
    EXPECT_EQ(otf.face.lineHeight, pcf.face.lineHeight);
    // All the characters are different, so the number of glyphs equals the number of codes, and
    // both faces list them in the same order.
    ASSERT_EQ(pcf.face.glyphs.size(), codes.size());
    ASSERT_EQ(otf.face.glyphs.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const Glyph& a = pcf.face.glyphs[i];
        const Glyph& b = otf.face.glyphs[i];
        SCOPED_TRACE(static_cast<unsigned>(a.code));
        EXPECT_EQ(a.advance, 8);
        EXPECT_EQ(b.advance, 8);
        // Where each lit dot sits from the pen and the baseline.
        auto dots = [](const Glyph& g) {
            // Positions are compared instead of ink arrays because the two drivers may crop a
            // glyph's box differently. Both lists are filled from the top row down and left to
            // right, so equal sets of dots give equal lists.
            std::vector<std::pair<int, int>> lit;
            for (int y = 0; y < g.rows; ++y)
                for (int x = 0; x < g.width; ++x)
                    if (g.ink[static_cast<std::size_t>(y * g.width + x)])
                        lit.emplace_back(g.left + x, g.top - y);
            return lit;
        };
        // Without this, two blank glyphs would count as a match.
        EXPECT_FALSE(dots(a).empty());
        EXPECT_EQ(dots(a), dots(b));
    }
    // The full block fills the whole line box.
    const Glyph& block = pcf.face.glyphs.back();
    // U+2588 has the highest code asked for, so sorting puts it last. Its box is 8 x 16 and its
    // top is at the ascent, which leaves no gap between neighbouring blocks.
    EXPECT_EQ(block.width * block.rows, 8 * 16);
    EXPECT_EQ(block.top, pcf.face.ascent);
}

// An outline font through fontconfig and by its file: the same face; its stems
// hinted to whole dots; kerning in whole pixels when asked for, among the glyphs asked.
TEST(FontLoader, OutlineFontThroughFontconfigAndByFile)
{
    const std::u32string codes = U"-AVTYl";
    FontRequest byName = Request("DejaVu Sans", codes);
    FontRequest byFile = Request(kDejaVu, codes);
    // Both requests ask for kerning, so the pairs found by name and by file can be compared below.
    byName.kerning = byFile.kerning = true;
    const LoadedFont named = LoadFont(byName);
    const LoadedFont filed = LoadFont(byFile);
    ASSERT_EQ(named.face.glyphs.size(), codes.size());
    ASSERT_EQ(filed.face.glyphs.size(), codes.size());
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(named.face.glyphs[i].ink, filed.face.glyphs[i].ink);
        EXPECT_EQ(named.face.glyphs[i].advance, filed.face.glyphs[i].advance);
    }
    // 'l' is one stem on the baseline, 1556 of 2048 units tall, 9.1 pixels at
    // 12: a column of lit dots, monochrome, with no grey edge kept or dropped.
    const Glyph* l = named.face.Find(U'l');
    // The pointer is dereferenced in the lines that follow, so a missing glyph has to end the
    // test.
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->width, 1);
    EXPECT_GE(l->rows, 9);
    // The top counts rows above the baseline, so a top equal to the height means the stem stands
    // right on it.
    EXPECT_EQ(l->top, l->rows);
    EXPECT_EQ(std::count(l->ink.begin(), l->ink.end(), 1), l->rows);
    // The font's kern table gives -188 units to "-T", -243 to "-Y" and -131 to
    // "AV"; FreeType scales them to 12 pixels, damps them by 12 / 25 below 25
    // pixels per em and rounds them: -0.53, -0.68 and -0.37 pixels.
    EXPECT_EQ(named.face.Kerning(U'-', U'T'), -1);
    // For the first pair, -188 * 12 / 2048 is -1.10 pixels, and 12 / 25 of that is -0.53, which
    // rounds to -1.
    EXPECT_EQ(named.face.Kerning(U'-', U'Y'), -1);
    // This pair rounds to 0 and is therefore not stored, as the loop below checks; looking up an
    // absent pair gives 0.
    EXPECT_EQ(named.face.Kerning(U'A', U'V'), 0);
    // Tuples compare element by element, which gives both the equality and the order by first and
    // then second character used below.
    auto pairs = [](const FontFace& face) {
        std::vector<std::tuple<char32_t, char32_t, int>> all;
        for (const KernPair& pair : face.kerning)
            all.emplace_back(pair.first, pair.second, pair.pixels);
        return all;
    };
    const auto all = pairs(named.face);
    EXPECT_EQ(all, pairs(filed.face));
    // The pairs must be in order of the first character and then the second.
    EXPECT_TRUE(std::is_sorted(all.begin(), all.end()));
    for (const auto& [first, second, pixels] : all) {
        EXPECT_NE(codes.find(first), std::u32string::npos);
        EXPECT_NE(codes.find(second), std::u32string::npos);
        EXPECT_NE(pixels, 0);
    }
    // Without --kerning, none.
    byName.kerning = false;
    EXPECT_TRUE(LoadFont(byName).face.kerning.empty());
}

// A generic family takes whatever fontconfig holds for it; a word near one is no family.
TEST(FontLoader, GenericFamiliesAreTakenAsFontconfigAnswers)
{
    // These names are answered with whatever is installed, so only the presence of a family name
    // can be checked, not which one it is. The last one shows that case and added properties do
    // not matter.
    for (const char* pattern : {"monospace", "sans-serif", "serif", "Serif:bold"}) {
        SCOPED_TRACE(pattern);
        EXPECT_FALSE(LoadFont(Request(pattern, U"A")).face.name.empty());
    }
    for (const char* pattern : {"monospaced", "sans"}) {
        SCOPED_TRACE(pattern);
        try {
            LoadFont(Request(pattern, U"A"));
            // Records the failure without leaving the test, so the remaining pattern is still
            // tried.
            ADD_FAILURE() << "loaded";
        } catch (const VfdError& error) {
            // Only the beginning is compared, because the nearest font named after it depends on
            // what the machine has installed.
            EXPECT_EQ(std::string(error.what())
                          .rfind(std::string("no font of the family \"") + pattern
                                     + "\" is installed; fontconfig's nearest is ",
                                 0),
                      0u)
                << error.what();
            EXPECT_EQ(error.Kind(), ErrorKind::Unreadable);
        }
    }
}

// Several strikes: the one used is said, unless --size chose it.
TEST(FontLoader, StrikeChosenOfSeveralIsSaid)
{
    FontRequest request = Request(kTerminus, U"A");
    // With one line and no size, the 16-row strike is the largest that fits, and the note must
    // list the others so the user knows there was a choice.
    const LoadedFont loaded = LoadFont(request);
    ASSERT_EQ(loaded.notes.size(), 1u);
    EXPECT_EQ(loaded.notes[0],
              "Terminus: of its strikes of 12, 14, 16, 18, 20, 22, 24, 28 and 32 rows, the one of 16 "
              "is used (--size chooses)");
    // The same strike as before, now asked for explicitly, so there is nothing left to tell.
    request.size = 16;
    EXPECT_TRUE(LoadFont(request).notes.empty());
    // The default fonts come in two sizes as well, but choosing between them is not reported.
    EXPECT_TRUE(LoadFont(Request("", U"A")).notes.empty());
}

namespace {

// A font request that must fail, with the exact text and kind of the error.
struct RefusedFont {
    std::string name;
    // A function and not a finished request, because the files can be written only once the test
    // has made its folder.
    std::function<FontRequest(const Folder&)> request;
    std::string message;  // the whole message; PATH stands for the folder
    ErrorKind kind;
};

// Starts from the good test font, so the added glyph is the only thing that can be refused.
BdfFont WithGlyph(BdfGlyph glyph)
{
    BdfFont font = Probe();
    font.glyphs.push_back(std::move(glyph));
    return font;
}

std::vector<std::string> Rows(int count, const std::string& row) { return std::vector<std::string>(count, row); }

}  // namespace

class FontRefusal : public testing::TestWithParam<RefusedFont> { };

// Builds the case's request in a new folder and requires the load to throw. The whole message is
// compared, since it is what the user gets to read; an exception of another type is not caught and
// fails the test.
TEST_P(FontRefusal, SaysWhy)
{
    const RefusedFont& c = GetParam();
    Folder folder;
    const FontRequest request = c.request(folder);
    try {
        LoadFont(request);
        FAIL() << "loaded";
    } catch (const VfdError& error) {
        std::string message = c.message;
        // Ends in a slash, so it replaces the mark together with the slash that follows it.
        const std::string at = folder.Path("");
        for (std::size_t p; (p = message.find("PATH/")) != std::string::npos;)
            message.replace(p, 5, at);
        EXPECT_EQ(error.what(), message);
        EXPECT_EQ(error.Kind(), c.kind);
    }
}

// The limits are lowered in the request itself, so small files can reach them. The case of the
// unknown family spells out fontconfig's nearest font, so it holds only where that is DejaVu Sans.
INSTANTIATE_TEST_SUITE_P(
    Fonts, FontRefusal,
    testing::Values(
        RefusedFont{"not a font", [](const Folder& f) { return Request(f.Write("a.bdf", "hello\n"), U"A"); },
                    "PATH/a.bdf: cannot load: not a font that FreeType reads, or one cut short",
                    ErrorKind::Unsupported},
        RefusedFont{"random bytes",
                    [](const Folder& f) {
                        std::string bytes(4096, '\0');
                        // A fixed formula instead of a random generator, so each run loads the
                        // same bytes.
                        for (std::size_t i = 0; i < bytes.size(); ++i)
                            bytes[i] = static_cast<char>((i * 7919 + 13) % 251);
                        return Request(f.Write("noise.ttf", bytes), U"A");
                    },
                    "PATH/noise.ttf: cannot load: not a font that FreeType reads", ErrorKind::Unsupported},
        RefusedFont{"no file", [](const Folder& f) { return Request(f.Path("none.pcf"), U"A"); },
                    "PATH/none.pcf: cannot load: no such file", ErrorKind::Unreadable},
        RefusedFont{"a folder", [](const Folder& f) { return Request(f.Path(""), U"A"); },
                    "PATH/: cannot load: it is a folder", ErrorKind::Unreadable},
        RefusedFont{"a device", [](const Folder&) { return Request("/dev/zero", U"A"); },
                    "/dev/zero: cannot load: not a font file (a device or FIFO)", ErrorKind::Unsupported},
        RefusedFont{"family not found", [](const Folder&) { return Request("Nosuch Family Sans", U"A"); },
                    "no font of the family \"Nosuch Family Sans\" is installed; fontconfig's nearest is DejaVu Sans "
                    "(/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)",
                    ErrorKind::Unreadable},
        RefusedFont{"pattern without family", [](const Folder&) { return Request(":bold", U"A"); },
                    "the fontconfig pattern \":bold\" names no family", ErrorKind::Usage},
        RefusedFont{"iso 8859-2",
                    [](const Folder& f) {
                        // The glyphs stay as they were and only the declared character set
                        // changes, so the refusal must come from the declaration.
                        BdfFont font = Probe();
                        font.registry = "ISO8859";
                        font.encoding = "2";
                        return Request(f.Write("latin2.bdf", font.Text()), U"A");
                    },
                    "PATH/latin2.bdf: cannot load: its encoding is ISO8859-2, not Unicode (ISO10646-1)",
                    ErrorKind::Unsupported},
        RefusedFont{"missing glyph", [](const Folder&) { return Request("", U"A\u4E2D"); },
                    "the font Spleen has no glyph for '\u4E2D' (U+4E2D)", ErrorKind::Unsupported},
        RefusedFont{"missing control character", [](const Folder&) { return Request("", U"A\u0007"); },
                    "the font Spleen has no glyph for U+0007", ErrorKind::Unsupported},
        RefusedFont{"no family name",
                    [](const Folder& f) {
                        // With no family to name, the message falls back to the file's name. The z
                        // is not in the test font, which brings about a message that names the
                        // font.
                        BdfFont font = Probe();
                        font.family.clear();
                        return Request(f.Write("nameless.bdf", font.Text()), U"Az");
                    },
                    "the font nameless.bdf has no glyph for 'z' (U+007A)", ErrorKind::Unsupported},
        RefusedFont{"too tall glyph",
                    [](const Folder& f) {
                        // Seventeen rows, one more than the display has, starting three below the
                        // baseline.
                        return Request(f.Write("tall.bdf", WithGlyph({'|', 3, 1, -3, Rows(17, "#")}).Text()), U"A|");
                    },
                    "the glyph for '|' (U+007C) of Probe is 17 rows tall, more than the display's 16",
                    ErrorKind::TooLarge},
        RefusedFont{"glyph without its bitmap",
                    [](const Folder& f) {
                        std::string text = Probe().Text();
                        // The search starts at the glyph's own entry, so the bitmap cut out is the
                        // one belonging to A. ENDCHAR is kept, which leaves a complete entry that
                        // lacks only its rows.
                        const std::size_t glyph = text.find("STARTCHAR U0041");
                        const std::size_t rows = text.find("BITMAP\n", glyph);
                        text.erase(rows, text.find("ENDCHAR", rows) - rows);
                        return Request(f.Write("empty.bdf", text), U"A");
                    },
                    "the glyph for 'A' (U+0041) of Probe has no bitmap", ErrorKind::Damaged},
        RefusedFont{"too wide glyph",
                    [](const Folder& f) {
                        // 141 dots, one over the limit. The advance of 150 is larger still, but
                        // the message gives the width of the bitmap.
                        return Request(
                            f.Write("wide.bdf", WithGlyph({'_', 150, 0, 0, Rows(1, std::string(141, '#'))}).Text()),
                            U"_");
                    },
                    "the glyph for '_' (U+005F) of Probe is 141 columns wide, more than the 140 a glyph may be",
                    ErrorKind::TooLarge},
        RefusedFont{"size of no strike",
                    [](const Folder&) {
                        FontRequest r = Request(kTerminus, U"A");
                        // A size between two existing strikes: it is refused, not rounded to 12 or
                        // 14.
                        r.size = 13;
                        return r;
                    },
                    "Terminus has strikes of 12, 14, 16, 18, 20, 22, 24, 28 and 32 rows, not 13 (--size)",
                    ErrorKind::Usage},
        RefusedFont{"size of no default",
                    [](const Folder&) {
                        FontRequest r = Request("", U"A");
                        // The defaults have nothing between 8 and 16 rows, and the message points
                        // to the other option.
                        r.size = 12;
                        return r;
                    },
                    "the default fonts have lines of 8 and 16 rows, not 12 (--font chooses another font)",
                    ErrorKind::Usage},
        RefusedFont{"size zero",
                    [](const Folder&) {
                        FontRequest r = Request(kDejaVu, U"A");
                        r.size = 0;
                        return r;
                    },
                    "--size takes 1 to 64, not 0", ErrorKind::Usage},
        RefusedFont{"too many characters",
                    [](const Folder& f) {
                        FontRequest r = Request(f.Write("probe.bdf", Probe().Text()), U"AgjW");
                        // The font's own glyphs exceed this limit too, yet the message is about
                        // the characters asked for, so the request is checked before the font's
                        // glyph count.
                        r.limits.fontGlyphs = 3;
                        return r;
                    },
                    "4 characters asked of a font, more than the 3 a run may draw", ErrorKind::TooLarge},
        RefusedFont{"too many glyphs",
                    [](const Folder& f) {
                        FontRequest r = Request(f.Write("probe.bdf", Probe().Text()), U"A");
                        // One character is within the limit of 4, so here it is the number of
                        // glyphs in the file that exceeds it.
                        r.limits.fontGlyphs = 4;
                        return r;
                    },
                    "PATH/probe.bdf: cannot load: it has 6 glyphs, more than the 4 a font may have",
                    ErrorKind::TooLarge},
        RefusedFont{"too many kerning pairs",
                    [](const Folder&) {
                        FontRequest r = Request(kDejaVu, U"AVTo");
                        r.kerning = true;
                        // Each of the 4 characters is looked up with all 4, itself included, which
                        // makes 16; the limit is one less.
                        r.limits.kerningPairs = 15;
                        return r;
                    },
                    "kerning 4 characters of DejaVu Sans takes 16 lookups, more than the 15 a run may make",
                    ErrorKind::TooLarge},
        RefusedFont{"too large file",
                    [](const Folder& f) {
                        // Blank lines after a good font push the file just past 3 MB, so its size
                        // is the only thing to object to.
                        FontRequest r = Request(f.Write("big.bdf", Probe().Text() + std::string(3 << 20, '\n')), U"A");
                        r.limits.fontBytes = 2 << 20;
                        return r;
                    },
                    "PATH/big.bdf: cannot load: the file is 3 MB, more than the 2 MB this program reads",
                    ErrorKind::TooLarge},
        RefusedFont{"inflates too far",
                    [](const Folder& f) {
                        // Five megabytes of zeros compress to a few kilobytes, so the file passes
                        // the size check and only the limit on inflated data can stop it.
                        FontRequest r = Request(f.Write("bomb.pcf.gz", Gzip(std::string(5 << 20, '\0'))), U"A");
                        r.limits.fontBytes = 2 << 20;
                        return r;
                    },
                    "PATH/bomb.pcf.gz: cannot load: it inflates to more than the 2 MB a font may have",
                    ErrorKind::TooLarge},
        RefusedFont{
            "compress",
            [](const Folder& f) { return Request(f.Write("old.pcf.Z", std::string("\x1f\x9d\x90") + "PCF"), U"A"); },
            "PATH/old.pcf.Z: cannot load: compressed with compress or bzip2 (gzip it instead)", ErrorKind::Unsupported},
        RefusedFont{"cut gzip",
                    [](const Folder& f) {
                        const std::string packed = Gzip(Probe().Text());
                        // Half of the stream keeps a valid gzip header but loses the end, so the
                        // damage shows only while inflating.
                        return Request(f.Write("cut.bdf.gz", packed.substr(0, packed.size() / 2)), U"A");
                    },
                    "PATH/cut.bdf.gz: cannot load: a gzip stream that is damaged or cut short", ErrorKind::Damaged},
        RefusedFont{"takes too much memory",
                    [](const Folder& f) {
                        FontRequest r = Request(f.Write("probe.bdf", Probe().Text()), U"A");
                        // 4096 bytes, too little to load even the small test font, which loads in
                        // the other tests with the default limit.
                        r.limits.fontMemory = 4 << 10;
                        return r;
                    },
                    "PATH/probe.bdf: cannot load: it takes more than the 4 KB a font may take to load",
                    ErrorKind::TooLarge}),
    CaseName());
