/*
 * Loads one font for a request: it settles on a file, opens it through FreeType within the
 * request's limits, chooses a size, then copies the glyphs and, if asked, the kerning into plain
 * structs. The FT_Face carries state from step to step: the character map and the size selected on
 * it decide what later calls return. So the map and the size must be set before a glyph is drawn,
 * and line metrics mean something only once a size is set. A refusal at any step is thrown, so no
 * half-filled font is returned.
 */
#include "fontfile/font_file_loader.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BDF_H

#include "base/errors.h"
#include "display/display_geometry.h"
#include "fontfile/default_fonts.h"
#include "fontfile/font_file.h"
#include "fontfile/fontconfig_match.h"
#include "fontfile/freetype_library.h"
#include "fontfile/glyph_bitmap.h"
#include "fontfile/size_choice.h"
#include "text/utf8.h"

namespace {

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// A slash makes the text a path even if nothing exists there, so a mistyped path is refused as a
// file and not looked up as a pattern. Without a slash, a name that exists in the working
// directory wins over a font pattern of the same spelling.
bool IsFile(const std::string& font)
{
    struct stat status { };
    return font.find('/') != std::string::npos || ::stat(font.c_str(), &status) == 0;
}

// The file a request opens, and how it was named.
struct Source {
    std::string path;
    // The face within the file; only a fontconfig match can give anything but 0.
    long index = 0;
    bool named = false;  // by its file: of several faces, the first is said
    std::optional<int> defaultHeight;  // a default font's line, known before it is opened
};

Source Resolve(const FontRequest& request)
{
    // The table gives each default font's line height, so a size is chosen here without opening a
    // font. A bitmap font's size is its line height, hence the same number twice in each offer.
    if (request.font.empty()) {
        std::vector<SizeOffer> offers;
        for (const DefaultFont& font : DefaultFonts())
            offers.push_back({font.lineHeight, font.lineHeight});
        // The message below reads *request.size, so it depends on ChooseSize giving nothing only
        // when a size was asked for.
        const std::optional<SizeOffer> chosen = ChooseSize(offers, request.size, request.lines);
        if (!chosen)
            throw VfdError("the default fonts have lines of " + SizeList(offers) + " rows, not "
                               + std::to_string(*request.size) + " (--font chooses another font)",
                           ErrorKind::Usage);
        for (const DefaultFont& font : DefaultFonts())
            if (font.lineHeight == chosen->size) {
                struct stat status { };
                // Checked before opening so that the refusal can name the package to install,
                // which the general file error could not.
                if (::stat(font.path, &status) != 0)
                    throw VfdError(std::string("the default font ") + font.path + " is not installed (Debian's "
                                       + font.package + " has it)",
                                   ErrorKind::Unreadable);
                return {font.path, 0, false, font.lineHeight};
            }
    }
    if (IsFile(request.font))
        return {request.font, 0, true, std::nullopt};
    const MatchedFont match = MatchPattern(request.font);
    return {match.path, match.index, false, std::nullopt};
}

// Reads the size now selected on the face, so a size must be set first. The metrics are in 64ths
// of a pixel and the descender is negative below the baseline: 768 and -256 give 1024 / 64 = 16
// rows.
int LineHeight(FT_Face face)
{
    return static_cast<int>((face->size->metrics.ascender - face->size->metrics.descender) / 64);
}

// A PCF or BDF says its encoding in its properties; other fonts by their character maps.
void RequireUnicode(const std::string& path, FT_Face face)
{
    // Success also makes the Unicode map the current one, which FT_Get_Char_Index consults when
    // glyphs and kerning are looked up.
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0)
        return;
    // A registry of "ISO8859" with an encoding of "1" is reported as "ISO8859-1"; without an
    // encoding the hyphen is left out too.
    const char* encoding = nullptr;
    const char* registry = nullptr;
    if (FT_Get_BDF_Charset_ID(face, &encoding, &registry) == 0 && registry != nullptr)
        RefuseFontFile(path,
                       std::string("its encoding is ") + registry + (encoding && *encoding ? "-" : "")
                           + (encoding ? encoding : "") + ", not Unicode (ISO10646-1)",
                       ErrorKind::Unsupported);
    RefuseFontFile(path, "it has no Unicode character map", ErrorKind::Unsupported);
}

