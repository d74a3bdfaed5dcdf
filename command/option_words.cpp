/*
 * Turns options back into command-line words. OptionWords walks the option table once and takes an
 * option's words from the row's `shown` or from what SettingsArguments gives, so the output
 * follows the table's order. CommandLineText adds the picture and quotes the lot.
 */
#include "command/option_words.h"

#include "command/option_table.h"
#include "view/settings_words.h"

std::vector<std::string> OptionWords(const Options& options)
{
    // The settings' words go where their options stand in the table, among the others.
    const std::vector<std::string> settings = SettingsArguments(options.settings);
    std::vector<std::string> words;
    for (const OptionSpec& option : OptionTable()) {
        const std::optional<std::string> value = option.shown != nullptr ? option.shown(options) : std::nullopt;
        if (value) {
            words.push_back("--" + option.name);
            // An empty value stands for an option given by its name alone.
            if (!value->empty())
                words.push_back(*value);
        }
        const std::string name = "--" + option.name;
        for (std::size_t i = 0; i < settings.size(); ++i)
            if (settings[i] == name || settings[i].rfind(name + "=", 0) == 0) {
                words.push_back(settings[i]);
                // The word after a setting's name is its value unless it begins with "--"; a value
                // such as "-3" is kept.
                if (i + 1 < settings.size() && settings[i + 1].rfind("--", 0) != 0)
                    words.push_back(settings[i + 1]);
            }
    }
    return words;
}

std::string CommandLineText(const Options& options, const std::string& picture)
{
    std::vector<std::string> words = OptionWords(options);
    if (!picture.empty() && picture.front() == '-')
        words.push_back("--");
    if (!picture.empty())
        words.push_back(picture);
    return "vfdconv " + ShellCommand(words);
}
