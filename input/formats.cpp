#include "input/formats.h"

#include <cstring>

const char* const kReadableFormats = "PNG, JPEG, BMP, GIF, PBM/PGM/PPM, XBM, XPM, ICO, TIFF, WebP or TGA";

namespace {

bool StartsWith(const std::uint8_t* data, std::size_t size, std::string_view magic)
{
    return size >= magic.size() && std::memcmp(data, magic.data(), magic.size()) == 0;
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
    if (size < 3 || data[0] != 'P' || (data[1] != kindA && data[1] != kindB))
        return false;
    const std::uint8_t c = data[2];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '#';
}

// TGA has no signature; accept a header whose fields all hold values the format defines.
bool LooksLikeTga(const std::uint8_t* data, std::size_t size)
{
    if (size < 18)
        return false;
    const std::uint8_t colourMapType = data[1];
    const std::uint8_t imageType = data[2];
    const std::uint8_t depth = data[16];
    const unsigned width = data[12] | (data[13] << 8);
    const unsigned height = data[14] | (data[15] << 8);
    const bool typeOk
        = imageType == 1 || imageType == 2 || imageType == 3 || imageType == 9 || imageType == 10 || imageType == 11;
    const bool depthOk = depth == 8 || depth == 15 || depth == 16 || depth == 24 || depth == 32;
    const bool mapOk = colourMapType == 0 || (colourMapType == 1 && (imageType == 1 || imageType == 9));
    return typeOk && depthOk && mapOk && width > 0 && height > 0 && (data[17] & 0xC0) == 0;
}

}  // namespace

PictureFormat SniffPictureFormat(const std::uint8_t* data, std::size_t size)
{
    if (StartsWith(data, size, "\x89PNG\r\n\x1a\n"))
        return PictureFormat::Png;
    if (StartsWith(data, size, "\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (StartsWith(data, size, "GIF87a") || StartsWith(data, size, "GIF89a"))
        return PictureFormat::Gif;
    if (StartsWith(data, size, "BM") && size >= 26)
        return PictureFormat::Bmp;
    if (StartsWith(data, size, std::string_view("II*\0", 4)) || StartsWith(data, size, std::string_view("MM\0*", 4)))
        return PictureFormat::Tiff;
    if (size >= 12 && StartsWith(data, size, "RIFF") && std::memcmp(data + 8, "WEBP", 4) == 0)
        return PictureFormat::WebP;
    if (size >= 6 && StartsWith(data, size, std::string_view("\0\0\1\0", 4)) && (data[4] | data[5]) != 0)
        return PictureFormat::Ico;
    if (IsNetpbm(data, size, '1', '4'))
        return PictureFormat::Pbm;
    if (IsNetpbm(data, size, '2', '5'))
        return PictureFormat::Pgm;
    if (IsNetpbm(data, size, '3', '6'))
        return PictureFormat::Ppm;
    if (StartsWith(data, size, "/* XPM */"))
        return PictureFormat::Xpm;
    const std::size_t text = SkipBlank(data, size);
    if (text < size && StartsWith(data + text, size - text, "#define"))
        return PictureFormat::Xbm;
    if (LooksLikeTga(data, size))
        return PictureFormat::Tga;
    return PictureFormat::Unknown;
}

const char* DisplayName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Bmp: return "BMP";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Pbm: return "PBM";
    case PictureFormat::Pgm: return "PGM";
    case PictureFormat::Ppm: return "PPM";
    case PictureFormat::Xbm: return "XBM";
    case PictureFormat::Xpm: return "XPM";
    case PictureFormat::Ico: return "ICO";
    case PictureFormat::Tiff: return "TIFF";
    case PictureFormat::WebP: return "WebP";
    case PictureFormat::Tga: return "TGA";
    case PictureFormat::Unknown: break;
    }
    return "unknown";
}
