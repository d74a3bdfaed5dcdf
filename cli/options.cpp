#include "cli/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <getopt.h>
#include <string_view>

const char* const kUsageText
    = "Usage: vfdconv [--window [PICTURE]]     open the converter window (Qt's options apply)\n"
      "       vfdconv [OPTIONS] PICTURE...     print the C array of each PICTURE ('-' reads standard input)\n"
      "       vfdconv --check ARRAY [OPTIONS] PICTURE...\n"
      "       vfdconv --decode ARRAY (-o PICTURE.png | --preview)\n"
      "\n"
      "Options:\n"
      "  -o, --output FILE     write to FILE (replaced whole, never left half-written; a hard\n"
      "                        link to it is not kept, a device or FIFO is written in place)\n"
      "  --name NAME           name the array NAME instead of logo (a C identifier; one picture)\n"
      "  --type TEXT           the words before the name instead of 'rom unsigned char',\n"
      "                        e.g. 'const uint8_t' or 'const uint8_t PROGMEM'\n"
      "  --header              write a whole header file: include guard, <stdint.h> if needed\n"
      "  --background COLOUR   the colour under transparent pixels: #RRGGBB, RRGGBB, black or\n"
      "                        white (default: the window's button face)\n"
      "  --threshold N         light a dot when its blue byte is above N (0-255, default 128)\n"
      "  --invert              light the dots that would be dark, and the reverse\n"
      "  --format c|bin        the C array (default), or the 280 display bytes raw\n"
      "  --frames              every frame of an animated GIF, as NAME[FRAMES][280]\n"
      "  --preview             print the 16 rows of 140 dots ('#' lit, '.' dark); with\n"
      "                        -o NAME.png, a picture of the dots as the window draws them\n"
      "  --check ARRAY         exit 0 if ARRAY holds the bytes the pictures give, else 1\n"
      "  --decode ARRAY        read a C array (or 280 raw bytes) and draw its dots\n"
      "  -h, --help            show this help\n"
      "  -V, --version         show the version\n"
      "\n"
      "With several pictures each array is named after its file. --check compares the\n"
      "bytes, so the array's formatting and type do not matter; --name, --background,\n"
      "--threshold, --invert and --frames apply to it as to a conversion.\n"
      "\n"
      "Exit status: 0 done, 1 the input could not be converted or does not match, 2 usage error.\n";

