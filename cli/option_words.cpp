#include "cli/option_words.h"

#include "cli/option_table.h"

std::vector<std::string> OptionWords(const Options& options)
{
    std::vector<std::string> words;
    for (const OptionSpec& option : OptionTable()) {
        std::optional<std::string> value = option.shown != nullptr ? option.shown(options) : std::nullopt;
        if (!value)
            continue;
        words.push_back("--" + option.name);
        // The header's comment quotes free text, such as --type's words; a word holds it bare.
        if (value->size() >= 2 && value->front() == '\'' && value->back() == '\'')
            value = value->substr(1, value->size() - 2);
        if (!value->empty())
            words.push_back(*value);
    }
    return words;
}

std::string ShellQuoted(const std::string& word)
{
    constexpr std::string_view kPlain = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=,./:@%";
    if (!word.empty() && word.find_first_not_of(kPlain) == std::string::npos)
        return word;
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string CommandLineText(const Options& options, const std::string& picture)
{
    std::string text = "vfdconv";
    for (const std::string& word : OptionWords(options))
        text += " " + ShellQuoted(word);
    if (!picture.empty() && picture.front() == '-')
        text += " --";
    return text + " " + ShellQuoted(picture);
}
