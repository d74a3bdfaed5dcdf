/*
 * Turns the words of a command line into an Options, or throws UsageError with a message for the
 * user. ParseOptions lets getopt_long split the words, using tables made from OptionTable, and
 * hands each value to a small parser that checks it by itself. Rules between options wait until
 * the loop is over, because options may come in any order. Then the placement, the type and the
 * storage are settled, and the mode is chosen with the checks that belong to it. getopt keeps its
 * state in globals, so two parses must not run at the same time.
 */
#include "cli/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <getopt.h>
#include <string_view>

#include "cli/option_table.h"
#include "output/c_type_words.h"

namespace {

// The largest size or offset: far beyond any display, small enough for exact sums.
constexpr int kMostPixels = 100000;

// Takes digits alone, so a sign, a space or an empty text is refused, while "007" gives 7.
int ParseThreshold(const std::string& text)
{
    // At most three digits keeps std::stoi, which throws its own exception on overflow, within
    // range. What can still be too large, 256 to 999, is caught after the conversion.
    if (text.empty() || text.size() > 3
        || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        throw UsageError("--threshold takes a whole number from 0 to 255, not '" + text + "'");
    const int value = std::stoi(text);
    if (value > 255)
        throw UsageError("--threshold takes a whole number from 0 to 255, not '" + text + "'");
    return value;
}

}  // namespace

namespace {

// The two names must be in lowercase; hex digits may be in either case. "#FF8000" gives 255, 128
// and 0.
Rgb ParseColour(const std::string& text)
{
    if (text == "black")
        return {0, 0, 0};
    if (text == "white")
        return {255, 255, 255};
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    // Exactly six hex digits must be left once a single '#' is gone, so each two-character piece
    // below converts without an error. The cast to unsigned char is needed because isxdigit is
    // undefined for negative values, which a plain char may hold.
    if (hex.size() != 6
        || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        throw UsageError("--background takes #RRGGBB, RRGGBB, black or white, not '" + text + "'");
    const auto part = [&](int at) { return static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)); };
    return {part(0), part(2), part(4)};
}

// A whole number within +-100000, as typed: an optional sign and digits.
std::optional<int> ParseWhole(const std::string& text, bool sign)
{
    // With sign false a leading '-' or '+' stays among the digits and fails the digit test. With
    // sign true just one is skipped, so "+-5" is refused.
    std::size_t at = sign && !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::string digits = text.substr(at);
    // Six digits hold the limit of 100000 and always fit an int, so std::stoi cannot overflow.
    // Leading zeros count towards the six.
    if (digits.empty() || digits.size() > 6
        || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    const int value = std::stoi(digits);
    if (value > kMostPixels)
        return std::nullopt;
    // text is not empty here, since it holds at least one digit. "-10" was read as 10 and is
    // negated now.
    return text[0] == '-' ? -value : value;
}

// Two whole numbers with one separator between them.
std::optional<std::pair<int, int>> ParsePair(const std::string& text, char separator, bool sign)
{
    // The text is cut at the first separator; a second one lands in the latter half and fails its
    // digit test, so "1x2x3" is refused. "140x16" is cut at 3 and gives 140 and 16. An empty half
    // is refused as well.
    const std::size_t at = text.find(separator);
    if (at == std::string::npos)
        return std::nullopt;
    const std::optional<int> first = ParseWhole(text.substr(0, at), sign);
    const std::optional<int> second = ParseWhole(text.substr(at + 1), sign);
    if (!first || !second)
        return std::nullopt;
    return std::pair{*first, *second};
}

// No signs are allowed, and ParseWhole accepts 0, so a zero width or height has to be refused
// here.
Size ParseScale(const std::string& text)
{
    const auto size = ParsePair(text, 'x', false);
    if (!size || size->first == 0 || size->second == 0)
        throw UsageError("--scale takes WIDTHxHEIGHT, each from 1 to " + std::to_string(kMostPixels)
                         + " (such as 140x16), not '" + text + "'");
    return {size->first, size->second};
}

// Unlike a size, either number may be zero or carry a sign.
Point ParseOffset(const std::string& text)
{
    const auto offset = ParsePair(text, ',', true);
    if (!offset)
        throw UsageError("--offset takes X,Y, each a whole number from -" + std::to_string(kMostPixels) + " to "
                         + std::to_string(kMostPixels) + " (such as -10,4), not '" + text + "'");
    return {offset->first, offset->second};
}

// The text must match exactly, so "090" or "+90" is refused and std::stoi sees nothing but these
// four texts. "0" is accepted along with the three turns.
int ParseRotate(const std::string& text)
{
    if (text != "0" && text != "90" && text != "180" && text != "270")
        throw UsageError("--rotate takes 90, 180 or 270, not '" + text + "'");
    return std::stoi(text);
}

// The words are compared exactly, in lowercase. They also stand in the option table, for the man
// page and the completion, so a new channel has to be added in both places.
Channel ParseChannel(const std::string& text)
{
    if (text == "blue")
        return Channel::Blue;
    if (text == "red")
        return Channel::Red;
    if (text == "green")
        return Channel::Green;
    if (text == "luma")
        return Channel::Luma;
    throw UsageError("--channel takes blue, red, green or luma, not '" + text + "'");
}

// As with ParseChannel, the same words stand in the option table and in the message below, and all
// three must agree.
Dither ParseDither(const std::string& text)
{
    if (text == "none")
        return Dither::None;
    if (text == "floyd-steinberg")
        return Dither::FloydSteinberg;
    if (text == "atkinson")
        return Dither::Atkinson;
    if (text == "ordered")
        return Dither::Ordered;
    throw UsageError("--dither takes none, floyd-steinberg, atkinson or ordered, not '" + text + "'");
}

// The placement options that cannot go together.
void CheckPlacement(const Placement& placement, bool fit, bool fill, bool scale)
{
    if (fit && fill)
        throw UsageError("--fit and --fill go separately");
    // Here fit and fill cannot both be true any more, so naming one of them in the message is
    // enough.
    if (scale && (fit || fill))
        throw UsageError(std::string("--scale and ") + (fit ? "--fit" : "--fill") + " go separately");
    if (placement.offset && (fit || fill))
        throw UsageError(std::string("--offset and ") + (fit ? "--fit" : "--fill")
                         + " go separately: they place the picture themselves");
    if (placement.offset && placement.center)
        throw UsageError("--center and --offset go separately");
}

// Words of identifier characters and single spaces: a plain C declaration specifier.
std::string ParseType(const std::string& text)
{
    // Emptiness is tested first because front and back need at least one character.
    bool ok = !text.empty() && text.front() != ' ' && text.back() != ' ';
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
        const char c = text[i];
        // Looking at the next character is within the text: the last one is known not to be a
        // space, so a space always has something after it.
        ok = c == '_' || std::isalnum(static_cast<unsigned char>(c)) || (c == ' ' && text[i + 1] != ' ');
    }
    if (!ok)
        throw UsageError("--type takes words of letters, digits and '_' with single spaces, not '" + text + "'");
    return text;
}

// The words of each compiler's preset, in --target's order.
struct Target {
    std::string_view name, type;
};
// These names must match the words of --target's row in the option table. The types do not pass
// through ParseType, but CheckStorage tests the one that is finally used like any other.
constexpr std::array kTargets{Target{"c18", "rom unsigned char"},     Target{"xc8", "const unsigned char"},
                              Target{"avr", "const uint8_t PROGMEM"}, Target{"arm", "const uint8_t"},
                              Target{"sdcc", "__code unsigned char"}, Target{"c", "const uint8_t"}};

// The list of names grows while the search goes on, so when nothing matched it is complete and the
// message reads "c18, xc8, avr, arm, sdcc, c".
std::string TargetType(const std::string& name)
{
    std::string names;
    for (const Target& target : kTargets) {
        if (target.name == name)
            return std::string(target.type);
        names += std::string(names.empty() ? "" : ", ") + std::string(target.name);
    }
    throw UsageError("--target takes " + names + ", not '" + name + "'");
}

// Where a header puts its arrays: what --type, --header and --source allow together.
void CheckStorage(const Options& options, bool decode)
{
    // This must come first: once it has passed, a source implies an output, and the checks below
    // that dereference options.output rely on that.
    if (options.source && (!options.header || !options.output))
        throw UsageError("--source writes the definitions beside a header: it needs --header and -o FILE.h");
    if (options.source && (options.preview || decode))
        throw UsageError("--source writes arrays: it takes no --preview or --decode");
    if (options.source && *options.source == *options.output)
        throw UsageError("--source names the same file as -o");
    if (options.source && options.source->empty())
        throw UsageError("--source needs a file name");
    // Takes the part after the last '/', so "inc/logo.h" is tested as "logo.h". Without a slash
    // rfind gives npos, and adding 1 wraps it to 0, which takes the whole name.
    if (options.source
        && options.output->substr(options.output->rfind('/') + 1).find_first_of("\"\\\n") != std::string::npos)
        throw UsageError("--source includes the header by its file name, which cannot hold '\"', '\\' or a line feed");
    // The rules below are about arrays in a header; without --header the type may hold any words.
    if (!options.header)
        return;
    if (options.source && (HasTypeWord(options.type, "static") || HasTypeWord(options.type, "extern")))
        throw UsageError("--source links one copy of the arrays: --type takes no static or extern with it");
    if (HasTypeWord(options.type, "extern"))
        throw UsageError("--header defines the arrays: --type takes no extern (--source FILE.c declares them so)");
    // With --source the header holds declarations instead of static definitions, so a type that is
    // not read-only is accepted there.
    if (!options.source && !IsReadOnlyType(options.type))
        throw UsageError("--header defines static arrays, and one that is not const warns in every unit that does not "
                         "use it: give --type const, rom or __code, or write the definitions with --source FILE.c");
}

// getopt_long's view of the table: the long options, and the letters as ":o:hV".
struct GetoptTable {
    // The names in here are pointers to the table's literals, not copies.
    std::vector<option> longOptions;
    // The leading colon makes getopt return ':' for a missing value instead of '?', so
    // ParseOptions can tell that case from an unknown option.
    std::string letters = ":";
};

// Built anew for each parse. With the rows as they stand, only -o gets a colon after its letter,
// because it alone of the lettered options takes a value.
GetoptTable MakeGetoptTable()
{
    GetoptTable table;
    for (const OptionSpec& option : OptionTable()) {
        // Left out of getopt's tables, --window ends up as an unknown option when it reaches
        // ParseOptions.
        if (option.reader != Reader::CommandLine)
            continue;
        const int argument = option.value != nullptr ? required_argument : no_argument;
        // The null flag makes getopt_long return the id itself, which the switch in ParseOptions
        // relies on.
        table.longOptions.push_back({option.name, argument, nullptr, option.id});
        if (option.letter != 0)
            table.letters += std::string(1, option.letter) + (option.value != nullptr ? ":" : "");
    }
    // getopt_long has no count of the rows and stops at this one of zeros.
    table.longOptions.push_back({nullptr, 0, nullptr, 0});
    return table;
}

}  // namespace