// Sets the face's size, and says which of several strikes is used when none was asked for.
void SetSize(const FontRequest& request, const Source& source, const std::string& name, FT_Face face,
             std::vector<std::string>& notes)
{
    std::vector<SizeOffer> offers;
    if (!FT_IS_SCALABLE(face)) {
        // A strike is chosen by its line height; of two alike, the first.
        std::vector<SizeOffer> strikes;  // {line height, strike}
        // A strike must be selected before LineHeight can measure it, so the order inside the
        // condition matters; one that cannot be selected is passed over. Strikes of 16, 8 and 16
        // rows become {16, 0} and {8, 1}, and after sorting {8, 1} and {16, 0}.
        for (int i = 0; i < face->num_fixed_sizes; ++i)
            if (FT_Select_Size(face, i) == 0 && std::none_of(strikes.begin(), strikes.end(), [&](const SizeOffer& s) {
                    return s.size == LineHeight(face);
                }))
                strikes.push_back({LineHeight(face), i});
        std::sort(strikes.begin(), strikes.end(),
                  [](const SizeOffer& a, const SizeOffer& b) { return a.size < b.size; });
        if (strikes.empty())
            RefuseFontFile(source.path, "it has neither outlines nor a strike of bitmaps", ErrorKind::Unsupported);
        // In strikes the second number is an index, not a height, so ChooseSize is given separate
        // offers that repeat the line height.
        for (const SizeOffer& strike : strikes)
            offers.push_back({strike.size, strike.size});
        const std::optional<SizeOffer> chosen = ChooseSize(offers, request.size, request.lines);
        if (!chosen)
            throw VfdError(name + " has strikes of " + SizeList(offers) + " rows, not " + std::to_string(*request.size)
                               + " (--size)",
                           ErrorKind::Usage);
        // The lineHeight field holds the strike's index here. Measuring left the last selectable
        // strike active, so the chosen one has to be selected again.
        for (const SizeOffer& strike : strikes)
            if (strike.size == chosen->size)
                FT_Select_Size(face, strike.lineHeight);
        // Strikes of equal height were merged above, so two of 16 rows alone give no note: there
        // is no choice that --size could make.
        if (!request.size && offers.size() > 1)
            notes.push_back(name + ": of its strikes of " + SizeList(offers) + " rows, the one of "
                            + std::to_string(chosen->size) + " is used (--size chooses)");
        return;
    }
    // An outline font's line height at a given em depends on the font, so each size up to the
    // largest is set and measured. Unlike a strike's offer, this one pairs two different numbers:
    // pixels per em and the resulting rows.
    for (int ppem = 1; ppem <= kLargestFontSize; ++ppem)
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) == 0)
            offers.push_back({ppem, LineHeight(face)});
    const std::optional<SizeOffer> chosen = ChooseSize(offers, request.size, request.lines);
    if (!chosen)
        throw VfdError(name + " cannot be drawn at " + std::to_string(*request.size) + " pixels", ErrorKind::Usage);
    // The measuring loop left the face at the last size that worked, so the chosen size is set
    // again for the metrics and glyphs read later.
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(chosen->size));
}

