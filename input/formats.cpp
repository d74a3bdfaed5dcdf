/*
 * Recognises a picture's format from its first bytes and answers questions about the formats from
 * one constant table. Sniffing walks the table in its own order and the first match wins, so a
 * row's place matters there. The lists for users, desktop entries and packages go through
 * InListOrder instead, which sorts by the enum, so moving a row for sniffing does not reorder
 * them. The sniffers look only at the bytes they are given and check the size before they index.
 */
#include "input/formats.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "input/bmp_reader.h"
#include "input/byte_source.h"
#include "input/gif_reader.h"
#include "input/ico_reader.h"
#include "input/jpeg_reader.h"
#include "input/png_reader.h"
#include "input/pnm_reader.h"
#include "input/tga_reader.h"
#include "input/webp_reader.h"
#include "input/xbm_reader.h"

namespace {

// The cast matters where char is signed: a magic byte such as 0x89 would otherwise be negative and
// never equal the unsigned data byte.
constexpr bool StartsWith(const std::uint8_t* data, std::size_t size, std::string_view magic)
{
    if (size < magic.size())
        return false;
    for (std::size_t i = 0; i < magic.size(); ++i)
        if (data[i] != static_cast<std::uint8_t>(magic[i]))
            return false;
    return true;
}

// Skips white space and C comments, as text formats allow before their first word.
std::size_t SkipBlank(const std::uint8_t* data, std::size_t size)
{
    std::size_t i = 0;
    for (;;) {
        while (i < size && (data[i] == ' ' || data[i] == '\t' || data[i] == '\n' || data[i] == '\r'))
            ++i;
        if (i + 1 < size && data[i] == '/' && data[i + 1] == '*') {
            i += 2;
            while (i + 1 < size && !(data[i] == '*' && data[i + 1] == '/'))
                ++i;
            i += 2;
            continue;
        }
        return i;
    }
}

bool IsNetpbm(const std::uint8_t* data, std::size_t size, char kindA, char kindB)
{
    // The byte after the digit must be white space or the start of a comment, so text that merely
    // begins with "P1" or "P6" is not taken for a picture.
    if (size < 3 || data[0] != 'P' || (data[1] != kindA && data[1] != kindB))
        return false;
    const std::uint8_t c = data[2];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#';
}

bool IsPng(const std::uint8_t* data, std::size_t size) { return StartsWith(data, size, "\x89PNG\r\n\x1a\n"); }
bool IsJpeg(const std::uint8_t* data, std::size_t size) { return StartsWith(data, size, "\xFF\xD8\xFF"); }
bool IsGif(const std::uint8_t* data, std::size_t size)
{
    return StartsWith(data, size, "GIF87a") || StartsWith(data, size, "GIF89a");
}
// Two letters are a weak signature, so data shorter than 26 bytes is turned down even when it
// starts with them.
bool IsBmp(const std::uint8_t* data, std::size_t size) { return StartsWith(data, size, "BM") && size >= 26; }
// The lengths are spelled out because these signatures hold a zero byte. Built from the bare
// literal, "MM\0*" would end at the zero and match anything that starts with "MM".
bool IsTiff(const std::uint8_t* data, std::size_t size)
{
    // Classic TIFF, then BigTIFF, in both byte orders.
    return StartsWith(data, size, std::string_view("II*\0", 4)) || StartsWith(data, size, std::string_view("MM\0*", 4))
        || StartsWith(data, size, std::string_view("II+\0", 4)) || StartsWith(data, size, std::string_view("MM\0+", 4));
}
bool IsWebp(const std::uint8_t* data, std::size_t size)
{
    // Bytes 4 to 7 hold the RIFF length, which varies, so they are skipped. The word at 8 tells
    // WebP from other RIFF files such as WAV sound.
    return size >= 12 && StartsWith(data, size, "RIFF") && std::memcmp(data + 8, "WEBP", 4) == 0;
}
// An icon (type 1) or a cursor (type 2), with at least one entry.
bool IsIco(const std::uint8_t* data, std::size_t size)
{
    // An uncompressed true-colour TGA with no identifier and no map can begin with the same bytes
    // 0, 0, 2, 0. The entry count in bytes 4 and 5 is what parts them, as a TGA without a map
    // normally has zeros there.
    return size >= 6 && data[0] == 0 && data[1] == 0 && (data[2] == 1 || data[2] == 2) && data[3] == 0
        && (data[4] | data[5]) != 0;
}
bool IsPbm(const std::uint8_t* data, std::size_t size) { return IsNetpbm(data, size, '1', '4'); }
bool IsPgm(const std::uint8_t* data, std::size_t size) { return IsNetpbm(data, size, '2', '5'); }
bool IsPpm(const std::uint8_t* data, std::size_t size) { return IsNetpbm(data, size, '3', '6'); }
bool IsXpm(const std::uint8_t* data, std::size_t size) { return StartsWith(data, size, "/* XPM */"); }
bool IsXbm(const std::uint8_t* data, std::size_t size)
{
    const std::size_t text = SkipBlank(data, size);
    // The first test also guards the subtraction, which would wrap to a huge size if SkipBlank had
    // gone past the end.
    return text < size && StartsWith(data + text, size - text, "#define");
}

// TGA has no signature; accept a header whose fields all hold values the format defines.
bool IsTga(const std::uint8_t* data, std::size_t size)
{
    if (size < 18)
        return false;
    const std::uint8_t colourMapType = data[1];
    const std::uint8_t imageType = data[2];
    const std::uint8_t depth = data[16];
    // Both sizes are stored low byte first: the bytes 0x40, 0x01 give 64 + 256 = 320.
    const unsigned width = data[12] | (data[13] << 8);
    const unsigned height = data[14] | (data[15] << 8);
    // Types 1 to 3 are colour-mapped, true-colour and grey pictures, and 9 to 11 are the same
    // three run-length coded.
    const bool typeOk
        = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 || imageType == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    // A true-colour picture may carry a map it does not use.
    const bool mapOk = colourMapType == 0 || (colourMapType == 1 && imageType != 3 && imageType != 11);
    // Each test is weak alone, so all must hold. An empty picture or a set bit among the top two
    // of byte 17 is enough to refuse the header.
    return typeOk && depthOk && mapOk && width > 0 && height > 0 && (data[17] & 0xC0) == 0;
}

using F = PictureFormat;
constexpr const char* kQtGui = "libqt6gui6";

// SniffPictureFormat tries these rows from the top, so a format with a loose test belongs below
// those with a firm signature. PBM, PGM and PPM share one reader and one listed name, which the
// readable list folds into a single item.
constexpr std::array kTable{
    // clang-format off
    FormatEntry{F::Png, "PNG", "PNG", IsPng, {"png"}, {"image/png"}, ReadPng, nullptr, nullptr, "libpng16-16",
                false},
    FormatEntry{F::Jpeg, "JPEG", "JPEG", IsJpeg, {"jpg jpeg jpe"}, {"image/jpeg"}, ReadJpeg, nullptr,
                nullptr, "libjpeg62-turbo", true},
    // Read by code of our own alone, so they need no package.
    FormatEntry{F::Gif, "GIF", "GIF", IsGif, {"gif"}, {"image/gif"}, ReadGif, nullptr, ReadGifFrames, nullptr,
                false},
    FormatEntry{F::Bmp, "BMP", "BMP", IsBmp, {"bmp dib"}, {"image/bmp"}, ReadBmp, nullptr, nullptr, nullptr,
                false},
    FormatEntry{F::Tiff, "TIFF", "TIFF", IsTiff, {"tif tiff"}, {"image/tiff"}, nullptr, "tiff", nullptr, "libtiff6",
                false},
    FormatEntry{F::WebP, "WebP", "WebP", IsWebp, {"webp"}, {"image/webp"}, ReadWebp, nullptr, ReadWebpFrames,
                "libwebp7", true},
    // ICO's PNG pictures are read by libpng, its BMP pictures by our own code.
    FormatEntry{F::Ico, "ICO", "ICO", IsIco, {"ico cur"}, {"image/vnd.microsoft.icon image/x-win-bitmap"}, ReadIco,
                nullptr, nullptr, "libpng16-16", false},
    FormatEntry{F::Pbm, "PBM", "PBM/PGM/PPM", IsPbm, {"pbm"}, {"image/x-portable-bitmap"}, ReadPnm, nullptr, nullptr,
                nullptr, false},
    FormatEntry{F::Pgm, "PGM", "PBM/PGM/PPM", IsPgm, {"pgm"}, {"image/x-portable-graymap"}, ReadPnm, nullptr, nullptr,
                nullptr, false},
    FormatEntry{F::Ppm, "PPM", "PBM/PGM/PPM", IsPpm, {"ppm"}, {"image/x-portable-pixmap"}, ReadPnm, nullptr, nullptr,
                nullptr, false},
    FormatEntry{F::Xpm, "XPM", "XPM", IsXpm, {"xpm"}, {"image/x-xpixmap"}, nullptr, "qtbridge", nullptr, kQtGui,
                false},
    FormatEntry{F::Xbm, "XBM", "XBM", IsXbm, {"xbm"}, {"image/x-xbitmap"}, ReadXbm, nullptr, nullptr, nullptr,
                false},
    // Last: without a signature, it is what is left.
    FormatEntry{F::Tga, "TGA", "TGA", IsTga, {"tga"}, {"image/x-tga"}, ReadTga, nullptr, nullptr, nullptr,
                false},
    // clang-format on
};

// The entries in the enum's order, for the lists users read.
std::vector<const FormatEntry*> InListOrder()
{
    // The pointers lead into kTable, which lives as long as the program, so callers may keep them
    // after the vector is gone.
    std::vector<const FormatEntry*> entries;
    for (const FormatEntry& entry : kTable)
        entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](const FormatEntry* a, const FormatEntry* b) { return a->format < b->format; });
    return entries;
}

