#pragma once

#include "base/errors.h"

#include <optional>
#include <string>
#include <vector>

#include "command/choices.h"
#include "display/preview.h"
#include "display/strip.h"
#include "text/text_layout.h"
#include "view/conversion.h"

struct Options {
    // What a run gives: one kind, decided from the options together.
    enum class Kind {
        Help,
        Version,
        CText,  // the C arrays
        Header,  // --header
        HeaderAndSource,  // --header --source FILE.c
        Binary,  // --format bin
        PreviewText,  // --preview, in previewStyle
        PreviewPng,  // --preview -o NAME.png: of frames, a contact sheet
        PreviewGif,  // --preview -o NAME.gif of frames: an animated GIF
        Decode,  // --decode, drawn as text or, with -o, as a PNG or with --preview -o NAME.gif an animated GIF
        Check,  // --check
        FontTable,  // --font-table
        FontTableAndSource,  // --font-table --source FILE.c
    };
    Kind kind = Kind::CText;
    std::vector<std::string> inputs;  // pictures, or the array text of --decode; "-" is standard input
    std::optional<std::string> output;  // -o FILE
    std::optional<std::string> name;  // --name
    std::optional<std::string> source;  // --source FILE.c
    std::optional<std::string> check;  // the array text of --check
    std::string type{kDefaultType};  // --type, or --target's words
    std::optional<std::string> target;  // --target's word
    std::vector<std::string> search;  // --search: where --check looks for a header's pictures
    std::optional<std::string> attribute, section;  // --attribute, --section
    std::optional<int> aligned;  // --aligned
    std::optional<FrameCoding> compress;  // --compress
    ConversionSettings settings;  // what changes the dots
    // --text draws the picture, --font-table writes a font's glyphs for firmware.
    std::optional<std::string> text;  // as typed, escapes and all
    TextStyle textStyle;  // --align, --kerning
    std::optional<std::string> chars, charsFile;  // --chars, --chars-file
    PreviewStyle previewStyle = kPreviewStyles.front().value;  // --preview=STYLE
    bool watch = false;
    bool quiet = false;  // no notes
    std::optional<std::string> font;  // --font: a file or a fontconfig pattern
    std::optional<int> fontSize;  // --size
    std::optional<ScrollTiming> scroll;  // --scroll or --strip, with --step and --delay
    bool strip = false;  // --strip: the strip and NAME_window instead of the frames

    bool IsHeader() const { return kind == Kind::Header || kind == Kind::HeaderAndSource; }
    // Whether the output is frames: of an animation, or of a scroll.
    bool Animated() const { return settings.frames || (scroll && !strip); }
};

// The options one by one as the command gives them, before they are decided together.
struct TypedOptions {
    Options options;
    std::optional<std::string> decode, type, targetType;
    bool preview = false, header = false, fit = false, fill = false, scale = false;
    bool fontTable = false, align = false;
    bool scroll = false;
    std::optional<int> step, delay;  // --step, --delay
    DataFormat format = DataFormat::C;
};

class UsageError : public VfdError {
public:
    explicit UsageError(const std::string& message) : VfdError(message, ErrorKind::Usage) { }
};

// What each NAME_ATTR of a header stands for unless the build defines it: --attribute's text, then
// the GCC attribute of --section and --aligned; empty without them.
std::string HeaderAttribute(const Options& options);

// Options as users type them, by their whole names: --opt=value and --opt value, -oFILE and -o FILE, "--".
Options ParseOptions(const std::vector<std::string>& args);
