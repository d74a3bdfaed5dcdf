#include "cli/option_docs.h"

#include <algorithm>

#include "command/option_table.h"

namespace {

// roff reads a plain '-' as a hyphen, which may break a line or print as one.
std::string Roff(const std::string& text)
{
    std::string escaped;
    for (const char c : text)
        escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    return escaped;
}

// "FILE" is a name for what the user writes; "c|bin" lists the words themselves.
std::string RoffValue(const std::string& value)
{
    // Without a bar the value is a placeholder, set in italics; the words of a list are set in
    // bold, because they are typed as they stand.
    if (value.find('|') == std::string::npos)
        return "\\fI" + Roff(value) + "\\fR";
    std::string words;
    // Each pass takes the text up to the next bar, or to the end. For "c|bin", of size 5, the
    // passes start at 0 and 2, and the second sets at to 6, which ends the loop; min turns the
    // npos of the last search into the size.
    for (std::size_t at = 0; at <= value.size();) {
        const std::size_t end = std::min(value.find('|', at), value.size());
        // The font codes leave words non-empty after the first pass, so each later word gets its
        // bar in front.
        words += (words.empty() ? "\\fB" : "|\\fB") + Roff(value.substr(at, end - at)) + "\\fR";
        at = end + 1;
    }
    return words;
}

}  // namespace

std::string ManPageOptions()
{
    std::string section;
    for (const OptionSpec& option : OptionTable()) {
        if (option.reader != Reader::CommandLine)
            continue;
        section += ".TP\n";
        if (option.letter != 0)
            section += "\\fB" + Roff(std::string{'-', option.letter}) + "\\fR, ";
        section += "\\fB" + Roff("--" + option.name) + "\\fR";
        if (option.valueOptional)
            section += "[=" + RoffValue(option.value) + "]";
        else if (!option.value.empty())
            section += " " + RoffValue(option.value);
        section += "\n" + option.manual + "\n";
    }
    return section;
}