// args holds the words without the program's name. The first fault found throws, so a command line
// with several faults reports one of them.
Options ParseOptions(const std::vector<std::string>& args)
{
    const GetoptTable table = MakeGetoptTable();
    // getopt_long wants a mutable argv; these copies live for the whole parse.
    std::vector<std::string> words{"vfdconv"};
    // words must not grow after this, because argv is about to hold pointers into its strings. The
    // "vfdconv" in front fills the place of the program's name, which getopt skips.
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    optind = 0;  // start afresh, as GNU getopt does for 0
    // Stops getopt from printing messages of its own; the faults are reported through UsageError
    // instead.
    opterr = 0;

    Options options;
    std::optional<std::string> decode;
    // Kept apart until the loop is over, so that --type wins over --target whichever comes first.
    std::optional<std::string> type, targetType;
    bool fit = false, fill = false, scale = false;
    const int argc = static_cast<int>(words.size());
    for (;;) {
        const int c = getopt_long(argc, argv.data(), table.letters.c_str(), table.longOptions.data(), nullptr);
        if (c == -1)
            break;
        // getopt leaves optarg null for an option that takes no value; an empty value, as in
        // "--check=", looks the same here, so a case that cares has to test for it.
        const std::string value = optarg != nullptr ? optarg : "";
        // Used in the messages for faults alone. When a value is missing nothing was taken after
        // the option, so this is the option as typed, such as "--name".
        const std::string given = argv[static_cast<std::size_t>(optind - 1)];
        switch (c) {
        // Help and version return at once, with the checks after the loop skipped: a fault further
        // along the line goes unreported, while one before it has already thrown.
        case kHelp: options.mode = Options::Mode::Help; return options;
        case kVersion: options.mode = Options::Mode::Version; return options;
        case kOutput:
            // A second output file is refused, as is a second --source. Options such as
            // --threshold and --name keep the last value given.
            if (options.output)
                throw UsageError("-o given twice");
            options.output = value;
            break;
        case kName:
            // The faults throw, so the name is stored only after NameFault::None.
            switch (FaultOfName(value)) {
            case NameFault::None: break;
            case NameFault::NotAnIdentifier: throw UsageError("--name needs a C identifier, not '" + value + "'");
            case NameFault::Keyword: throw UsageError("--name cannot be '" + value + "': it is a keyword of C or C++");
            case NameFault::Reserved:
                throw UsageError("--name cannot be '" + value
                                 + "': a name that begins with '_' is reserved at file scope");
            }
            options.name = value;
            break;
        case kThreshold: options.lit.threshold = ParseThreshold(value); break;
        case kInvert: options.lit.invert = true; break;
        case kPreview: options.preview = true; break;
        // Held aside because it decides the mode and becomes the sole input, which can be done
        // only when the pictures are known.
        case kDecode: decode = value; break;
        case kCheck:
            // An empty value is most often an unset variable in a script: never taken as no check.
            if (value.empty())
                throw UsageError("--check needs an array file, and its value is empty");
            options.check = value;
            break;
        case kType: type = ParseType(value); break;
        case kTarget: targetType = TargetType(value); break;
        case kSource:
            if (options.source)
                throw UsageError("--source given twice");
            options.source = value;
            break;
        case kHeader: options.header = true; break;
        case kBackground: options.background = ParseColour(value); break;
        case kFrames: options.frames = true; break;
        case kWatch: options.watch = true; break;
        case kRotate: options.placement.rotate = ParseRotate(value); break;
        case kMirror: options.placement.mirror = true; break;
        case kFlip: options.placement.flip = true; break;
        case kFit: fit = true; break;
        case kFill: fill = true; break;
        case kScale:
            options.placement.size = ParseScale(value);
            scale = true;
            break;
        case kOffset: options.placement.offset = ParseOffset(value); break;
        case kCenter: options.placement.center = true; break;
        case kChannel: options.channel = ParseChannel(value); break;
        case kDither: options.dither = ParseDither(value); break;
        case kQuiet: options.quiet = true; break;
        case kFormat:
            // After this test the value is one of two words, so the choice below needs to compare
            // just one of them.
            if (value != "c" && value != "bin")
                throw UsageError("--format takes c or bin, not '" + value + "'");
            options.format = value == "bin" ? Options::Format::Bin : Options::Format::C;
            break;
        case ':': throw UsageError(given + " needs a value");
        default:
            // getopt names a long option given a value it does not take by its number.
            if (optopt != 0 && given.starts_with("--") && given.find('=') != std::string::npos)
                throw UsageError(given.substr(0, given.find('=')) + " takes no value");
            // For an unknown letter optopt holds that letter, and the message shows it alone. For
            // an unknown long option optopt is 0, and the word is shown as typed.
            throw UsageError("unknown option '" + (optopt != 0 ? "-" + std::string(1, char(optopt)) : given) + "'");
        }
    }
    CheckPlacement(options.placement, fit, fill, scale);
    // CheckPlacement has let at most one of the three flags through, so the order of the tests
    // does not matter.
    options.placement.scale = fit ? Placement::Scale::Fit
        : fill                    ? Placement::Scale::Fill
        : scale                   ? Placement::Scale::Exact
                                  : Placement::Scale::None;
    // GNU getopt moves the words that are no options to the end and leaves optind at the first of
    // them, so "a.png --invert b.png" gives a.png and b.png in that order. Words after "--" are
    // pictures too.
    for (int i = optind; i < argc; ++i)
        options.inputs.push_back(argv[static_cast<std::size_t>(i)]);
    // --type comes first, then --target, then the default that options.type already holds. This
    // has to be done before CheckStorage reads it.
    options.type = type.value_or(targetType.value_or(options.type));
    CheckStorage(options, decode.has_value());

    // The ending must be in lowercase with at least one character before it. The size test also
    // keeps size() - 4 from wrapping round on a short name.
    const bool png = options.output && options.output->size() > 4
        && options.output->compare(options.output->size() - 4, 4, ".png") == 0;
    // The --watch rules stand before the decode and check branches because both of those return
    // early.
    if (options.watch && (decode || options.check))
        throw UsageError("--watch converts: it takes no --decode or --check");
    if (options.watch && !options.output)
        throw UsageError("--watch needs -o FILE, which it writes again at each change");
    if (options.watch && std::find(options.inputs.begin(), options.inputs.end(), "-") != options.inputs.end())
        throw UsageError("--watch cannot watch standard input");
    if (decode) {
        // Tested before the array is added to inputs, which would make the list non-empty.
        if (!options.inputs.empty())
            throw UsageError("--decode takes no picture");
        if (options.check)
            throw UsageError("--decode and --check go separately");
        options.mode = Options::Mode::Decode;
        // The array travels in inputs, so in Decode mode inputs holds exactly one entry, and it is
        // not a picture.
        options.inputs.push_back(*decode);
        // True when both are given and when neither is, so exactly one of the two gets past this
        // line.
        if (options.preview == options.output.has_value())
            throw UsageError("--decode needs either -o PICTURE.png or --preview");
        if (options.output && !png)
            throw UsageError("--decode writes a PNG picture: its name must end in .png");
        return options;
    }
    // Decode mode has returned by now, so all that follows may count on at least one input.
    if (options.inputs.empty())
        throw UsageError("no picture named");
    const bool several = options.inputs.size() > 1;
    if (several && options.name)
        throw UsageError("--name names one picture, not " + std::to_string(options.inputs.size()));
    if (options.check) {
        options.mode = Options::Mode::Check;
        // In this mode an output option would have nothing to act on, so it is refused instead of
        // being ignored.
        if (options.output || options.preview || options.header || options.format == Options::Format::Bin)
            throw UsageError("--check writes nothing: it takes no -o, --preview, --header or --format bin");
        // Returning here skips the rules below, so --check with --frames may name several
        // pictures.
        return options;
    }
    // Without -o the dots are printed as text, so neither the .png ending nor the limit to one
    // picture applies then.
    if (options.preview && options.output && !png)
        throw UsageError("--preview writes a PNG picture to -o: its name must end in .png");
    if (options.preview && options.output && several)
        throw UsageError("--preview -o draws one picture, not " + std::to_string(options.inputs.size()));
    if (options.format == Options::Format::Bin && (options.header || options.preview))
        throw UsageError("--format bin writes the bytes alone: no --header or --preview");
    // The limit to one picture holds for conversions alone, since --check has returned above.
    if (options.frames && several)
        throw UsageError("--frames reads one animated GIF, not " + std::to_string(options.inputs.size()));
    return options;
}