Glyph DrawGlyph(FreeTypeLibrary& library, const Source& source, const std::string& name, FT_Face face, char32_t code,
                const Limits& limits)
{
    // FreeType gives index 0 for a character that the current map does not have.
    const FT_UInt index = FT_Get_Char_Index(face, code);
    if (index == 0)
        throw VfdError("the font " + name + " has no glyph for " + CharacterName(code), ErrorKind::Unsupported);
    // An outline is hinted for monochrome and drawn so, the same dots on every run.
    const bool outline = FT_IS_SCALABLE(face);
    FT_Error error = FT_Load_Glyph(face, index, outline ? FT_LOAD_TARGET_MONO : FT_LOAD_DEFAULT);
    // A glyph may arrive as a bitmap already, from a strike or embedded in an outline font; only
    // other formats need rendering.
    if (error == 0 && face->glyph->format != FT_GLYPH_FORMAT_BITMAP)
        error = FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO);
    // Tested before the general error, because a load stopped by the memory budget would otherwise
    // be reported as a damaged glyph.
    if (error != 0 && library.OverBudget())
        RefuseFontFile(source.path, "it takes more than the " + Amount(limits.fontMemory) + " a font may take to load",
                       ErrorKind::TooLarge);
    if (error != 0)
        throw VfdError("the glyph for " + CharacterName(code) + " of " + name
                           + " cannot be drawn: " + FreeTypeErrorText(error),
                       ErrorKind::Damaged);
    Glyph glyph;
    const FT_Bitmap& bitmap = face->glyph->bitmap;
    // Height and width are bounded before TakeGlyph is given the bitmap, since the font file alone
    // decides how large it is.
    if (bitmap.rows > static_cast<unsigned>(kDisplayRows))
        throw VfdError("the glyph for " + CharacterName(code) + " of " + name + " is " + std::to_string(bitmap.rows)
                           + " rows tall, more than the display's " + std::to_string(kDisplayRows),
                       ErrorKind::TooLarge);
    if (bitmap.width > static_cast<unsigned>(limits.glyphColumns))
        throw VfdError("the glyph for " + CharacterName(code) + " of " + name + " is " + std::to_string(bitmap.width)
                           + " columns wide, more than the " + std::to_string(limits.glyphColumns) + " a glyph may be",
                       ErrorKind::TooLarge);
    // A BDF glyph whose BITMAP holds no rows comes with its size and no buffer.
    if (bitmap.buffer == nullptr && bitmap.rows != 0 && bitmap.width != 0)
        throw VfdError("the glyph for " + CharacterName(code) + " of " + name + " has no bitmap", ErrorKind::Damaged);
    if (!TakeGlyph(face->glyph, code, glyph))
        throw VfdError("the glyph for " + CharacterName(code) + " of " + name
                           + " is a bitmap of colours, which the display cannot show",
                       ErrorKind::Unsupported);
    return glyph;
}

// Floor division by 64: FreeType's grid-fitted kerning is whole pixels already.
int WholePixels(FT_Pos value) { return static_cast<int>(value >= 0 ? value / 64 : -((-value + 63) / 64)); }

std::vector<KernPair> Kerning(FT_Face face, const std::vector<Glyph>& glyphs, const Limits& limits,
                              const std::string& name)
{
    std::vector<KernPair> pairs;
    if (!FT_HAS_KERNING(face))
        return pairs;
    // Every ordered pair is looked up, a character with itself included, so the work grows with
    // the square: 100 characters take 10000 lookups. The count is 64 bits wide and is checked
    // before any lookup.
    const std::uint64_t count = static_cast<std::uint64_t>(glyphs.size()) * glyphs.size();
    if (count > limits.kerningPairs)
        throw VfdError("kerning " + std::to_string(glyphs.size()) + " characters of " + name + " takes "
                           + std::to_string(count) + " lookups, more than the " + std::to_string(limits.kerningPairs)
                           + " a run may make",
                       ErrorKind::TooLarge);
    // Glyph indices are found once per character, not once per pair.
    std::vector<FT_UInt> indices;
    for (const Glyph& glyph : glyphs)
        indices.push_back(FT_Get_Char_Index(face, glyph.code));
    // Both orders are asked for, since "AV" and "VA" may be kerned differently. Only pairs that
    // move by a whole pixel or more are stored, so an absent pair means no kerning.
    for (std::size_t a = 0; a < glyphs.size(); ++a)
        for (std::size_t b = 0; b < glyphs.size(); ++b) {
            // Filled in 64ths of a pixel at the face's current size, and often negative.
            // WholePixels rounds down, where plain division would round towards zero: -64 gives
            // -1, and -65 gives -(128 / 64) = -2.
            FT_Vector delta{};
            if (FT_Get_Kerning(face, indices[a], indices[b], FT_KERNING_DEFAULT, &delta) == 0
                && WholePixels(delta.x) != 0)
                pairs.push_back({glyphs[a].code, glyphs[b].code, WholePixels(delta.x)});
        }
    return pairs;
}

}  // namespace

