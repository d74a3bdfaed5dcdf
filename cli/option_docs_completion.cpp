#include <vector>

#include "cli/option_docs.h"
#include "command/option_table.h"

namespace {

// The names the shell matches the word before the value against.
std::string Patterns(const OptionSpec& option)
{
    std::string names = option.letter != 0 ? std::string{'-', option.letter, '|'} : std::string();
    return names + "--" + option.name;
}

std::string Joined(const std::vector<std::string>& parts, const std::string& between)
{
    std::string joined;
    for (const std::string& part : parts)
        joined += (joined.empty() ? "" : between) + part;
    return joined;
}

// --help's text on one line, for the shells that show it beside the option.
std::string Described(const OptionSpec& option)
{
    std::string text = option.help;
    for (char& c : text)
        if (c == '\n')
            c = ' ';
    return text;
}

// `text` with each character of `special` after a backslash.
std::string Escaped(const std::string& text, const std::string& special)
{
    std::string escaped;
    for (const char c : text) {
        if (special.find(c) != std::string::npos)
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// A word in the single quotes of zsh, which end only at the next quote.
std::string ZshQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// One of _arguments' argument lines: the names, what they say, and what their value is.
std::string ZshArgument(const OptionSpec& option)
{
    std::string rest;
    // In a description, ']' would end it and ':' begin the value's part.
    if (!option.help.empty())
        rest = "[" + Escaped(Described(option), "\\[]:") + "]";
    // "::" marks a value that may be left out, and "=-" one given only after '='.
    const std::string colon = option.valueOptional ? "::" : ":";
    if (!option.value.empty()) {
        switch (option.completion) {
        case Completion::Files: rest += colon + option.value + ":_files"; break;
        case Completion::None: rest += colon + option.value + ": "; break;
        case Completion::Words: rest += colon + option.name + ":(" + option.words + ")"; break;
        }
    }
    const std::string name = "--" + option.name + (option.value.empty() ? "" : option.valueOptional ? "=-" : "=");
    if (option.letter == 0)
        return ZshQuoted(name + rest);
    // Braces give the letter and the name the same line, each excluding the other.
    const std::string letter{'-', option.letter};
    return ZshQuoted("(" + letter + " --" + option.name + ")") + "{" + letter + (option.value.empty() ? "" : "+") + ","
        + name + "}" + (rest.empty() ? "" : ZshQuoted(rest));
}

// A word in the single quotes of fish, in which a backslash escapes a quote or itself.
std::string FishQuoted(const std::string& text) { return "'" + Escaped(text, "\\'") + "'"; }

}  // namespace

std::string BashCompletion()
{
    std::vector<std::string> names, files, free, cases;
    for (const OptionSpec& option : OptionTable()) {
        if (option.letter != 0)
            names.push_back(std::string{'-', option.letter});
        names.push_back("--" + option.name);
        if (option.value.empty())
            continue;
        switch (option.completion) {
        case Completion::Files: files.push_back(Patterns(option)); break;
        case Completion::None: free.push_back(Patterns(option)); break;
        case Completion::Words: {
            const std::string offer
                = "COMPREPLY=($(compgen -P \"$prefix\" -W \"" + option.words + "\" -- \"$cur\")); return";
            // A value that may be left out is one only after '='; else the word is a picture.
            cases.push_back("        " + Patterns(option) + ") "
                            + (option.valueOptional ? "if [[ -n $valued ]]; then " + offer + "; fi" : offer) + " ;;\n");
            break;
        }
        }
    }
    if (!files.empty())
        cases.push_back("        " + Joined(files, "|")
                        + ") COMPREPLY=($(compgen -P \"$prefix\" -f -- \"$cur\")); return ;;\n");
    if (!free.empty())
        cases.push_back("        " + Joined(free, "|") + ") COMPREPLY=(); return ;;\n");
    return "# Bash completion for vfdconv: its options, their values, and file names for the rest.\n"
           "_vfdconv()\n"
           "{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]} prefix= valued= i\n"
           "    # After \"--\" every word is a picture, whatever it begins with.\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        if [[ ${COMP_WORDS[i]} == -- ]]; then\n"
           "            COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "            return\n"
           "        fi\n"
           "    done\n"
           "    # A value given after '=' is one word, or three where '=' breaks words.\n"
           "    if [[ $cur == = ]]; then\n"
           "        cur=\n"
           "        valued=1\n"
           "    elif [[ $prev == = && $COMP_CWORD -ge 2 ]]; then\n"
           "        prev=${COMP_WORDS[COMP_CWORD-2]}\n"
           "        valued=1\n"
           "    elif [[ $cur == --*=* ]]; then\n"
           "        prev=${cur%%=*}\n"
           "        prefix=$prev=\n"
           "        cur=${cur#*=}\n"
           "        valued=1\n"
           "    fi\n"
           "    case $prev in\n"
        + Joined(cases, "")
        + "    esac\n"
          "    if [[ -n $valued ]]; then\n"
          "        COMPREPLY=()\n"
          "    elif [[ $cur == -* ]]; then\n"
          "        COMPREPLY=($(compgen -W \""
        + Joined(names, " ")
        + "\" -- \"$cur\"))\n"
          "    else\n"
          "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
          "    fi\n"
          "}\n"
          "complete -o filenames -F _vfdconv vfdconv\n";
}

std::string ZshCompletion()
{
    std::string arguments;
    for (const OptionSpec& option : OptionTable())
        arguments += "    " + ZshArgument(option) + " \\\n";
    // Read by compinit as the body of _vfdconv, or sourced, when it registers itself.
    return "#compdef vfdconv\n"
           "# Zsh completion for vfdconv: its options, their values, and file names for the pictures.\n"
           "_vfdconv()\n"
           "{\n"
           "  _arguments -s -S \\\n"
        + arguments
        + "    '*:picture:_files'\n"
          "}\n"
          "if [[ $funcstack[1] == _vfdconv ]]; then\n"
          "  _vfdconv \"$@\"\n"
          "else\n"
          "  compdef _vfdconv vfdconv\n"
          "fi\n";
}

std::string FishCompletion()
{
    // Without -f for the command, fish offers file names for the pictures.
    std::string lines = "# Fish completion for vfdconv: its options, their values, and file names for the pictures.\n";
    for (const OptionSpec& option : OptionTable()) {
        std::string line = "complete -c vfdconv";
        if (option.letter != 0)
            line += std::string(" -s ") + option.letter;
        line += " -l " + option.name;
        if (!option.value.empty()) {
            switch (option.completion) {
            case Completion::Files: line += " -r -F"; break;
            case Completion::None: line += " -x"; break;
            // Without -r, a value fish takes only after '=', and offers the name with '=' too.
            case Completion::Words:
                line += (option.valueOptional ? " -f -a " : " -x -a ") + FishQuoted(option.words);
                break;
            }
        }
        if (!option.help.empty())
            line += " -d " + FishQuoted(Described(option));
        lines += line + "\n";
    }
    return lines;
}
