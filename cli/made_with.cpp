/*
 * Turns parsed options back into text for a header: the options as one line, and the pictures as
 * bare file names.
 */
#include "cli/made_with.h"

#include "cli/inputs.h"
#include "cli/option_table.h"

std::string MadeWith(const Options& options)
{
    std::string made;
    for (const OptionSpec& option : OptionTable()) {
        const std::optional<std::string> value = option.shown != nullptr ? option.shown(options) : std::nullopt;
        if (value)
            made += (made.empty() ? "--" : " --") + option.name + (value->empty() ? "" : " " + *value);
    }
    return made;
}

std::vector<std::string> PictureNames(const Options& options)
{
    std::vector<std::string> names;
    // The text is in the options that the header names.
    for (const std::string& input : options.inputs) {
        const std::string name = InputName(input);
        // Without a '/', rfind gives npos and npos + 1 wraps to 0, so the whole name stays;
        // "a/b.png" gives "b.png".
        names.push_back(name.substr(name.rfind('/') + 1));
    }
    return names;
}
