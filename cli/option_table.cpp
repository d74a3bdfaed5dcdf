/*
 * Holds the one description of the options that the rest of the program reads through OptionTable.
 * MakeGetoptTable builds getopt's tables from it, ManPageOptions the man page's entries and
 * CompletionScript the shell completion, so a change to a row reaches all three. What an option
 * does is decided elsewhere: ParseOptions switches on the row's id, so a new option needs an
 * OptionId, a row here and a case there. The words a value may take are also spelled out in the
 * parsers, and the two must be kept in step.
 */
#include "cli/option_table.h"

#include <array>

namespace {

// The array's size is deduced from the rows, which is why each one names its type. A null value
// means the option takes no argument; a row with Completion::Words needs its words, separated by
// spaces where value has bars. In a lettered row the id and the letter must be the same character,
// because getopt returns the letter for -o and the id for --output. The manual text goes into the
// page unescaped, so it writes its own \- for a dash, and no line of it may begin with a dot,
// which roff would read as a request.
constexpr std::array kOptions{
    OptionSpec{kOutput, "output", 'o', "FILE",
               "write to FILE (replaced whole, never left half-written; a hard\n"
               "link to it is not kept, a device or FIFO is written in place)",
               R"(Write to \fIFILE\fR: a temporary file beside it is renamed over it, so an error
never leaves it half written. A symbolic link is followed; the mode, owner and
group are kept, never setuid or setgid; a hard link is not kept; a device or
FIFO is written in place.)",
               Completion::Files, nullptr},
    OptionSpec{kName, "name", 0, "NAME",
               "name the array NAME instead of logo (one picture): a C\n"
               "identifier, no C or C++ keyword, not beginning with '_'.\n"
               "A name made from a file name gets a 'v' before a leading\n"
               "digit or '_', and a '_' after a keyword",
               R"(Name the array \fINAME\fR instead of logo (one picture only): a C identifier
that is no keyword of C or C++ and does not begin with \(oq_\(cq, which C reserves
at file scope. With several pictures each array is named after its file, with
a \(oqv\(cq before a leading digit or \(oq_\(cq and a \(oq_\(cq after a keyword,
so that \fB2nd\-screen.png\fR gives \fBv2nd_screen\fR and \fBnew.png\fR \fBnew_\fR.)",
               Completion::None, nullptr},
    OptionSpec{kType, "type", 0, "TEXT",
               "the words before the name instead of 'rom unsigned char',\n"
               "e.g. 'const uint8_t' or 'const uint8_t PROGMEM'",
               R"(The words before the array's name instead of \(lqrom unsigned char\(rq, such as
\(lqconst uint8_t\(rq or \(lqconst uint8_t PROGMEM\(rq.)",
               Completion::None, nullptr},
    OptionSpec{kTarget, "target", 0, "c18|xc8|avr|arm|sdcc|c",
               "the words for a compiler:\n"
               "c18 'rom unsigned char' (the default),\n"
               "xc8 'const unsigned char', avr 'const uint8_t PROGMEM',\n"
               "arm and c 'const uint8_t', sdcc '__code unsigned char';\n"
               "--type overrides them",
               R"(The words before the array's name for a compiler: \fBc18\fR \(lqrom unsigned
char\(rq (the default, for Microchip's C18), \fBxc8\fR \(lqconst unsigned
char\(rq, \fBavr\fR \(lqconst uint8_t PROGMEM\(rq (with \fB<avr/pgmspace.h>\fR),
\fBarm\fR and \fBc\fR \(lqconst uint8_t\(rq, \fBsdcc\fR \(lq__code unsigned
char\(rq (code memory of 8051-class chips). \fB\-\-type\fR overrides the words.)",
               Completion::Words, "c18 xc8 avr arm sdcc c"},
    OptionSpec{kHeader, "header", 0, nullptr,
               "write a whole header file that any number of units may include:\n"
               "include guard, the includes the type needs, static arrays",
               R"(Write a whole header file that any number of units may include: a comment
naming the pictures by file name, the version of vfdconv and the options, an
include guard, \fB#include <stdint.h>\fR when the type needs it (and
\fB<avr/pgmspace.h>\fR for \fBPROGMEM\fR), and the arrays as \fBstatic\fR
definitions, so each unit that includes it may keep its own copy. The type
must then hold \fBconst\fR, \fBrom\fR or \fB__code\fR. The same pictures and
options give the same bytes wherever the files are.)",
               Completion::None, nullptr},
    OptionSpec{kSource, "source", 0, "FILE",
               "with --header -o FILE.h: the definitions in FILE, which includes\n"
               "the header, and extern declarations in the header; both are\n"
               "written, or neither",
               R"(With \fB\-\-header \-o\fR \fIFILE\fR.h: write the definitions into
\fIFILE\fR, which includes the header by its file name, and \fBextern\fR
declarations into the header, so that one copy is linked. Both files are
written atomically, or neither.)",
               Completion::Files, nullptr},
    OptionSpec{kBackground, "background", 0, "COLOUR",
               "the colour under transparent pixels: #RRGGBB, RRGGBB, black or\n"
               "white (default: the window's button face)",
               R"(The colour under transparent pixels and where the picture does not reach:
\fB#RRGGBB\fR, \fBRRGGBB\fR, \fBblack\fR or \fBwhite\fR. The default is the
window's button face (#EFEFEF), so that the output equals the window's.)",
               Completion::Words, "black white"},
    OptionSpec{kThreshold, "threshold", 0, "N",
               "light a dot when its blue byte (or --channel) is above N\n"
               "(0-255, default 128)",
               R"(Light a dot when its blue byte, or the value \fB\-\-channel\fR chooses, is above
\fIN\fR (0\(en255, default 128). With \fB\-\-dither\fR it is the dither's middle.)",
               Completion::None, nullptr},
    OptionSpec{kInvert, "invert", 0, nullptr, "light the dots that would be dark, and the reverse",
               "Light the dots that would be dark, and the reverse.", Completion::None, nullptr},
    OptionSpec{kRotate, "rotate", 0, "90|180|270", "turn the picture clockwise first",
               R"(Turn the picture clockwise by 90, 180 or 270 degrees before anything else.)", Completion::Words,
               "90 180 270"},
    OptionSpec{kMirror, "mirror", 0, nullptr, "mirror the turned picture left to right",
               "Mirror the picture left to right, after turning it.", Completion::None, nullptr},
    OptionSpec{kFlip, "flip", 0, nullptr, "flip the mirrored picture top to bottom",
               "Flip the picture top to bottom, after turning and mirroring it.", Completion::None, nullptr},
    OptionSpec{kFit, "fit", 0, nullptr, "scale the whole picture into the 140 x 16 dots, centred",
               R"(Scale the picture by the smaller of 140/\fIW\fR and 16/\fIH\fR, to whole pixels
rounded to the nearest (a half down), and centre it. Each dot is the average of
the exact source area it covers, composed over the background first.)",
               Completion::None, nullptr},
    OptionSpec{kFill, "fill", 0, nullptr, "scale the picture to cover all the dots, centred, the rest cut off",
               R"(As \fB\-\-fit\fR, with the larger of 140/\fIW\fR and 16/\fIH\fR: the picture covers
every dot and what reaches past the edges is cut off.)",
               Completion::None, nullptr},
    OptionSpec{kScale, "scale", 0, "WxH", "scale the picture to W x H pixels (e.g. 140x16), aspect not kept",
               R"(Scale the picture to exactly \fIW\fR\(mu\fIH\fR pixels, written with a lowercase
x (such as \fB140x16\fR), by the same area average; the aspect is not kept.)",
               Completion::None, nullptr},
    OptionSpec{kOffset, "offset", 0, "X,Y",
               "the picture's pixel X,Y lands on the top-left dot (negative moves\n"
               "the picture right or down)",
               R"(The pixel \fIX\fR,\fIY\fR of the turned (and, with \fB\-\-scale\fR, scaled) picture
lands on the display's top-left dot; negative values move the picture right or
down. What the picture does not cover shows the background.)",
               Completion::None, nullptr},
    OptionSpec{kCenter, "center", 0, nullptr, "place the picture (unscaled, or as --scale makes it) in the middle",
               R"(Place the picture, unscaled or as \fB\-\-scale\fR makes it, in the middle of the
140 \(mu 16 dots.)",
               Completion::None, nullptr},
    OptionSpec{kChannel, "channel", 0, "blue|red|green|luma",
               "the value the threshold applies to\n"
               "(default blue; luma is (299 R + 587 G + 114 B + 500) div 1000)",
               R"(The value of each dot's colour that \fB\-\-threshold\fR applies to: its
\fBblue\fR (the default), \fBred\fR or \fBgreen\fR byte, or \fBluma\fR,
(299 R + 587 G + 114 B + 500) div 1000.)",
               Completion::Words, "blue red green luma"},
    OptionSpec{kDither, "dither", 0, "none|floyd-steinberg|atkinson|ordered",
               "dither around the threshold\n"
               "(default none; ordered stays still from frame to frame)",
               R"(Dither the values with the threshold as their middle, in integers so that the
bytes are the same everywhere: \fBnone\fR (the default), \fBfloyd\-steinberg\fR or
\fBatkinson\fR error diffusion left to right on every row, or \fBordered\fR with
the 8 \(mu 8 Bayer matrix, which stays still from frame to frame.)",
               Completion::Words, "none floyd-steinberg atkinson ordered"},
    OptionSpec{kFormat, "format", 0, "c|bin", "the C array (default), or the 280 display bytes raw",
               R"(The C array (default), or the 280 display bytes raw, in the same order.
Binary is not written to a terminal.)",
               Completion::Words, "c bin"},
    OptionSpec{kFrames, "frames", 0, nullptr, "every frame of an animated GIF or WebP, as NAME[FRAMES][280]",
               R"(Every frame of an animated GIF or WebP, composed as a viewer shows it, as
\fINAME\fR[\fIFRAMES\fR][280] with each frame's delay in a comment.)",
               Completion::None, nullptr},
    OptionSpec{kPreview, "preview", 0, nullptr,
               "print the 16 rows of 140 dots ('#' lit, '.' dark); with\n"
               "-o NAME.png, a picture of the dots as the window draws them",
               R"(Print the 16 rows of 140 dots (\(oq#\(cq lit, \(oq.\(cq dark). With
\fB\-o\fR \fINAME\fR.png, write a picture of the dot matrix as the window draws it.)",
               Completion::None, nullptr},
    OptionSpec{kCheck, "check", 0, "ARRAY", "exit 0 if ARRAY holds the bytes the pictures give, else 1",
               R"(Exit 0 when \fIARRAY\fR (a C text or a 280-byte binary file) holds the bytes
the pictures give with the same options; otherwise exit 1 with one line for each
fault: a picture whose dots differ (how many, and the first), a count of frames
that differs, with several pictures a count of arrays that differs or a picture
whose array is not there, or an \fIARRAY\fR that cannot be read. With one
picture a single array is checked whatever its name, unless \fB\-\-name\fR names
the one wanted; among several arrays, the one of the picture's file name. An
empty \fIARRAY\fR is a usage error.)",
               Completion::Files, nullptr},
    OptionSpec{kDecode, "decode", 0, "ARRAY", "read a C array (or 280 raw bytes) and draw its dots",
               R"(Read a C array of 280 numbers (hex, decimal, octal, or binary as \fB0b10100000\fR
or Arduino's \fBB10100000\fR), or 280 raw bytes, and draw its dots, with
\fB\-o\fR \fIPICTURE\fR.png or \fB\-\-preview\fR.)",
               Completion::Files, nullptr},
    OptionSpec{kWatch, "watch", 0, nullptr,
               "with -o, convert again each time a picture is saved, a line\n"
               "for each run, until interrupted; a failed run keeps the file",
               R"(With \fB\-o\fR, convert, then convert again each time a picture is saved
(written, or written beside it and renamed over it, as editors do), printing a
line for each run (\(lqlogo.h: written from logo.png\(rq) or its error, until
SIGINT or SIGTERM end it after the run in progress, with status 0. A run that
fails leaves the file as the last good run wrote it; a picture that is deleted
is said on a line, and watched for its return. Not for standard input.)",
               Completion::None, nullptr},
    OptionSpec{kQuiet, "quiet", 0, nullptr, "print no notes, only errors",
               R"(Print no notes, such as the one when nothing of a picture larger than the
display but its top-left 140 \(mu 16 pixels reaches it; errors are still printed.)",
               Completion::None, nullptr},
    OptionSpec{kHelp, "help", 'h', nullptr, "show this help", "Show the options.", Completion::None, nullptr},
    OptionSpec{kVersion, "version", 'V', nullptr, "show the version", "Show the version.", Completion::None, nullptr},
    // Only the first word, and the usage lines and the man page's synopsis name it; a picture may follow.
    OptionSpec{kWindow, "window", 0, nullptr, nullptr, nullptr, Completion::None, nullptr, Reader::Window},
};

}  // namespace

// The span points into a constant array that lasts as long as the program, as do the literals its
// rows point to, so callers may keep pointers to names without copying them.
std::span<const OptionSpec> OptionTable() { return kOptions; }