// "A, B or C".
std::string Joined(const std::vector<std::string>& names)
{
    std::string joined;
    // The first name is tested for before the last, so a single name stands alone with no " or "
    // before it. Two names give "A or B", and an empty list gives an empty string.
    for (std::size_t i = 0; i < names.size(); ++i)
        joined += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return joined;
}

const std::string& ReadableFormatsText()
{
    static const std::string text = [] {
        std::vector<std::string> names;
        // Only neighbours are compared, so formats that share a listed name must stay next to each
        // other in the enum, or the name appears twice.
        for (const FormatEntry* entry : InListOrder())
            if (names.empty() || names.back() != entry->listedAs)
                names.emplace_back(entry->listedAs);
        return Joined(names);
    }();
    return text;
}

}  // namespace

// Points into the static string inside ReadableFormatsText, which is built once and never changed,
// so the pointer stays valid after the call.
const char* const kReadableFormats = ReadableFormatsText().c_str();

std::span<const FormatEntry> FormatTable() { return kTable; }

std::string AnimatedFormats()
{
    std::vector<std::string> names;
    // A row counts as animated when it has a frame reader. GIF and WebP have one, so the result is
    // two names joined by " or ".
    for (const FormatEntry* entry : InListOrder())
        if (entry->frames != nullptr)
            names.emplace_back(entry->name);
    return Joined(names);
}

