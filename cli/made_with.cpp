/*
 * Writes the options that differ from their defaults back as command-line text, and lists the
 * pictures without their folders. MadeWith tests the options in a fixed order, so equal settings
 * give equal text however they were typed. With nothing changed the text is empty.
 */
#include "cli/made_with.h"

#include <cstdio>

#include "cli/inputs.h"

namespace {

std::string Hex(Rgb colour)
{
    // Room for the #, six digits and the ending null: 255, 128, 0 gives #FF8000.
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
    // Quoted because a type may hold a space, which a shell would split on.
    if (options.type != Options{}.type)
        add("--type '" + options.type + "'");
    if (!(options.background == Options{}.background))
        add("--background " + Hex(options.background));
    if (options.lit.threshold != kDefaultThreshold)
        add("--threshold " + std::to_string(options.lit.threshold));
    if (options.lit.invert)
        add("--invert");
    const Placement& placement = options.placement;
    if (placement.rotate != 0)
        add("--rotate " + std::to_string(placement.rotate));
    if (placement.mirror)
        add("--mirror");
    if (placement.flip)
        add("--flip");
    switch (placement.scale) {
    case Placement::Scale::Fit: add("--fit"); break;
    case Placement::Scale::Fill: add("--fill"); break;
    case Placement::Scale::Exact:
        add("--scale " + std::to_string(placement.size.width) + "x" + std::to_string(placement.size.height));
        break;
    case Placement::Scale::None: break;
    }
    // Tests whether an offset was given, not its value, so 0,0 is still written.
    if (placement.offset)
        add("--offset " + std::to_string(placement.offset->x) + "," + std::to_string(placement.offset->y));
    if (placement.center)
        add("--center");
    // Indexed by the enumerator's value, so the names must stay in the order of Channel, and a new
    // channel needs an entry here.
    static constexpr const char* kChannels[] = {"blue", "red", "green", "luma"};
    if (options.channel != Channel::Blue)
        add(std::string("--channel ") + kChannels[static_cast<int>(options.channel)]);
    // Tied to the order of Dither in the same way.
    static constexpr const char* kDithers[] = {"none", "floyd-steinberg", "atkinson", "ordered"};
    if (options.dither != Dither::None)
        add(std::string("--dither ") + kDithers[static_cast<int>(options.dither)]);
    if (options.frames)
        add("--frames");
    return made;
}

std::vector<std::string> PictureNames(const Options& options)
{
    std::vector<std::string> names;
    for (const std::string& input : options.inputs) {
        const std::string name = InputName(input);
        // Without a slash, rfind gives npos and adding 1 wraps to 0, which keeps the whole name;
        // "art/cat.png" becomes "cat.png".
        names.push_back(name.substr(name.rfind('/') + 1));
    }
    return names;
}
