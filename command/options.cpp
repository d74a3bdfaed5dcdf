/*
 * Reads the command line in two steps. ParseTyped goes through the words and lets each option's
 * table row write into a TypedOptions; Decided then checks the options against each other, so the
 * order they were typed in does not matter to a conflict. The checks share that one TypedOptions
 * and their order counts: the type is settled before the storage and attribute checks read it, and
 * the scroll timing before the output's kind is chosen. --help or --version ends the first step
 * and skips the second. Refusals leave as UsageError.
 */
#include "command/options.h"

#include <algorithm>

#include "command/option_table.h"
#include "output/c_type_words.h"

namespace {

// The row of an option by its whole name, or by its letter; never by a part of a name, which
// a later option could make ambiguous.
const OptionSpec* Find(std::string_view name, char letter)
{
    // A letter of 0 means the search goes by name. Rows meant for another reader are passed over,
    // so their names count as unknown here.
    for (const OptionSpec& option : OptionTable())
        if (option.reader == Reader::CommandLine && (letter != 0 ? option.letter == letter : option.name == name))
            return &option;
    return nullptr;
}

// The value of an option whose value is left out: the first of its words, or nothing when its
// value names one word alone (--invert, --invert=auto).
std::string FirstWord(const OptionSpec& option)
{
    // A '|' in the value's description marks a choice of words. With no space in `words`, find
    // gives npos and substr takes the whole of it.
    if (option.value.find('|') == std::string::npos)
        return {};
    return option.words.substr(0, option.words.find(' '));
}

// Asked while the words are still being read, before CheckedKind settles the kind of an ordinary
// run.
bool Ends(const TypedOptions& typed)
{
    return typed.options.kind == Options::Kind::Help || typed.options.kind == Options::Kind::Version;
}

// The placement options that cannot go together.
void CheckPlacement(const TypedOptions& typed)
{
    const bool fit = typed.fit, fill = typed.fill;
    const Placement& placement = typed.options.settings.placement;
    if (fit && fill)
        throw UsageError("--fit and --fill go separately");
    // typed.scale says just that --scale was given; the Placement::Scale value is worked out in
    // Decided, after this check.
    if (typed.scale && (fit || fill))
        throw UsageError(std::string("--scale and ") + (fit ? "--fit" : "--fill") + " go separately");
    if (placement.offset && (fit || fill))
        throw UsageError(std::string("--offset and ") + (fit ? "--fit" : "--fill")
                         + " go separately: they place the picture themselves");
    if (placement.offset && placement.center)
        throw UsageError("--center and --offset go separately");
}

// Where a header puts its arrays: what --type, --header and --source allow together.
void CheckStorage(const TypedOptions& typed)
{
    const Options& options = typed.options;
    // Past this line a set source means a set output too, which is why the checks below can
    // dereference options.output without asking.
    if (options.source && ((!typed.header && !typed.fontTable) || !options.output))
        throw UsageError("--source writes the definitions beside a header: it needs --header and -o FILE.h");
    if (options.source && (typed.preview || typed.decode))
        throw UsageError("--source writes arrays: it takes no --preview or --decode");
    if (options.source && *options.source == *options.output)
        throw UsageError("--source names the same file as -o");
    if (options.source && options.source->empty())
        throw UsageError("--source needs a file name");
    // The name checked is what follows the last '/': "out/logo.h" gives "logo.h". Without a '/',
    // rfind gives npos, npos + 1 wraps to 0, and the whole name is checked.
    if (options.source
        && options.output->substr(options.output->rfind('/') + 1).find_first_of("\"\\\n") != std::string::npos)
        throw UsageError("--source includes the header by its file name, which cannot hold '\"', '\\' or a line feed");
    // The rules on type words below concern definitions in a header or a font table; arrays
    // printed as plain C text may carry any type.
    if (!typed.header && !typed.fontTable)
        return;
    if (options.source && (HasTypeWord(options.type, "static") || HasTypeWord(options.type, "extern")))
        throw UsageError("--source links one copy of the arrays: --type takes no static or extern with it");
    if (HasTypeWord(options.type, "extern"))
        throw UsageError("--header defines the arrays: --type takes no extern (--source FILE.c declares them so)");
    if (!options.source && !IsReadOnlyType(options.type))
        throw UsageError("--header defines static arrays, and one that is not const warns in every unit that does not "
                         "use it: give --type const, rom or __code, or write the definitions with --source FILE.c");
}

// The preset whose compiler reads the header: --target's, or the one that words of --type, or
// the default's, name alone (plain words may be any compiler's: GCC's, most likely).
std::string_view Compiler(const TypedOptions& typed)
{
    // --target decides the compiler even when --type is given too, although the type words then
    // come from --type. The target is found again by comparing its type text, so of two targets
    // with equal types the first in kTargets would be named.
    if (typed.targetType)
        for (const auto& target : kTargets)
            if (target.value.type == *typed.targetType)
                return target.word;
    const std::string& type = typed.options.type;
    if (HasTypeWord(type, "rom"))
        return "c18";
    if (HasTypeWord(type, "__code"))
        return "sdcc";
    // An empty name matches none of the refusals in CheckAttribute, so a type without a telling
    // word lets the attributes through.
    return HasTypeWord(type, "PROGMEM") ? "avr" : "";
}

// --attribute, --section and --aligned: GCC's words, where the header's compiler takes them.
void CheckAttribute(const TypedOptions& typed)
{
    const Options& options = typed.options;
    // Names the first one given, in this order, for the messages. It says "--aligned" even when
    // none is given, but the next check returns before that is used.
    const char* given = options.attribute ? "--attribute" : options.section ? "--section" : "--aligned";
    if (!options.attribute && !options.section && !options.aligned)
        return;
    if (!typed.header && !typed.fontTable)
        throw UsageError(std::string(given) + " goes into the declarations of --header: it needs --header");
    const std::string_view compiler = Compiler(typed);
    // How a message names the user's choice: by --target if given, else by --type as typed, else
    // as the default.
    const std::string preset = typed.targetType ? "--target " + std::string(compiler)
        : typed.type                            ? "--type '" + typed.options.type + "'"
                                                : "--target " + std::string(compiler) + " (the default)";
    if (compiler == "sdcc")
        throw UsageError(std::string(given) + " is for avr, arm and c: sdcc places data by other words, and its __at "
                         + "must stand before the name");
    if (compiler == "c18" || compiler == "xc8")
        throw UsageError(std::string(given) + " is for avr, arm and c: the compiler of " + preset
                         + " places data by other words");
    // Of the three, only --section is refused for avr; --attribute and --aligned pass.
    if (compiler == "avr" && options.section)
        throw UsageError("--section is not for avr: avr-gcc keeps a PROGMEM array in its own .progmem section");
}

// --text and --font-table, and the options that go with them alone.
void CheckText(const TypedOptions& typed)
{
    const Options& options = typed.options;
    if (options.text && typed.fontTable)
        throw UsageError("--text and --font-table go separately");
    if (options.text && !options.inputs.empty())
        throw UsageError("--text draws the picture: it takes no picture file");
    if (options.text && typed.decode)
        throw UsageError("--decode and --text go separately");
    if (options.text && options.settings.frames)
        throw UsageError("--text draws one picture: it takes no --frames");
    if (options.text && options.watch)
        throw UsageError("--watch converts pictures again when they change: it takes no --text");
    // typed.align records that --align was given, whichever alignment it asked for.
    if ((typed.align || options.textStyle.kerning) && !options.text)
        throw UsageError(std::string(typed.align ? "--align" : "--kerning") + " lays out --text: it needs --text");
    if ((options.chars || options.charsFile) && !typed.fontTable)
        throw UsageError(std::string(options.chars ? "--chars" : "--chars-file")
                         + " chooses the characters of --font-table: it needs --font-table");
    if (options.chars && options.charsFile)
        throw UsageError("--chars and --chars-file go separately");
    // From here on a font table is wanted, and each option that shapes or reads a picture is
    // refused.
    if (!typed.fontTable)
        return;
    if (!options.inputs.empty() || typed.decode || options.check)
        throw UsageError("--font-table writes a font: it takes no picture, --decode or --check");
    if (typed.preview || typed.format == DataFormat::Bin || options.settings.frames || options.watch)
        throw UsageError("--font-table writes a header: it takes no --preview, --format bin, --frames or --watch");
    // Judged by the settings' values, not by whether the options were typed: a threshold equal to
    // kDefaultThreshold passes like one left out.
    if (options.settings.Placed() || options.settings.lit.invert || options.settings.lit.threshold != kDefaultThreshold)
        throw UsageError("--font-table keeps the font's dots: it takes no placement, --channel, --dither, --invert or "
                         "--threshold");
}

// --font and --size choose the font of what draws text: --text or --font-table.
bool DrawsText(const TypedOptions& typed) { return typed.options.text.has_value() || typed.fontTable; }

void CheckFont(const TypedOptions& typed)
{
    const Options& options = typed.options;
    if ((options.font || options.fontSize) && !DrawsText(typed))
        throw UsageError(std::string(options.font ? "--font" : "--size")
                         + " chooses the font of --text or --font-table, and neither is given");
}

// --scroll and --strip: one still picture, and --step and --delay only with them.
void CheckScroll(TypedOptions& typed)
{
    Options& options = typed.options;
    // --strip scrolls by itself and needs no --scroll beside it.
    const bool scrolls = typed.scroll || options.strip;
    if (!scrolls && (typed.step || typed.delay))
        throw UsageError(std::string(typed.step ? "--step" : "--delay") + " goes with --scroll or --strip");
    if (!scrolls)
        return;
    const char* given = options.strip ? "--strip" : "--scroll";
    if (options.settings.frames)
        throw UsageError(std::string(given) + " scrolls one still picture: it takes no --frames");
    if (typed.decode)
        throw UsageError(std::string(given) + " scrolls a picture: it takes no --decode");
    if (options.inputs.size() > 1)
        throw UsageError(std::string(given) + " scrolls one picture, not " + std::to_string(options.inputs.size()));
    // The strip is stored raw: NAME_window reads its columns where they are.
    if (options.strip && options.compress)
        throw UsageError("--strip writes the strip raw, for NAME_window: it takes no --compress");
    if (options.strip && (!typed.header || options.check || typed.preview))
        throw UsageError("--strip writes the strip and NAME_window into a header: it needs --header, and takes no "
                         "--check or --preview");
    // Set for --scroll and --strip even without --step or --delay; whichever is missing takes
    // ScrollTiming's default. A set scroll makes Options::Animated true unless --strip is given,
    // so this must be done before CheckedKind and the --compress check ask for it.
    options.scroll
        = ScrollTiming{typed.step.value_or(ScrollTiming{}.step), typed.delay.value_or(ScrollTiming{}.delayMs)};
}

// What --watch, --decode and --check allow beside them, and then the output's one kind.
Options::Kind CheckedKind(TypedOptions& typed)
{
    Options& options = typed.options;
    // More than four characters are asked for, so that compare has a full ending to read and
    // ".png" alone does not count as a PNG name, while "a.png" does.
    const bool png = options.output && options.output->size() > 4
        && options.output->compare(options.output->size() - 4, 4, ".png") == 0;
    // "-" reads standard input, so writing a file of that name would surprise.
    if (options.output == "-")
        throw UsageError("-o - would write a file named '-': leave -o out to write to standard output, or give -o ./-");
    if (options.watch && (typed.decode || options.check))
        throw UsageError("--watch converts: it takes no --decode or --check");
    if (options.watch && !options.output)
        throw UsageError("--watch needs -o FILE, which it writes again at each change");
    if (options.watch && std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end())
        throw UsageError("--watch cannot watch standard input");
    // Counts "-" among the pictures and as the text of --check: one "-" picture with --check -
    // makes 2, which is refused, because the second reader would find the input already used up.
    const auto readsInput
        = std::count(options.inputs.begin(), options.inputs.end(), "-") + (options.check == "-" ? 1 : 0);
    if (readsInput > 1)
        throw UsageError("standard input is named " + std::to_string(readsInput) + " times ('-'), and it is read once");
    // CheckText has already refused --decode beside --text and --font-table, which leaves pictures
    // and --check to refuse here.
    if (typed.decode) {
        if (!options.inputs.empty())
            throw UsageError("--decode takes no picture");
        if (options.check)
            throw UsageError("--decode and --check go separately");
        // The array text becomes the one input, so a Decode run finds its source in `inputs` as
        // other runs find their pictures.
        options.inputs.push_back(*typed.decode);
        // With --preview, -o NAME.gif draws the frames as --frames --preview -o NAME.gif does.
        const bool gif = typed.preview && options.output && options.output->size() > 4
            && options.output->compare(options.output->size() - 4, 4, ".gif") == 0;
        // The two sides are equal when both --preview and -o are given or neither is. Both refuse,
        // except that --preview with a .gif name is the one allowed pair; `gif` already implies
        // both were given.
        if (typed.preview == options.output.has_value() && !gif)
            throw UsageError("--decode needs either -o PICTURE.png or --preview");
        if (options.output && !png && !gif)
            throw UsageError("--decode writes a PNG picture: its name must end in .png");
        if (gif && options.previewStyle != kPreviewStyles.front().value)
            throw UsageError("--preview=" + std::string(WordOf(kPreviewStyles, options.previewStyle))
                             + " prints text: -o NAME.gif draws the dots with --preview alone");
        return Options::Kind::Decode;
    }
    // A font table has no picture, so it must leave before the check that demands one.
    if (typed.fontTable)
        return options.source ? Options::Kind::FontTableAndSource : Options::Kind::FontTable;
    // --check alone takes the pictures its header records.
    if (options.inputs.empty() && !options.text && !options.check)
        throw UsageError("no picture named");
    if (!options.search.empty() && !options.check)
        throw UsageError("--search is where --check looks for a header's pictures: it needs --check");
    const std::size_t pictures = options.inputs.size();
    if (pictures > 1 && options.name)
        throw UsageError("--name names one picture, not " + std::to_string(pictures));
    const bool bin = typed.format == DataFormat::Bin;
    // --check leaves here with its own refusals, so the tests on preview names and numbers of
    // pictures below need not allow for it.
    if (options.check) {
        if (options.output || typed.preview || typed.header || bin)
            throw UsageError("--check writes nothing: it takes no -o, --preview, --header or --format bin");
        return Options::Kind::Check;
    }
    if (typed.preview && options.output && options.previewStyle != kPreviewStyles.front().value)
        throw UsageError("--preview=" + std::string(WordOf(kPreviewStyles, options.previewStyle))
                         + " prints text: -o NAME.png draws the dots with --preview alone");
    // Unlike the GIF test under --decode, this one also needs an animated output. A still picture
    // with --preview -o logo.gif is therefore refused just below, where the name has to end in
    // .png.
    const bool gif = options.output && options.output->size() > 4
        && options.output->compare(options.output->size() - 4, 4, ".gif") == 0 && options.Animated();
    if (typed.preview && options.output && !png && !gif)
        throw UsageError("--preview writes a PNG picture to -o: its name must end in .png");
    if (typed.preview && options.output && pictures > 1)
        throw UsageError("--preview -o draws one picture, not " + std::to_string(pictures));
    if (bin && (typed.header || typed.preview))
        throw UsageError("--format bin writes the bytes alone: no --header or --preview");
    if (options.settings.frames && pictures > 1)
        throw UsageError("--frames reads one GIF or WebP, not " + std::to_string(pictures));
    // The order of these returns settles what was not refused above: --preview is asked before
    // --header, so the two together give a preview.
    if (bin)
        return Options::Kind::Binary;
    if (typed.preview && gif)
        return Options::Kind::PreviewGif;
    if (typed.preview)
        return options.output ? Options::Kind::PreviewPng : Options::Kind::PreviewText;
    if (typed.header)
        return options.source ? Options::Kind::HeaderAndSource : Options::Kind::Header;
    return Options::Kind::CText;
}

// The options decided together: every conflict between them is refused here.
Options Decided(TypedOptions typed)
{
    // Goes first because the choice of scale below relies on it: at most one of --fit, --fill and
    // --scale is left.
    CheckPlacement(typed);
    Placement& placement = typed.options.settings.placement;
    // For --scale, a side of 0 is the one left open: a size of 64 by 0 gives Width, 0 by 16 gives
    // Height, and 64 by 16 gives Exact.
    placement.scale = typed.fit      ? Placement::Scale::Fit
        : typed.fill                 ? Placement::Scale::Fill
        : !typed.scale               ? Placement::Scale::None
        : placement.size.height == 0 ? Placement::Scale::Width
        : placement.size.width == 0  ? Placement::Scale::Height
                                     : Placement::Scale::Exact;
    // --type wins over --target wherever each stands on the line, and without either the default
    // already in options.type stays. CheckStorage and CheckAttribute read the result, so it must
    // be set before they run.
    typed.options.type = typed.type.value_or(typed.targetType.value_or(typed.options.type));
    CheckStorage(typed);
    CheckAttribute(typed);
    CheckText(typed);
    CheckFont(typed);
    CheckScroll(typed);
    // IsHeader below reads the kind, so it has to be stored first.
    typed.options.kind = CheckedKind(typed);
    // A font table is not a header by IsHeader, so --compress is refused with it as well.
    if (typed.options.compress && !(typed.options.Animated() && typed.options.IsHeader()))
        throw UsageError("--compress codes the frames of a header: it needs --frames or --scroll, and --header");
    // A member of a local is not moved on return by itself, so without std::move the options would
    // be copied.
    return std::move(typed.options);
}

}  // namespace