const FormatEntry* FindFormat(PictureFormat format)
{
    for (const FormatEntry& entry : kTable)
        if (entry.format == format)
            return &entry;
    // PictureFormat::Unknown has no row and so ends here. Callers must check for null, as
    // DisplayName does.
    return nullptr;
}

PictureFormat SniffPictureFormat(const std::uint8_t* data, std::size_t size)
{
    // Data that is empty or too short for every test comes out as Unknown rather than as an error.
    for (const FormatEntry& entry : kTable)
        if (entry.sniff(data, size))
            return entry.format;
    return PictureFormat::Unknown;
}

const char* DisplayName(PictureFormat format)
{
    const FormatEntry* entry = FindFormat(format);
    return entry != nullptr ? entry->name : "unknown";
}

std::string DesktopMimeTypes()
{
    std::string list;
    // Every type is followed by a semicolon, the last one too, so a single type would read
    // "image/png;".
    for (const FormatEntry* entry : InListOrder())
        entry->mimeTypes.ForEach([&](std::string_view type) { (list += type) += ';'; });
    return list;
}

std::string ReaderPackages(bool openedOnly)
{
    std::vector<std::string> packages;
    for (const FormatEntry* entry : InListOrder()) {
        // The null test must come first: rows read without a package hold null there, and a string
        // cannot be built from it.
        if (entry->package == nullptr || (openedOnly && !entry->openedByName))
            continue;
        bool seen = false;
        // PNG and ICO both name libpng16-16, yet it is listed once, at the place of whichever
        // comes first in the enum. The comparison is of the text, not of the pointers.
        for (const std::string& package : packages)
            seen = seen || package == entry->package;
        if (!seen)
            packages.emplace_back(entry->package);
    }
    std::string list;
    for (const std::string& package : packages)
        list += (list.empty() ? "" : ", ") + package;
    return list;
}
