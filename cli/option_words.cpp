/*
 * Rebuilds a command line from parsed options: first the table's options that have something to
 * show, then the settings' arguments, and for the full command the picture last.
 */
#include "cli/option_words.h"

#include "cli/option_table.h"
#include "view/settings_words.h"

std::vector<std::string> OptionWords(const Options& options)
{
    std::vector<std::string> words;
    for (const OptionSpec& option : OptionTable()) {
        const std::optional<std::string> value = option.shown != nullptr ? option.shown(options) : std::nullopt;
        if (!value)
            continue;
        words.push_back("--" + option.name);
        // An empty value marks an option that stands alone. Any other value is a word of its own,
        // so it is quoted apart from the name.
        if (!value->empty())
            words.push_back(*value);
    }
    const std::vector<std::string> settings = SettingsArguments(options.settings);
    words.insert(words.end(), settings.begin(), settings.end());
    return words;
}

std::string CommandLineText(const Options& options, const std::string& picture)
{
    std::vector<std::string> words = OptionWords(options);
    if (!picture.empty() && picture.front() == '-')
        words.push_back("--");
    words.push_back(picture);
    return "vfdconv " + ShellCommand(words);
}