// The GCC part is built first, then put after the text of --attribute. With --attribute FAR,
// --section .logo and --aligned 4 the result is FAR __attribute__((section(".logo"), aligned(4)));
// with --attribute alone its text comes back unchanged.
std::string HeaderAttribute(const Options& options)
{
    std::string gcc;
    if (options.section)
        gcc = "section(\"" + *options.section + "\")";
    if (options.aligned)
        gcc += (gcc.empty() ? "" : ", ") + std::string("aligned(") + std::to_string(*options.aligned) + ")";
    const std::string attribute = options.attribute.value_or("");
    if (gcc.empty())
        return attribute;
    return attribute + (attribute.empty() ? "" : " ") + "__attribute__((" + gcc + "))";
}

namespace {

// The options one by one; true when --help or --version ends the parse.
bool ParseTyped(const std::vector<std::string>& args, TypedOptions& typed)
{
    std::vector<std::string>& inputs = typed.options.inputs;
    // The value after an option's name: the rest of its word, or else the next word, whatever it holds.
    std::size_t i = 0;
    // Shares `i` with the loop below: taking the next word moves `i` onto it, so the loop's own
    // step passes it and a value is not read again as an option or a picture. Options whose value
    // is optional do not come here, so the word after them stays a word of its own.
    const auto value = [&](const OptionSpec& option, std::string rest, const std::string& given) {
        if (!rest.empty() || option.value.empty())
            return rest;
        if (++i == args.size())
            throw UsageError(given + " needs a value");
        return args[i];
    };
    // Stops at the first "--" that is not itself an option's value.
    for (; i < args.size() && args[i] != "--"; ++i) {
        const std::string& arg = args[i];
        // A lone "-" is an input, as is an empty word.
        if (arg.size() < 2 || arg[0] != '-') {
            inputs.push_back(arg);
        } else if (arg[1] == '-') {
            const std::size_t equals = arg.find('=');
            // For "--name=logo", equals is 6 and substr(2, 4) gives "name". Without '=', equals is
            // npos, and npos - 2 is still longer than any word, so the rest is taken.
            const OptionSpec* option = Find(arg.substr(2, equals - 2), 0);
            if (option == nullptr)
                throw UsageError("unknown option '" + arg + "'");
            if (equals != std::string::npos && option->value.empty())
                throw UsageError(arg.substr(0, equals) + " takes no value");
            // "--check=" gives an empty value, which is not the next word.
            option->apply(typed,
                          equals != std::string::npos ? arg.substr(equals + 1)
                              : option->valueOptional ? FirstWord(*option)
                                                      : value(*option, "", arg));
        } else {
            // Letters may go together, as -hV; one that takes a value takes the rest of the word.
            for (std::size_t at = 1; at < arg.size() && !Ends(typed); ++at) {
                const OptionSpec* option = Find("", arg[at]);
                if (option == nullptr)
                    throw UsageError("unknown option '-" + std::string(1, arg[at]) + "'");
                const std::string given = {'-', arg[at]};
                // A letter with an optional value gets its default word and takes nothing from the
                // rest, whose letters are read as further options.
                if (option->valueOptional) {
                    option->apply(typed, FirstWord(*option));
                    continue;
                }
                // "-oout.h" gives "out.h", and "-o" at the end of its word takes the next one. A
                // letter without a value gets an empty string, and the loop goes on to the letter
                // after it.
                option->apply(typed, value(*option, option->value.empty() ? "" : arg.substr(at + 1), given));
                if (!option->value.empty())
                    break;
            }
        }
        // Asked after each word, so nothing behind --help is looked at, not even an unknown
        // option; a mistake before it is still refused.
        if (Ends(typed))
            return true;
    }
    // `i` stands on the "--", which is dropped; the words after it are inputs even if they begin
    // with '-'.
    if (i < args.size())
        inputs.insert(inputs.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
    return false;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args)
{
    TypedOptions typed;
    // With --help or --version the options go back unchecked, so a conflict typed before them does
    // not hide the answer.
    if (ParseTyped(args, typed))
        return typed.options;
    return Decided(std::move(typed));
}