LoadedFont LoadFontFile(const FontRequest& request)
{
    const Limits& limits = request.limits;
    if (request.size && (*request.size < 1 || *request.size > kLargestFontSize))
        throw VfdError("--size takes 1 to " + std::to_string(kLargestFontSize) + ", not "
                           + std::to_string(*request.size),
                       ErrorKind::Usage);
    if (request.lines < 1)
        throw VfdError("text of no lines asks for no font", ErrorKind::Internal);
    std::vector<char32_t> codes = request.codes;
    // With duplicates gone, the bound below counts distinct characters, and the glyphs come out
    // once each in ascending code order, whatever the order of the request.
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    if (codes.size() > limits.fontGlyphs)
        throw VfdError(std::to_string(codes.size()) + " characters asked of a font, more than the "
                           + std::to_string(limits.fontGlyphs) + " a run may draw",
                       ErrorKind::TooLarge);

    const Source source = Resolve(request);
    // Declared before the opened font and so destroyed after it: a face must be released while its
    // FreeType library still exists.
    FreeTypeLibrary library(limits.fontMemory);
    const OpenedFont opened = OpenFontFile(library, source.path, source.index, limits);
    const FT_Face face = opened.face.Get();
    // The earlier check bounded the characters asked for; this one bounds what the file itself
    // claims to hold. A negative count turns into a huge one in the cast and is refused as well.
    if (static_cast<std::uint64_t>(face->num_glyphs) > limits.fontGlyphs)
        RefuseFontFile(source.path,
                       "it has " + std::to_string(face->num_glyphs) + " glyphs, more than the "
                           + std::to_string(limits.fontGlyphs) + " a font may have",
                       ErrorKind::TooLarge);
    RequireUnicode(source.path, face);

    LoadedFont loaded;
    FontFace& font = loaded.face;
    // A missing or empty family name falls back to the file's name, because later messages need
    // something to call the font.
    font.name = face->family_name != nullptr && *face->family_name != '\0' ? face->family_name : FileName(source.path);
    // Said only for a font named by its file; a pattern's match already brought its own face
    // index.
    if (source.named && face->num_faces > 1)
        loaded.notes.push_back(FileName(source.path) + ": of its " + std::to_string(face->num_faces)
                               + " faces, the first is used (" + font.name
                               + (face->style_name ? std::string(" ") + face->style_name : std::string()) + ")");
    SetSize(request, source, font.name, face, loaded.notes);
    // Valid only after SetSize, as both values come from the metrics of the size it left selected.
    font.lineHeight = LineHeight(face);
    font.ascent = static_cast<int>(face->size->metrics.ascender / 64);
    // The default font was chosen by the table's height before it was opened, so a file with
    // another line height would undo that choice.
    if (source.defaultHeight && *source.defaultHeight != font.lineHeight)
        throw VfdError("the default font " + source.path + " has lines of " + std::to_string(font.lineHeight)
                           + " rows, not the " + std::to_string(*source.defaultHeight) + " it should have",
                       ErrorKind::Damaged);
    for (const char32_t code : codes)
        font.glyphs.push_back(DrawGlyph(library, source, font.name, face, code, limits));
    // Comes after the glyphs, whose codes it pairs, and after SetSize, whose size scales the
    // distances.
    if (request.kerning)
        font.kerning = Kerning(face, font.glyphs, limits, font.name);
    return loaded;
}
