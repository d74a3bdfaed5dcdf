#include "cli/option_docs.h"

#include <algorithm>
#include <vector>

#include "cli/option_table.h"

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
    if (value.find('|') == std::string::npos)
        return "\\fI" + Roff(value) + "\\fR";
    std::string words;
    for (std::size_t at = 0; at <= value.size();) {
        const std::size_t end = std::min(value.find('|', at), value.size());
        words += (words.empty() ? "\\fB" : "|\\fB") + Roff(value.substr(at, end - at)) + "\\fR";
        at = end + 1;
    }
    return words;
}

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

std::string CompletionScript()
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
