#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/limits.h"
#include "input/frame_canvas.h"

class ByteSource;
class RowSink;

// The formats the loader reads. Anything else is refused before a decoder
// sees it, whatever the file is called. Lists for users follow this order.
enum class PictureFormat { Unknown, Png, Jpeg, Bmp, Gif, Pbm, Pgm, Ppm, Xbm, Xpm, Ico, Tiff, WebP, Tga };

// A reader linked into this layer: the part the sink needs, within the limits.
using LinkedReader = void (*)(ByteSource& source, RowSink& sink, const Limits& limits);

// A format's frames as a viewer shows them, each composed on one canvas cut
// to `visible`, of which the top-left `drawn` part is handed to `visit`;
// returns how many frames the file has (a still picture has one).
using FrameReader
    = int (*)(ByteSource& source, Size visible, const Limits& limits, const FrameVisitor& visit, Size drawn);

// Words separated by spaces, as the table writes its short lists.
struct WordList {
    std::string_view text;

    template <typename Visit> void ForEach(Visit visit) const
    {
        std::string_view rest = text;
        while (!rest.empty()) {
            const std::size_t end = rest.find(' ');
            visit(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        }
    }
};

// Everything the program knows of one format. Adding a format is one entry
// here and one reader (and its frame reader, if it holds animations).
struct FormatEntry {
    PictureFormat format;
    const char* name;  // as users know it, for messages
    const char* listedAs;  // in the list of readable formats: PBM, PGM and PPM share one place
    bool (*sniff)(const std::uint8_t* data, std::size_t size);  // from the first bytes of the content
    WordList extensions;
    WordList mimeTypes;
    LinkedReader read;  // a reader of this layer, or null
    const char* module;  // otherwise the reader module that holds it ("tiff" is vfdconv-tiff.so)
    FrameReader frames;  // for the formats that hold animations, or null
    const char* package;  // the Debian package its reader needs at run time, or null
    // Opened by name at run time (a library a reader opens when its format
    // comes), so the package tools, which follow what is linked, cannot see
    // that package.
    bool openedByName;
};

// Every format, in the order the sniff tries them: the checks that share
// first bytes (ICO and TGA, XPM and XBM) have the more particular one first.
std::span<const FormatEntry> FormatTable();

// The entry of a format; nullptr for Unknown.
const FormatEntry* FindFormat(PictureFormat format);

// Decides the format from the first bytes of the content.
PictureFormat SniffPictureFormat(const std::uint8_t* data, std::size_t size);

// The name a user knows the format by, for messages.
const char* DisplayName(PictureFormat format);

// "PNG, JPEG, ... or TGA", in the enum's order.
extern const char* const kReadableFormats;

// The formats with a frame reader, "GIF or WebP", in the enum's order.
std::string AnimatedFormats();

// The table's MIME types in the enum's order, as a desktop entry's MimeType
// value ("image/png;image/jpeg;...;").
std::string DesktopMimeTypes();

// The Debian packages the readers need, in the enum's order and each once,
// separated by ", "; only those opened by name when `openedOnly`.
std::string ReaderPackages(bool openedOnly);
