#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// The formats the loader reads. Anything else is refused before a decoder
// sees it, whatever the file is called.
enum class PictureFormat { Unknown, Png, Jpeg, Bmp, Gif, Pbm, Pgm, Ppm, Xbm, Xpm, Ico, Tiff, WebP, Tga };

// Decides the format from the first bytes of the content.
PictureFormat SniffPictureFormat(const std::uint8_t* data, std::size_t size);

// The name a user knows the format by, for messages.
const char* DisplayName(PictureFormat format);

extern const char* const kReadableFormats;
