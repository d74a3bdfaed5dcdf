#include "cli/options.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

const char* const kUsageText
    = "Usage: vfdconv                      open the converter window\n"
      "       vfdconv [OPTIONS] PICTURE    print the C array of PICTURE ('-' reads standard input)\n"
      "       vfdconv --decode ARRAY (-o PICTURE.png | --preview)\n"
      "\n"
      "Options:\n"
      "  -o FILE          write to FILE (replaced whole, never left half-written; a hard\n"
      "                   link to it is not kept, a device or FIFO is written in place)\n"
      "  --name NAME      name the array NAME instead of logo (a C identifier)\n"
      "  --threshold N    light a dot when its blue byte is above N (0-255, default 128)\n"
      "  --invert         light the dots that would be dark, and the reverse\n"
      "  --preview        print the 16 rows of 140 dots ('#' lit, '.' dark) instead of the array\n"
      "  --decode ARRAY   read a C array of 280 bytes and draw its dots\n"
      "  --help           show this help\n"
      "  --version        show the version\n"
      "\n"
      "Exit status: 0 done, 1 the input could not be converted, 2 usage error.\n";

bool IsCIdentifier(const std::string& name)
{
    static constexpr std::array<std::string_view, 44> kKeywords{
        "auto",     "break",    "case",     "char",         "const",     "continue",      "default",
        "do",       "double",   "else",     "enum",         "extern",    "float",         "for",
        "goto",     "if",       "inline",   "int",          "long",      "register",      "restrict",
        "return",   "short",    "signed",   "sizeof",       "static",    "struct",        "switch",
        "typedef",  "union",    "unsigned", "void",         "volatile",  "while",         "_Bool",
        "_Complex", "_Imaginary", "_Alignas", "_Alignof",   "_Atomic",   "_Generic",      "_Noreturn",
        "_Static_assert", "_Thread_local"};
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    const bool wordChars = std::all_of(name.begin(), name.end(), [](char c) {
        return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
    return wordChars && std::find(kKeywords.begin(), kKeywords.end(), name) == kKeywords.end();
}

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

Options ParseOptions(const std::vector<std::string>& args)
{
    Options options;
    std::vector<std::string> inputs;
    bool decode = false;
    bool onlyInputs = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size())
                throw UsageError(arg + " needs a value");
            return args[++i];
        };
        if (onlyInputs || arg == "-" || arg.empty() || arg[0] != '-') {
            inputs.push_back(arg);
        } else if (arg == "--") {
            onlyInputs = true;
        } else if (arg == "--help" || arg == "-h") {
            options.mode = Options::Mode::Help;
            return options;
        } else if (arg == "--version") {
            options.mode = Options::Mode::Version;
            return options;
        } else if (arg == "-o" || arg == "--output") {
            if (options.output)
                throw UsageError("-o given twice");
            options.output = value();
        } else if (arg == "--name") {
            options.name = value();
            if (!IsCIdentifier(options.name))
                throw UsageError("--name needs a C identifier, not '" + options.name + "'");
        } else if (arg == "--threshold") {
            options.lit.threshold = ParseThreshold(value());
        } else if (arg == "--invert") {
            options.lit.invert = true;
        } else if (arg == "--preview") {
            options.preview = true;
        } else if (arg == "--decode") {
            decode = true;
            inputs.push_back(value());
        } else {
            throw UsageError("unknown option '" + arg + "'");
        }
    }
    if (inputs.size() != 1)
        throw UsageError(inputs.empty() ? "no picture named" : "more than one input named");
    options.input = inputs.front();
    if (decode) {
        options.mode = Options::Mode::Decode;
        if (options.preview == options.output.has_value())
            throw UsageError("--decode needs either -o PICTURE.png or --preview");
    }
    return options;
}
