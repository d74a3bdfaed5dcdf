/*
 * Holds the command line's options as one table that carries, for each, its help and manual texts,
 * its completion and the code that takes its value. Every entry but --window has a function that
 * applies a typed value to a TypedOptions; several also have one that reads a finished Options and
 * gives the value to record, or nothing. Some choices, such as --fit and --scroll, wait as flags
 * in TypedOptions itself, while others go straight into its Options. OptionTable builds the table
 * once through MakeTable, which calls PresetList for the texts of --target.
 */
#include "command/option_table.h"

#include "command/option_values.h"
#include "output/c_type_words.h"
#include "view/dither.h"
#include "view/settings_words.h"
#include "view/tone.h"

namespace {

// A Choice pairs the word typed with the value it stands for. The same array gives the
// placeholder, the completion words, the words ParseChoice accepts and, through WordOf, the word
// to write back, so a row added here reaches all four at once.
constexpr std::array kAligns{
    Choice<Align>{"left", Align::Left},
    Choice<Align>{"center", Align::Center},
    Choice<Align>{"right", Align::Right},
};

// --rotate's turns; 0 is taken too, and said nowhere.
constexpr std::array kRotations{Choice<int>{"90", 90}, Choice<int>{"180", 180}, Choice<int>{"270", 270}};

using Shown = std::optional<std::string>;

// An option the output shows when `set`, with `value` after its name.
Shown ShownIf(bool set, std::string value = {}) { return set ? Shown(std::move(value)) : std::nullopt; }

// Sets an option that may be given one time, and throws a UsageError with the text `twice` when it
// already has a value. The test is on presence, not content, so an empty first value still counts
// as given. Callers that parse pass the parsed text as the argument, so an error from, say,
// ParseSection comes before the complaint about the repetition.
void Once(std::optional<std::string>& option, const std::string& value, const char* twice)
{
    if (option)
        throw UsageError(twice);
    option = value;
}

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items)
{
    std::string text;
    // The first item is tested before the last, so a single item gets no separator instead of "
    // and ". For three items the separators are "", ", " and " and ". No items would give an empty
    // string, but PresetList does not ask for that: its names hold at least the target at hand,
    // and its includes are tested first.
    for (std::size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// Fills each entry by position: long name, short letter or 0, placeholder of the value, help text,
// manual text, completion kind, completion words, the function that takes the typed value, the one
// that gives it back, then who reads the option and whether its value may be left out. Trailing
// fields that are not written keep their defaults, so an entry that needs a later one, as --invert
// does, must write nullptr for the function it goes without. An empty placeholder marks a switch,
// whose function ignores the value it is handed.
std::vector<OptionSpec> MakeTable()
{
    // A std::string, so that the texts of --type can join it to string literals with +.
    const std::string type(kDefaultType);
    // Help text is plain, while manual text is roff: \fB and \fI start bold and italic, \fR ends
    // them, and \- is a minus sign. A raw string keeps the source's line breaks, so rewrapping one
    // changes the text. Word lists, the count of colour names and the limits of --scroll and
    // --delay are spliced in and follow the code. Other figures are typed out, such as the 4096 of
    // --aligned, the 1 to 64 of --size and the defaults of --step and --delay, so a change to
    // those values needs the texts changed too.
    return {
        {"output", 'o', "FILE",
         "write to FILE (replaced whole, never left half-written; a hard\n"
         "link to it is not kept, a device or FIFO is written in place)",
         R"(Write to \fIFILE\fR: a temporary file beside it is renamed over it, so an error
never leaves it half written. A symbolic link is followed; the mode, owner and
group are kept, never setuid or setgid; a hard link is not kept; a device or
FIFO is written in place.)",
         Completion::Files, "",
         [](TypedOptions& t, const std::string& v) { Once(t.options.output, v, "-o given twice"); }},
        {"name", 0, "NAME",
         "name the array NAME instead of logo (one picture): a C\n"
         "identifier, no C or C++ keyword, not beginning with '_'.\n"
         "A name made from a file name gets a 'v' before a leading\n"
         "digit or '_', and a '_' after a keyword",
         R"(Name the array \fINAME\fR instead of logo (one picture only): a C identifier
that is no keyword of C or C++ and does not begin with \(oq_\(cq, which C reserves
at file scope. With several pictures each array is named after its file, with
a \(oqv\(cq before a leading digit or \(oq_\(cq and a \(oq_\(cq after a keyword,
so that \fB2nd\-screen.png\fR gives \fBv2nd_screen\fR and \fBnew.png\fR \fBnew_\fR.)",
         Completion::None, "", [](TypedOptions& t, const std::string& v) { t.options.name = ParseName(v); },
         [](const Options& o) { return o.name; }},
        {"type", 0, "TEXT",
         "the words before the name instead of '" + type + "',\ne.g. 'const uint8_t' or 'const uint8_t PROGMEM'",
         R"(The words before the array's name instead of \(lq)" + type + R"(\(rq, such as
\(lqconst uint8_t\(rq or \(lqconst uint8_t PROGMEM\(rq.)",
         Completion::None, "", [](TypedOptions& t, const std::string& v) { t.type = ParseType(v); },
         [](const Options& o) {
             // The words the array would have without --type: those of the chosen target, or
             // kDefaultType when no target is set. value_or covers a word that kTargets does not
             // hold, for which an empty TypeWords is compared instead.
             const std::string_view preset
                 = o.target ? ValueOf(kTargets, *o.target).value_or(TypeWords{}).type : kDefaultType;
             // A type that came from the target is thus recorded through --target alone, while one
             // that differs from the target's words is recorded as its own --type. A --type that
             // repeats the preset word for word is not recorded, as it changes nothing.
             return ShownIf(o.type != preset, o.type);
         }},
        {"target", 0, JoinedWords(kTargets, "|"),
         "the words for a compiler:\n" + PresetList(DocStyle::Help) + ";\n--type overrides them",
         R"(The words before the array's name for a compiler: )" + PresetList(DocStyle::Manual)
             + R"(. \fB\-\-type\fR overrides the words.)",
         Completion::Words, JoinedWords(kTargets, " "),
         [](TypedOptions& t, const std::string& v) {
             // The target's words go to targetType and not to the field that --type sets, so
             // neither option overwrites the other whichever comes first on the command line, and
             // --type can still win when the two are settled. A second --target replaces the
             // first.
             t.targetType = std::string(ParseChoice(kTargets, "--target", v, true).type);
             // The word is kept beside the type, because the functions that record --type and
             // --target look the preset up by it.
             t.options.target = v;
         },
         [](const Options& o) {
             // The first entry of kTargets is the default, as PresetList also says, so it is not
             // recorded. The comparison is by word: another target that shares the first one's
             // type is still recorded. value_or is needed because the argument is built even when
             // no target is set.
             return ShownIf(o.target && *o.target != kTargets.front().word, o.target.value_or(""));
         }},
        {"header", 0, "",
         "write a whole header file that any number of units may include:\n"
         "include guard, the includes the type needs, static arrays",
         R"(Write a whole header file that any number of units may include: a comment
naming the pictures by file name, the version of vfdconv and the options, an
include guard, \fB#include <stdint.h>\fR when the type needs it (and
\fB<avr/pgmspace.h>\fR for \fBPROGMEM\fR), and the arrays as \fBstatic\fR
definitions, so each unit that includes it may keep its own copy. The type
must then hold \fBconst\fR, \fBrom\fR or \fB__code\fR. The same pictures and
options give the same bytes wherever the files are.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.header = true; }},
        {"source", 0, "FILE",
         "with --header -o FILE.h: the definitions in FILE, which includes\n"
         "the header, and extern declarations in the header; both are\n"
         "written, or neither",
         R"(With \fB\-\-header \-o\fR \fIFILE\fR.h: write the definitions into
\fIFILE\fR, which includes the header by its file name, and \fBextern\fR
declarations into the header, so that one copy is linked. Both files are
written atomically, or neither: both must be files (a device or FIFO is
refused), and two names of one file, through a link or not, are refused.)",
         Completion::Files, "",
         [](TypedOptions& t, const std::string& v) { Once(t.options.source, v, "--source given twice"); }},
        {"attribute", 0, "TEXT",
         "what NAME_ATTR, after each array's declarator in --header's\n"
         "output, stands for unless the build defines it (avr, arm, c)",
         R"(With \fB\-\-header\fR: what \fINAME\fB_ATTR\fR stands for unless the build
defines it (\fB\-D\fINAME\fB_ATTR=\fR...). Each array's declaration, and an
animation's delays, carry \fINAME\fB_ATTR\fR after the declarator, defined empty
by default. \fITEXT\fR is one attribute of identifiers, numbers, string
literals, commas, balanced parentheses and spaces, such as
\(lq__attribute__((section(".rodata.logo"), aligned(4)))\(rq: no \(oq;\(cq,
braces, comment marks, \(oq#\(cq, backslash or line break. For \fBavr\fR,
\fBarm\fR and \fBc\fR; the compilers of \fBc18\fR, \fBxc8\fR and \fBsdcc\fR place
data by other words.)",
         Completion::None, "",
         [](TypedOptions& t, const std::string& v) {
             // What is stored is ParseAttribute's result and not the raw text, so the function
             // below records the parsed form.
             Once(t.options.attribute, ParseAttribute(v), "--attribute given twice");
         },
         [](const Options& o) { return o.attribute; }},
        {"section", 0, "NAME",
         "with --header: NAME_ATTR puts the arrays in the section NAME\n"
         "(letters, digits, '.', '_', '$'; arm and c)",
         R"(With \fB\-\-header\fR: \fINAME\fB_ATTR\fR holds
\fB__attribute__((section("\fINAME\fB")))\fR, after \fB\-\-attribute\fR's text, so
that a linker script can place the arrays. \fINAME\fR holds letters, digits,
\(oq.\(cq, \(oq_\(cq and \(oq$\(cq. For \fBarm\fR and \fBc\fR: avr\-gcc keeps a
\fBPROGMEM\fR array in its own .progmem section.)",
         Completion::None, "",
         [](TypedOptions& t, const std::string& v) {
             // Unlike --name, where a later value replaces an earlier one, a repeated --section is
             // refused, even with the same name.
             Once(t.options.section, ParseSection(v), "--section given twice");
         },
         [](const Options& o) { return o.section; }},
        {"aligned", 0, "N",
         "with --header: NAME_ATTR aligns the arrays to N bytes\n"
         "(a power of two up to 4096; avr, arm and c)",
         R"(With \fB\-\-header\fR: \fINAME\fB_ATTR\fR holds \fB__attribute__((aligned(\fIN\fB)))\fR
(beside \fB\-\-section\fR's, in one attribute), for DMA and the like. \fIN\fR is a
power of two up to 4096. For \fBavr\fR, \fBarm\fR and \fBc\fR.)",
         Completion::None, "",
         [](TypedOptions& t, const std::string& v) {
             // Once takes text, and this option is a number, so the test stands here. It comes
             // before the parsing: "--aligned 4 --aligned 3" is reported as given twice, not for
             // the 3, which is no power of two.
             if (t.options.aligned)
                 throw UsageError("--aligned given twice");
             t.options.aligned = ParseAligned(v);
         },
         [](const Options& o) { return ShownIf(o.aligned.has_value(), std::to_string(o.aligned.value_or(0))); }},
        {"background", 0, "COLOUR",
         "the colour under transparent pixels: #RGB, #RRGGBB, RRGGBB\nor one of CSS's "
             + std::to_string(kColourNames.size())
             + " colour names, such as black, white or\ngrey, in any case (default: the window's button face)",
         R"(The colour under transparent pixels and where the picture does not reach:
\fB#RGB\fR, \fB#RRGGBB\fR, \fBRRGGBB\fR, or one of the )"
             + std::to_string(kColourNames.size()) + R"( colour names of CSS,
in any case, such as \fBblack\fR, \fBwhite\fR, \fBgrey\fR or \fBrebeccapurple\fR.
The default is the window's button face (#EFEFEF), so that the output equals the window's.)",
         Completion::Words, JoinedWords(kColourNames, " "),
         [](TypedOptions& t, const std::string& v) { t.options.settings.background = ParseColour(v); }},
        {"threshold", 0, "N",
         "light a dot when its blue byte (or --channel) is above N\n"
         "(0-255, default 128); auto: Otsu's threshold of the dots",
         R"(Light a dot when its blue byte, or the value \fB\-\-channel\fR chooses, is above
\fIN\fR (0\(en255, default 128). \fBauto\fR takes Otsu's threshold of all the dots
(of every frame): the \fIt\fR that best parts the values at or below it from those
above, the smallest of a tie, 128 when all are the same; a header records it as
\fBauto (97)\fR. With \fB\-\-dither\fR it is the dither's middle.)",
         Completion::None, "",
         [](TypedOptions& t, const std::string& v) {
             // The later --threshold decides. "auto" sets the flag and leaves lit.threshold as it
             // was, so "--threshold 90 --threshold auto" ends with the flag true and 90 still
             // stored; the number alone does not tell what was asked for. "--threshold auto
             // --threshold 97" clears the flag and stores 97.
             t.options.settings.autoThreshold = IsAutoThreshold(v);
             // ParseThreshold gets whatever is not auto, malformed numbers included, so refusing
             // those is its task.
             if (!t.options.settings.autoThreshold)
                 t.options.settings.lit.threshold = ParseThreshold(v);
         }},
        {"invert", 0, "auto",
         "light the dots that would be dark, and the reverse;\n"
         "=auto: only when more than half of them would be lit",
         R"(Light the dots that would be dark, and the reverse. \fB\-\-invert=auto\fR
inverts them only when more than half of the 2240 dots (of all the frames) would
be lit, so that the ink, the smaller part, is lit.)",
         Completion::Words, "auto",
         [](TypedOptions& t, const std::string& v) {
             // A plain --invert arrives with an empty value, which the entry's last field allows.
             // The comparison is exact, so --invert=AUTO is refused just as --invert=yes is.
             if (!v.empty() && v != "auto")
                 throw UsageError("--invert takes no value, or =auto, not '" + v + "'");
             // Both fields are written at each use, so the last --invert decides: a plain one
             // gives autoInvert false and invert true, =auto gives the reverse. Setting one
             // without clearing the other would let "--invert --invert=auto" leave both true.
             t.options.settings.autoInvert = v == "auto";
             t.options.settings.lit.invert = v.empty();
         },
         nullptr, Reader::CommandLine, true},
        {"crop", 0, "WxH+X+Y",
         "cut the picture to W x H pixels from X,Y first, in the file's\n"
         "own pixels (an offset may be negative: 120x16-10+4)",
         R"(Cut the picture to \fIW\fR\(mu\fIH\fR pixels from its pixel \fIX\fR,\fIY\fR,
in the file's own pixels before any turn, as ImageMagick writes a geometry
(\fB120x16+10+4\fR); an offset may be negative (\fB120x16\-10+4\fR), and what
lies outside the picture is left out. One that leaves no pixel is refused.)",
         Completion::None, "", [](TypedOptions& t, const std::string& v) { t.options.settings.crop = ParseCrop(v); }},
        {"trim", 0, "", "cut away the margin of the top-left pixel's colour",
         R"(After \fB\-\-crop\fR, cut the picture to the smallest rectangle that holds every
pixel whose colour over the background differs from its top-left pixel's (the
union over an animation's frames, compared with the first frame's top-left
pixel); a picture of one colour is left whole. So a
transparent or plain margin does not count for \fB\-\-fit\fR.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.options.settings.trim = true; }},
        {"rotate", 0, JoinedWords(kRotations, "|"), "turn the picture clockwise first",
         "Turn the picture clockwise by " + JoinedWords(kRotations, ", ", " or ") + " degrees before anything else.",
         Completion::Words, JoinedWords(kRotations, " "),
         [](TypedOptions& t, const std::string& v) {
             // 0 is answered before ParseChoice, since kRotations does not hold it; adding it
             // there would also put it in the placeholder, the manual and the completion. As the
             // last --rotate decides, "--rotate 90 --rotate 0" ends with no turn.
             t.options.settings.placement.rotate = v == "0" ? 0 : ParseChoice(kRotations, "--rotate", v);
         }},
        {"mirror", 0, "", "mirror the turned picture left to right",
         "Mirror the picture left to right, after turning it.", Completion::None, "",
         [](TypedOptions& t, const std::string&) { t.options.settings.placement.mirror = true; }},
        {"flip", 0, "", "flip the mirrored picture top to bottom",
         "Flip the picture top to bottom, after turning and mirroring it.", Completion::None, "",
         [](TypedOptions& t, const std::string&) { t.options.settings.placement.flip = true; }},
        {"fit", 0, "", "scale the whole picture into the 140 x 16 dots, centred",
         R"(Scale the picture by the smaller of 140/\fIW\fR and 16/\fIH\fR, to whole pixels
rounded to the nearest (a half down), and centre it. Each dot is the average of
the exact source area it covers, composed over the background first.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.fit = true; }},
        {"fill", 0, "", "scale the picture to cover all the dots, centred, the rest cut off",
         R"(As \fB\-\-fit\fR, with the larger of 140/\fIW\fR and 16/\fIH\fR: the picture covers
every dot and what reaches past the edges is cut off.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.fill = true; }},
        {"scale", 0, "WxH",
         "scale the picture to W x H pixels (e.g. 140x16), aspect not kept;\n"
         "Wx or xH keep it",
         R"(Scale the picture to exactly \fIW\fR\(mu\fIH\fR pixels, written with a lowercase
x (such as \fB140x16\fR), by the same area average; the aspect is not kept.
\fIW\fBx\fR and \fBx\fIH\fR keep it: the other side is the picture's times
\fIW\fR/width or \fIH\fR/height, rounded as \fB\-\-fit\fR rounds, at least 1.)",
         Completion::None, "",
         [](TypedOptions& t, const std::string& v) {
             // The size goes into the placement, while the flag beside it notes that --scale was
             // typed. --fit and --fill set flags of the same kind, so which of the three were
             // given can be seen without looking into the size.
             t.options.settings.placement.size = ParseScale(v);
             t.scale = true;
         }},
        {"offset", 0, "X,Y",
         "the picture's pixel X,Y lands on the top-left dot (negative moves\n"
         "the picture right or down)",
         R"(The pixel \fIX\fR,\fIY\fR of the turned (and, with \fB\-\-scale\fR, scaled) picture
lands on the display's top-left dot; negative values move the picture right or
down. What the picture does not cover shows the background.)",
         Completion::None, "",
         [](TypedOptions& t, const std::string& v) { t.options.settings.placement.offset = ParseOffset(v); }},
        {"center", 0, "", "place the picture (unscaled, or as --scale makes it) in the middle",
         R"(Place the picture, unscaled or as \fB\-\-scale\fR makes it, in the middle of the
140 \(mu 16 dots.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.options.settings.placement.center = true; }},
        {"channel", 0, JoinedWords(kChannels, "|"),
         "the value the threshold applies to\n"
         "(default blue; luma is (299 R + 587 G + 114 B + 500) div 1000)",
         R"(The value of each dot's colour that \fB\-\-threshold\fR applies to: its
\fBblue\fR (the default), \fBred\fR or \fBgreen\fR byte, or \fBluma\fR,
(299 R + 587 G + 114 B + 500) div 1000.)",
         Completion::Words, JoinedWords(kChannels, " "),
         [](TypedOptions& t, const std::string& v) {
             // Stored and not applied here, so --channel, --gamma, --dither and --threshold give
             // the same settings in any order on the command line. When the picture is converted,
             // the channel picks the value, gamma changes it, and the dither and threshold come
             // last.
             t.options.settings.channel = ParseChoice(kChannels, "--channel", v);
         }},
        {"gamma", 0, "G",
         "raise each dot's value v to round(255 (v / 255)^(1 / G))\n"
         "before the threshold (0.1-10, default 1; above 1 lightens)",
         R"(Each dot's value \fIv\fR, after the composition and the area average, becomes
round(255 \(mu (\fIv\fR/255)^(1/\fIG\fR)), a half up, before the threshold and the
dither: \fIG\fR from 0.1 to 10 with up to three decimals; above 1 lightens the mid-tones.)",
         Completion::None, "", [](TypedOptions& t, const std::string& v) { t.options.settings.gamma = ParseGamma(v); }},
        {"dither", 0, JoinedWords(kDithers, "|"),
         "dither around the threshold\n"
         "(default none; ordered stays still from frame to frame)",
         R"(Dither the values with the threshold as their middle, in integers so that the
bytes are the same everywhere: \fBnone\fR (the default), \fBfloyd\-steinberg\fR or
\fBatkinson\fR error diffusion left to right on every row, or \fBordered\fR with
the 8 \(mu 8 Bayer matrix, which stays still from frame to frame.)",
         Completion::Words, JoinedWords(kDithers, " "),
         [](TypedOptions& t, const std::string& v) {
             t.options.settings.dither = ParseChoice(kDithers, "--dither", v);
         }},
        {"format", 0, JoinedWords(kFormats, "|"), "the C array (default), or the 280 display bytes raw",
         R"(The C array (default), or the 280 display bytes raw, in the same order.
Binary is not written to a terminal.)",
         Completion::Words, JoinedWords(kFormats, " "),
         [](TypedOptions& t, const std::string& v) { t.format = ParseChoice(kFormats, "--format", v); }},
        {"frames", 0, "", "every frame of an animated GIF or WebP, as NAME[FRAMES][280]",
         R"(Every frame of an animated GIF or WebP, composed as a viewer shows it, as
\fINAME\fR[\fIFRAMES\fR][280] with each frame's delay in a comment.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.options.settings.frames = true; }},
        {"text", 0, "TEXT",
         "draw TEXT (UTF-8; \\n or a line feed starts a line, \\\\ is a\n"
         "backslash) in white on black, the picture the other options take",
         R"(Draw \fITEXT\fR (UTF\-8) in the font's glyphs, lit on dark, into a 140 \(mu 16
picture that every other option then takes as it takes a picture file. \fB\\n\fR or
a line feed starts a new line and \fB\\\\\fR is a backslash; another backslash,
a control character or bytes that are not UTF\-8 are refused. The block of \fIn\fR
lines of \fIH\fR rows has its top at row (16 \(mi \fIn H\fR) div 2 and line \fIi\fR its
baseline at top + \fIi H\fR + ascent; each glyph is drawn at the pen plus its left
bearing, and ink outside its line's box is clipped. A block taller than 16 rows
is refused; a line wider than 140 columns is cut at the edge, with a note. With
\fB\-\-scroll\fR the lines are laid out as wide as the widest, and scroll whole.)",
         Completion::None, "",
         [](TypedOptions& t, const std::string& v) { Once(t.options.text, v, "--text given twice"); },
         [](const Options& o) { return ShownIf(o.text.has_value(), o.text.value_or("")); }},
        {"align", 0, JoinedWords(kAligns, "|"), "where --text's lines start (default center)",
         R"(Where each line of \fB\-\-text\fR starts, for a line of \fIw\fR columns (the sum of its
advances): column 0, (140 \(mi \fIw\fR) div 2 (the default) or 140 \(mi \fIw\fR, every
division rounded toward minus infinity.)",
         Completion::Words, JoinedWords(kAligns, " "),
         [](TypedOptions& t, const std::string& v) {
             t.options.textStyle.align = ParseChoice(kAligns, "--align", v);
             // "--align center" leaves the style equal to its default, so the style cannot tell
             // whether the option was typed. This flag keeps that fact.
             t.align = true;
         },
         [](const Options& o) {
             // Compared with a freshly built TextStyle and not with a named alignment, so the
             // record follows a change of the default. With center as the default, "--align left"
             // is recorded as "left" and "--align center" is not recorded.
             return ShownIf(o.textStyle.align != TextStyle{}.align, std::string(WordOf(kAligns, o.textStyle.align)));
         }},
        {"kerning", 0, "", "move --text's pen by the font's kerning pairs",
         R"(Move the pen of \fB\-\-text\fR by the font's kerning of each pair, in whole
pixels; without it the pen moves by the advances alone, as a font table's
drawing function moves it.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.options.textStyle.kerning = true; },
         [](const Options& o) { return ShownIf(o.textStyle.kerning); }},
        {"font-table", 0, "",
         "write a header of the font's glyphs in the display's layout,\n"
         "with NAME_draw and NAME_width for firmware (NAME: font)",
         R"(Write a header (or, with \fB\-\-source\fR, a header and its definitions) that
firmware draws text with: \fINAME\fB_LINE_HEIGHT\fR, \fINAME\fB_ASCENT\fR,
\fINAME\fB_BANDS\fR (1 for lines of up to 8 rows, else 2) and \fINAME\fB_GLYPHS\fR; the
tables \fINAME\fB_advances\fR, \fINAME\fB_bearings\fR (signed),
\fINAME\fB_offsets\fR (\fINAME\fB_GLYPHS\fR + 1 columns into the data, so that a glyph's
width is the difference of two), \fINAME\fB_codes\fR (sorted) and
\fINAME\fB_bitmaps\fR (each glyph its columns from the left, each column its band bytes
from the top of the line box, bit 7 a band's top row), with the words of
\fB\-\-target\fR or \fB\-\-type\fR; and \fBint \fINAME\fB_draw(unsigned char image[280],
int x, int y, const char *text)\fR, which ORs UTF\-8 text into a display image with
the pen at column \fIx\fR and the line box's top at row \fIy\fR, and
\fBint \fINAME\fB_width(const char *text)\fR. \fINAME\fR is \fBfont\fR unless
\fB\-\-name\fR gives it.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.fontTable = true; },
         [](const Options& o) {
             // A finished Options tells a font table by its kind, and two kinds write one. With
             // FontTableAndSource left out of the test, a table split into header and source would
             // be recorded without --font-table.
             return ShownIf(o.kind == Options::Kind::FontTable || o.kind == Options::Kind::FontTableAndSource);
         }},
        {"chars", 0, "CHARS",
         "the characters of --font-table: ranges such as ' -~' and\n"
         "single characters, in UTF-8 (default ' -~')",
         R"(The characters of \fB\-\-font\-table\fR, in UTF\-8: single characters and ranges
\fIfirst\fB\-\fIlast\fR, such as \(lq \-~\(rq for ASCII's space to tilde (the default)
or \(lq \-~\(de\(:a\(:o\(:u\(ss\(rq; a \(oq\-\(cq first or last stands for itself. A
reversed range and a control character are refused.)",
         Completion::None, "",
         [](TypedOptions& t, const std::string& v) { Once(t.options.chars, v, "--chars given twice"); },
         [](const Options& o) { return ShownIf(o.chars.has_value(), o.chars.value_or("")); }},
        {"chars-file", 0, "FILE", "the characters of --font-table: every one that FILE holds",
         R"(The characters of \fB\-\-font\-table\fR: every character of \fIFILE\fR
(UTF\-8, at most 1 MiB), but its line breaks and other control characters, so
that a translation file gives the table of its own language.)",
         Completion::Files, "",
         [](TypedOptions& t, const std::string& v) { Once(t.options.charsFile, v, "--chars-file given twice"); },
         [](const Options& o) {
             // The file's name is recorded without its folders, so the record does not depend on
             // where the file lies: lang/de.txt gives de.txt. Without a slash rfind gives npos,
             // and npos + 1 wraps to 0, which takes the name whole. The same holds for the empty
             // text that value_or gives when there is no file.
             return ShownIf(o.charsFile.has_value(),
                            o.charsFile.value_or("").substr(o.charsFile.value_or("").rfind('/') + 1));
         }},
        {"scroll", 0, "",
         "scroll a picture wider than the display through it, as frames:\n"
         "it enters at the right edge and leaves at the left",
         R"(Scroll the picture, placed with the placement options at its full width (\fB\-\-fit\fR
and \fB\-\-fill\fR scale its height to the 16 rows, its width unbounded), through the
display: the strip is the picture between 140 dark columns before and after it, and
frame \fIk\fR shows the strip's 140 columns from \fIk\fR \(mu \fB\-\-step\fR, for
\(lc(\fIW\fR + 140) / step\(rc frames, each \fB\-\-delay\fR long. The frames are
written as \fB\-\-frames\fR writes them. A strip may have )"
             + std::to_string(kDefaultLimits.stripColumns) + R"( columns.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.scroll = true; },
         [](const Options& o) { return ShownIf(o.scroll && !o.strip); }},
        {"strip", 0, "",
         "with --header: the strip of --scroll as NAME_strip_upper and\n"
         "NAME_strip_lower, and NAME_window(image, offset) to show it",
         R"(With \fB\-\-header\fR: instead of the frames of \fB\-\-scroll\fR, the strip itself,
each band's bytes of every column as \fINAME\fB_strip_upper\fR[\fINAME\fB_STRIP_WIDTH\fR] and
\fINAME\fB_strip_lower\fR, and \fBstatic inline void \fINAME\fB_window(unsigned char
image[280], offset)\fR, which copies the strip's 140 columns from \fIoffset\fR into a
display image: frame \fIk\fR of \fB\-\-scroll\fR is \fINAME\fB_window(image, \fIk\fR \(mu step).)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.options.strip = true; },
         [](const Options& o) { return ShownIf(o.strip); }},
        {"step", 0, "N", "with --scroll: the columns a frame moves (default 1)",
         R"(With \fB\-\-scroll\fR or \fB\-\-strip\fR: the columns the strip moves a frame,
from 1 (the default) to the strip's width.)",
         Completion::None, "", [](TypedOptions& t, const std::string& v) { t.step = ParseStep(v); },
         [](const Options& o) {
             return ShownIf(o.scroll && o.scroll->step != ScrollTiming{}.step, std::to_string(o.scroll->step));
         }},
        {"delay", 0, "MS", "with --scroll: each frame's time in milliseconds (default 40)",
         R"(With \fB\-\-scroll\fR or \fB\-\-strip\fR: each frame's time in milliseconds,
from 1 to )" + std::to_string(kMostDelayMs)
             + R"( (default 40).)",
         Completion::None, "", [](TypedOptions& t, const std::string& v) { t.delay = ParseDelay(v); },
         [](const Options& o) {
             return ShownIf(o.scroll && o.scroll->delayMs != ScrollTiming{}.delayMs, std::to_string(o.scroll->delayMs));
         }},
        {"compress", 0, JoinedWords(kCodings, "|"),
         "with --frames or --scroll, and --header, code the frames:\nrle, delta from the frame before, or auto, the "
         "shortest\nof each; the header holds NAME_decode(index, image)",
         R"(With \fB\-\-frames\fR or \fB\-\-scroll\fR, and \fB\-\-header\fR, keep the frames coded, each one run-length coded
(\fBrle\fR), coded from the frame before (\fBdelta\fR: unchanged bytes skipped, copies, a shift
of both bands) or, with \fBauto\fR, in whichever ops code it shortest; the first frame is never a
delta, and a frame that no op makes shorter stays raw. The header holds
\fINAME\fR_coded, \fINAME\fR_offsets and \fINAME\fR_decode(\fIindex\fR, \fIimage\fR), which turns
\fIimage\fR, holding frame \fIindex\fR \- 1, into frame \fIindex\fR.)",
         Completion::Words, JoinedWords(kCodings, " "),
         [](TypedOptions& t, const std::string& v) { t.options.compress = ParseChoice(kCodings, "--compress", v); },
         [](const Options& o) {
             // The conditional guards *o.compress, because an argument of ShownIf is evaluated
             // whether or not the option is set, and reading an empty optional is undefined
             // behaviour.
             return ShownIf(o.compress.has_value(), o.compress ? std::string(WordOf(kCodings, *o.compress)) : "");
         }},
        {"preview", 0, JoinedWords(kPreviewStyles, "|"),
         "print the dots as text:\n"
         "ascii 16 rows of 140, '#' lit, '.' dark (the default),\n"
         "blocks 8 lines of 140 half blocks, two rows a character,\n"
         "braille 4 lines of 70 cells of 2 x 4 dots, for 80 columns;\n"
         "with -o NAME.png, a picture of the dots as the window draws them",
         R"(Print the 16 rows of 140 dots (\(oq#\(cq lit, \(oq.\(cq dark), which
\fB\-\-preview=ascii\fR says too. \fB\-\-preview=blocks\fR prints two rows a character in
8 lines of 140 characters (the upper half block, the lower, the full block, or a space);
\fB\-\-preview=braille\fR prints 2 \(mu 4 dots a character in 4 lines of
70 braille cells, which fit a terminal of 80 columns. Both are UTF-8, and the value is
given only after \(oq=\(cq. With \fB\-o\fR \fINAME\fR.png and no style, write a picture of the dot matrix as
the window draws it. Of frames (\fB\-\-frames\fR, \fB\-\-scroll\fR), \fB\-o\fR \fINAME\fR.png draws every
frame one below the other, numbered at its left, and \fB\-o\fR \fINAME\fR.gif writes an animated GIF that loops, each frame
shown for its delay to the nearest hundredth of a second, at least 0.02 s.)",
         Completion::Words, JoinedWords(kPreviewStyles, " "),
         [](TypedOptions& t, const std::string& v) {
             t.preview = true;
             t.options.previewStyle = ParseChoice(kPreviewStyles, "--preview", v);
         },
         nullptr, Reader::CommandLine, true},
        {"check", 0, "ARRAY", "exit 0 if ARRAY holds the bytes the pictures give, else 1",
         R"(Exit 0 when \fIARRAY\fR (a C text or a 280-byte binary file) holds the bytes
the pictures give with the same options; otherwise exit 1 with one line for each
fault: a picture whose dots differ (how many, and the first), a count of frames
that differs, with several pictures a count of arrays that differs or a picture
whose array is not there, or an \fIARRAY\fR that cannot be read. With one
picture a single array is checked whatever its name, unless \fB\-\-name\fR names
the one wanted; among several arrays, the one of the picture's file name.
What \fB#if 0\fR holds, up to its \fB#else\fR or \fB#endif\fR, is left out, as a
compiler leaves it out. An empty \fIARRAY\fR is a usage error.
A header made by \fB\-\-header\fR records its pictures and options: with no
picture, \fB\-\-check\fR converts the recorded pictures, found by their names
beside the header and then in each \fB\-\-search\fR folder, with the recorded
options; with pictures, it takes the recorded options unless the command gives
options that shape the dots, which then replace them all.)",
         Completion::Files, "",
         [](TypedOptions& t, const std::string& v) {
             // An empty value is most often an unset variable in a script: never taken as no check.
             if (v.empty())
                 throw UsageError("--check needs an array file, and its value is empty");
             // A later --check replaces an earlier one. Nothing but emptiness is tested here: an
             // ARRAY that cannot be read is a fault of the check itself, with exit status 1, and
             // not a usage error.
             t.options.check = v;
         }},
        {"decode", 0, "ARRAY", "read a C array (or 280 raw bytes) and draw its dots",
         R"(Read a C array of 280 numbers (hex, decimal, octal, or binary as \fB0b10100000\fR
or Arduino's \fBB10100000\fR), or 280 raw bytes, and draw its dots, with
\fB\-o\fR \fIPICTURE\fR.png or \fB\-\-preview\fR. Of frames (a frames header, or a file of whole
280-byte displays that does not read as C text), every frame is drawn, one below the other;
with \fB\-\-preview \-o\fR \fINAME\fR.gif, as an animated GIF of the dot matrix, each frame
for its delay in the array's \fINAME\fR_delays_ms, or 40 ms where it has none.)",
         Completion::Files, "", [](TypedOptions& t, const std::string& v) { t.decode = v; }},
        {"search", 0, "DIR", "with --check and a header: look for its pictures in DIR too",
         R"(With \fB\-\-check\fR: look for the pictures a header records in \fIDIR\fR
when they are not beside the header; may be given again, and the folders are
searched in turn.)",
         Completion::Files, "",
         [](TypedOptions& t, const std::string& v) {
             // Tested before the folder is added, so the list of folders never gains an empty
             // entry from here.
             if (v.empty())
                 throw UsageError("--search needs a folder, and its value is empty");
             // Added at the end, where --check replaces its value, so the folders stay in the
             // order typed, which is the order of the search: "--search a --search b" looks in a
             // before b, and in both after the header's own folder.
             t.options.search.push_back(v);
         }},
        {"watch", 0, "",
         "with -o, convert again each time a picture is saved, a line\n"
         "for each run, until interrupted; a failed run keeps the file",
         R"(With \fB\-o\fR, convert, then convert again each time a picture is saved
(written, or written beside it and renamed over it, as editors do), printing a
line for each run (\(lqlogo.h: written from logo.png\(rq) or its error, until
SIGINT or SIGTERM end it after the run in progress, with status 0. A run that
fails leaves the file as the last good run wrote it; a picture that is deleted
is said on a line, and watched for its return. Not for standard input.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.options.watch = true; }},
        {"font", 0, "FONT",
         "the font of --text or --font-table: a file (BDF, PCF, OTB,\n"
         "TTF, OTF) or a fontconfig pattern ('DejaVu Sans:bold');\n"
         "by default Spleen 8x16 for a line, Spleen 5x8 for two",
         R"(With \fB\-\-text\fR or \fB\-\-font\-table\fR: the font, a file that FreeType
opens (BDF, PCF or PCF.gz, OTB, TTF, OTF) or a fontconfig pattern such as
\(lqDejaVu Sans:bold\(rq. A pattern is taken only when the font fontconfig finds is
of the family asked for (case aside), or the family is \fBmonospace\fR,
\fBsans\-serif\fR or \fBserif\fR; bitmap fonts, which Debian's fontconfig hides,
are named by their file. Without it, Spleen 8x16 for one line and Spleen 5x8
for two.)",
         Completion::Files, "",
         [](TypedOptions& t, const std::string& v) { Once(t.options.font, ParseFont(v), "--font given twice"); },
         [](const Options& o) {
             // A file by its name alone, as the pictures are.
             const std::string font = o.font.value_or("");
             // A fontconfig pattern without a slash passes whole, since npos + 1 is 0: "DejaVu
             // Sans:bold" stays as it is, while fonts/small.bdf becomes small.bdf. The record
             // therefore names a font file without saying where it lies.
             return ShownIf(o.font.has_value(), font.substr(font.rfind('/') + 1));
         }},
        {"size", 0, "N",
         "the font's size: a bitmap font's strike of N-row lines, an\n"
         "outline font's N pixels per em (1-64; by default the largest\n"
         "whose lines fit)",
         R"(With \fB\-\-text\fR or \fB\-\-font\-table\fR: of a bitmap font, the strike
whose lines are \fIN\fR rows high; of an outline font, \fIN\fR pixels per em,
drawn in FreeType's monochrome mode with its hinting. By default, the largest
whose lines all fit the 16 rows. 1 to 64.)",
         Completion::None, "",
         [](TypedOptions& t, const std::string& v) {
             // As with --aligned, the value is a number that Once cannot hold, and the repetition
             // is refused before the second value is parsed.
             if (t.options.fontSize)
                 throw UsageError("--size given twice");
             // The number is all that can be judged here, because --font may still follow on the
             // command line; whether the font has a strike of this size is a question for the time
             // it is opened.
             t.options.fontSize = ParseFontSize(v);
         },
         [](const Options& o) { return ShownIf(o.fontSize.has_value(), std::to_string(o.fontSize.value_or(0))); }},
        {"quiet", 0, "", "print no notes, only errors",
         R"(Print no notes, such as the one when nothing of a picture larger than the
display but its top-left 140 \(mu 16 pixels reaches it; errors are still printed.)",
         Completion::None, "", [](TypedOptions& t, const std::string&) { t.options.quiet = true; }},
        {"help", 'h', "", "show this help", "Show the options.", Completion::None, "",
         [](TypedOptions& t, const std::string&) { t.options.kind = Options::Kind::Help; }},
        {"version", 'V', "", "show the version", "Show the version.", Completion::None, "",
         [](TypedOptions& t, const std::string&) { t.options.kind = Options::Kind::Version; }},
        // Only the first word, and the usage lines and the man page's synopsis name it; a picture may follow.
        {"window", 0, "", "", "", Completion::None, "", nullptr, nullptr, Reader::Window},
    };
}

}  // namespace

// Gives every caller the same table. It is built at the first call and not at program start, and
// the language guarantees a single build even when several threads arrive together. The vector is
// const and lives until static objects are destroyed at exit, so a caller may keep references to
// entries and their texts while the program runs.
const std::vector<OptionSpec>& OptionTable()
{
    // Nothing that MakeTable calls may call OptionTable in turn: entering this initialisation
    // again before it ends is undefined behaviour. PresetList keeps to this by reading kTargets
    // directly.
    static const std::vector<OptionSpec> table = MakeTable();
    return table;
}

// Lists the presets of --target as one run of text for the help, the manual or Markdown. A group
// of targets becomes its names, the quoted type and its notes in parentheses, such as "a and b 'T'
// (the default)" in the help. The help leaves out the presets' own notes and includes and starts a
// line for each group; the other styles give both and stay on one line. No full stop or line break
// ends the text, so MakeTable adds its own punctuation after it.
std::string PresetList(DocStyle style)
{
    // Marks what is typed or written literally: bold in the manual, backquotes in Markdown, and
    // nothing in the help. Target names and include names both pass through it.
    const auto word = [&](std::string_view text) {
        return style == DocStyle::Manual  ? "\\fB" + std::string(text) + "\\fR"
            : style == DocStyle::Markdown ? "`" + std::string(text) + "`"
                                          : std::string(text);
    };
    // Marks the type's words, which may hold spaces, so they need quotes to show where they begin
    // and end, in the help too, where `word` adds nothing. The manual gets roff's double quotation
    // marks, and Markdown the same backquotes as a name.
    const auto quoted = [&](std::string_view text) {
        return style == DocStyle::Manual  ? "\\(lq" + std::string(text) + "\\(rq"
            : style == DocStyle::Markdown ? "`" + std::string(text) + "`"
                                          : "'" + std::string(text) + "'";
    };
    // Presets of the same words and note are listed together, where the first of them stands.
    std::string list;
    // A turn that is not skipped writes one whole group. Say targets 0 and 2 are the same and 1
    // differs: turn 0 writes 0 and 2 together, turn 1 writes 1, and turn 2 finds 0 equal to itself
    // and writes nothing. The order of kTargets thus decides the order of the groups and of the
    // names within them.
    for (std::size_t i = 0; i < kTargets.size(); ++i) {
        const TypeWords& words = kTargets[i].value;
        // The type and the note must both agree, because the note in the parentheses speaks for
        // the whole group. Targets with one type but different notes stay apart even in the help,
        // where the notes are not shown.
        const auto same = [&](std::size_t j) {
            return kTargets[j].value.type == words.type && kTargets[j].value.note == words.note;
        };
        // Becomes true when an earlier target matches, which means that target's group has already
        // named this one.
        bool listed = false;
        for (std::size_t j = 0; j < i; ++j)
            listed = listed || same(j);
        if (listed)
            continue;
        std::vector<std::string> names, notes;
        // The scan starts at i itself, so names is never empty. It need not look back, since a
        // match before i would have ended the turn above.
        for (std::size_t j = i; j < kTargets.size(); ++j)
            if (same(j))
                names.push_back(word(kTargets[j].word));
        // Target 0 has nothing before it, so its turn is never skipped and this note appears
        // exactly once. Targets that share its type and note stand under it too, though the test
        // in --target's record treats just the first word as the default.
        if (i == 0)
            notes.push_back("the default");
        // An empty note is left out here, as it would otherwise show as empty parentheses or a
        // stray comma.
        if (style != DocStyle::Help && !words.note.empty())
            notes.push_back(std::string(words.note));
        std::vector<std::string> includes;
        // The includes are worked out from the type's words and not stored with the preset, so
        // changing a preset's type changes them with it. A type that needs none leaves the list
        // empty, and the "with" note is dropped.
        for (const std::string& include : TypeIncludes(std::string(words.type)))
            includes.push_back(word("<" + include + ">"));
        if (style != DocStyle::Help && !includes.empty())
            notes.push_back("with " + Listed(includes));
        std::string notesText;
        // The first note opens the parenthesis and later ones follow a comma: "the default" and
        // "with <stdint.h>" give " (the default, with <stdint.h>)". Without notes the text stays
        // empty, which the line that joins the group tests to leave out the closing parenthesis
        // too.
        for (const std::string& note : notes)
            notesText += (notesText.empty() ? " (" : ", ") + note;
        // An empty list means this is the first group, which gets no separator. Testing i instead
        // would give the same result today, but the list itself also stays right if the first
        // target were ever skipped.
        list += std::string(list.empty()                  ? ""
                                : style == DocStyle::Help ? ",\n"
                                                          : ", ")
            + Listed(names) + " " + quoted(words.type) + notesText + (notesText.empty() ? "" : ")");
    }
    return list;
}
