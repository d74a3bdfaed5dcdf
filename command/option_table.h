#pragma once

#include <optional>
#include <string>
#include <vector>

struct Options;
struct TypedOptions;

// What the shell offers for an option's value.
enum class Completion { None, Files, Words };

// Who reads the option: the command line's parse, or the program before it, which opens the window.
enum class Reader { CommandLine, Window };

struct OptionSpec {
    std::string name;  // the long name, without "--"
    char letter;  // the short name, or 0
    std::string value;  // the value's name, or empty for none; "a|b" names the words it takes
    std::string help;  // --help's text; each '\n' starts a line under the one before
    std::string manual;  // the man page's paragraph, in roff
    Completion completion;
    std::string words;  // with Completion::Words, the words, separated by spaces
    // What the option does to the command's options; `value` is empty for an option without one.
    void (*apply)(TypedOptions& typed, const std::string& value) = nullptr;
    // For the header's comment: the value to give these options' output, unquoted (the comment
    // quotes it for the shell), or empty for an option without one; nothing where the output does
    // not show it. The conversion's settings write their own words (view/settings_words.h).
    std::optional<std::string> (*shown)(const Options& options) = nullptr;
    Reader reader = Reader::CommandLine;
    // The value may be left out, and is given only after '=' ("--preview=braille"), so that the
    // word after the option stays a picture; left out, it is the first of `words`.
    bool valueOptional = false;
};

// Every option, in the order --help and the man page list them.
const std::vector<OptionSpec>& OptionTable();

// How the documentation writes --target's presets.
enum class DocStyle { Help, Manual, Markdown };

// --target's presets as the documentation in `style` lists them: each one's words in quotes, then
// the default's mark and, but in --help, its note and the includes its words need.
std::string PresetList(DocStyle style);
