/*
 * Builds the help text from a fixed head, one entry for each command-line option in the table's
 * order, and a fixed closing part.
 */
#include "cli/usage_text.h"

#include "command/option_table.h"

namespace {

constexpr const char* kUsageLines
    = "Usage: vfdconv [--window [OPTIONS] [PICTURE]]\n"
      "                                        open the converter window with OPTIONS set (Qt's options apply)\n"
      "       vfdconv [OPTIONS] PICTURE...     print the C array of each PICTURE ('-' reads standard input)\n"
      "       vfdconv --check ARRAY [OPTIONS] PICTURE...\n"
      "       vfdconv --decode ARRAY (-o PICTURE.png | --preview [-o NAME.gif])\n"
      "\n"
      "Options:\n";

// The option names and their order are written out here, not taken from the table, so a change to
// either must be repeated in this text.
constexpr const char* kTogether
    = "\n"
      "With several pictures each array is named after its file. --check compares the\n"
      "bytes, so the array's formatting and type do not matter; --name, --frames and\n"
      "every option that changes the dots apply to it as to a conversion. Placement\n"
      "runs in this order: --crop, --trim, --rotate, --mirror, --flip, then --fit,\n"
      "--fill or --scale, then --offset or --center; then --channel, --gamma and\n"
      "--threshold, --dither, --invert.\n"
      "\n"
      "Exit status: 0 done, 1 the input could not be converted or does not match, 2 usage error.\n";

// Where the descriptions start, and the indent of their further lines.
constexpr std::size_t kTextColumn = 24;

std::string OptionLines(const OptionSpec& option)
{
    std::string label = "  ";
    if (option.letter != 0)
        label += std::string{'-', option.letter} + ", ";
    label += "--" + option.name;
    if (!option.value.empty())
        label += option.valueOptional ? "[=" + option.value + "]" : " " + option.value;
    // At least two spaces part label and description: a label of 20 characters gets 4 and one of
    // 22 gets 2, both reaching column 24, while one of 23 pushes its first line to column 25.
    std::string lines = label + std::string(label.size() + 2 <= kTextColumn ? kTextColumn - label.size() : 2, ' ');
    // Further lines start at the fixed column even when a long label has pushed the first one
    // right.
    for (const char c : option.help)
        lines += c == '\n' ? "\n" + std::string(kTextColumn, ' ') : std::string(1, c);
    return lines + "\n";
}

}  // namespace

std::string UsageText()
{
    std::string text = kUsageLines;
    // Options that the window's start reads are left out, as they are from the man page.
    for (const OptionSpec& option : OptionTable())
        if (option.reader == Reader::CommandLine)
            text += OptionLines(option);
    return text + kTogether;
}