namespace {

int ParseThreshold(const std::string& text)
{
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

Rgb ParseColour(const std::string& text)
{
    if (text == "black")
        return {0, 0, 0};
    if (text == "white")
        return {255, 255, 255};
    const std::string hex = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (hex.size() != 6
        || !std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        throw UsageError("--background takes #RRGGBB, RRGGBB, black or white, not '" + text + "'");
    const auto part = [&](int at) { return static_cast<std::uint8_t>(std::stoi(hex.substr(at, 2), nullptr, 16)); };
    return {part(0), part(2), part(4)};
}

// Words of identifier characters and single spaces: a plain C declaration specifier.
std::string ParseType(const std::string& text)
{
    bool ok = !text.empty() && text.front() != ' ' && text.back() != ' ';
    for (std::size_t i = 0; ok && i < text.size(); ++i) {
        const char c = text[i];
        ok = c == '_' || std::isalnum(static_cast<unsigned char>(c)) || (c == ' ' && text[i + 1] != ' ');
    }
    if (!ok)
        throw UsageError("--type takes words of letters, digits and '_' with single spaces, not '" + text + "'");
    return text;
}

enum Long {
    kName = 256,
    kThreshold,
    kInvert,
    kPreview,
    kDecode,
    kCheck,
    kType,
    kHeader,
    kBackground,
    kFormat,
    kFrames
};

}  // namespace

Options ParseOptions(const std::vector<std::string>& args)
{
    static const option kLongOptions[] = {
        {"output", required_argument, nullptr, 'o'},
        {"help", no_argument, nullptr, 'h'},
        {"version", no_argument, nullptr, 'V'},
        {"name", required_argument, nullptr, kName},
        {"threshold", required_argument, nullptr, kThreshold},
        {"invert", no_argument, nullptr, kInvert},
        {"preview", no_argument, nullptr, kPreview},
        {"decode", required_argument, nullptr, kDecode},
        {"check", required_argument, nullptr, kCheck},
        {"type", required_argument, nullptr, kType},
        {"header", no_argument, nullptr, kHeader},
        {"background", required_argument, nullptr, kBackground},
        {"format", required_argument, nullptr, kFormat},
        {"frames", no_argument, nullptr, kFrames},
        {nullptr, 0, nullptr, 0},
    };
    // getopt_long wants a mutable argv; these copies live for the whole parse.
    std::vector<std::string> words{"vfdconv"};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    optind = 0;  // start afresh, as GNU getopt does for 0
    opterr = 0;

    Options options;
    std::optional<std::string> decode;
    const int argc = static_cast<int>(words.size());
    for (;;) {
        const int c = getopt_long(argc, argv.data(), ":o:hV", kLongOptions, nullptr);
        if (c == -1)
            break;
        const std::string value = optarg != nullptr ? optarg : "";
        const std::string given = argv[static_cast<std::size_t>(optind - 1)];
        switch (c) {
        case 'h': options.mode = Options::Mode::Help; return options;
        case 'V': options.mode = Options::Mode::Version; return options;
        case 'o':
            if (options.output)
                throw UsageError("-o given twice");
            options.output = value;
            break;
        case kName:
            if (!IsCIdentifier(value))
                throw UsageError("--name needs a C identifier, not '" + value + "'");
            options.name = value;
            break;
        case kThreshold: options.lit.threshold = ParseThreshold(value); break;
        case kInvert: options.lit.invert = true; break;
        case kPreview: options.preview = true; break;
        case kDecode: decode = value; break;
        case kCheck: options.check = value; break;
        case kType: options.type = ParseType(value); break;
        case kHeader: options.header = true; break;
        case kBackground: options.background = ParseColour(value); break;
        case kFrames: options.frames = true; break;
        case kFormat:
            if (value != "c" && value != "bin")
                throw UsageError("--format takes c or bin, not '" + value + "'");
            options.format = value == "bin" ? Options::Format::Bin : Options::Format::C;
            break;
        case ':': throw UsageError(given + " needs a value");
        default:
            throw UsageError("unknown option '" + (optopt != 0 ? "-" + std::string(1, char(optopt)) : given) + "'");
        }
    }
    for (int i = optind; i < argc; ++i)
        options.inputs.push_back(argv[static_cast<std::size_t>(i)]);

    const bool png = options.output && options.output->size() > 4
        && options.output->compare(options.output->size() - 4, 4, ".png") == 0;
    if (decode) {
        if (!options.inputs.empty())
            throw UsageError("--decode takes no picture");
        if (!options.check.empty())
            throw UsageError("--decode and --check go separately");
        options.mode = Options::Mode::Decode;
        options.inputs.push_back(*decode);
        if (options.preview == options.output.has_value())
            throw UsageError("--decode needs either -o PICTURE.png or --preview");
        if (options.output && !png)
            throw UsageError("--decode writes a PNG picture: its name must end in .png");
        return options;
    }
    if (options.inputs.empty())
        throw UsageError("no picture named");
    const bool several = options.inputs.size() > 1;
    if (several && options.name)
        throw UsageError("--name names one picture, not " + std::to_string(options.inputs.size()));
    if (!options.check.empty()) {
        options.mode = Options::Mode::Check;
        if (options.output || options.preview || options.header || options.format == Options::Format::Bin)
            throw UsageError("--check writes nothing: it takes no -o, --preview, --header or --format bin");
        return options;
    }
    if (options.preview && options.output && !png)
        throw UsageError("--preview writes a PNG picture to -o: its name must end in .png");
    if (options.preview && options.output && several)
        throw UsageError("--preview -o draws one picture, not " + std::to_string(options.inputs.size()));
    if (options.format == Options::Format::Bin && (options.header || options.preview))
        throw UsageError("--format bin writes the bytes alone: no --header or --preview");
    if (options.frames && several)
        throw UsageError("--frames reads one animated GIF, not " + std::to_string(options.inputs.size()));
    return options;
}
