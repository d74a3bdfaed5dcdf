#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The formats the loader reads. Anything else is refused before a decoder
// sees it, whatever the file is called.
enum class PictureFormat { Unknown, Png, Jpeg, Bmp, Gif, Pbm, Pgm, Ppm, Xbm, Xpm, Ico, Tiff, WebP, Tga };

// Decides the format from the first bytes of the content.
PictureFormat SniffPictureFormat(const std::uint8_t* data, std::size_t size);

struct HeaderSize {
    long long width = 0;
    long long height = 0;
};

// The size a BMP or GIF header claims, read before any decoder sees the
// file (Qt's readers refuse large ones without saying why); nothing for the
// other formats or a header too short to hold it.
std::optional<HeaderSize> ClaimedSize(PictureFormat format, const std::uint8_t* data, std::size_t size);

// Qt's name of the format's reader.
const char* QtFormatName(PictureFormat format);

// The name a user knows the format by, for messages.
const char* DisplayName(PictureFormat format);

extern const char* const kReadableFormats;
