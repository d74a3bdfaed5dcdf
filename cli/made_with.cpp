#include "cli/made_with.h"

#include <cstdio>

#include "cli/inputs.h"

namespace {

std::string Hex(Rgb colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

}  // namespace

std::string MadeWith(const Options& options)
{
    std::string made;
    const auto add = [&](const std::string& option) { made += (made.empty() ? "" : " ") + option; };
    if (options.name)
        add("--name " + *options.name);
    if (options.type != Options{}.type)
        add("--type '" + options.type + "'");
    if (!(options.background == Options{}.background))
        add("--background " + Hex(options.background));
    if (options.lit.threshold != kDefaultThreshold)
        add("--threshold " + std::to_string(options.lit.threshold));
    if (options.lit.invert)
        add("--invert");
    if (options.frames)
        add("--frames");
    return made;
}

std::vector<std::string> PictureNames(const Options& options)
{
    std::vector<std::string> names;
    for (const std::string& input : options.inputs) {
        const std::string name = InputName(input);
        names.push_back(name.substr(name.rfind('/') + 1));
    }
    return names;
}
