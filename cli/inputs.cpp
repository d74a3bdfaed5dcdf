#include "cli/inputs.h"

#include <iostream>

#include "base/limits.h"
#include "view/conversion.h"

namespace {

// Standard input as a source like any other input: the process's own from
// its descriptor, which tells a closed input or a folder from an empty one,
// and another stream (a test's) as what it is.
bool IsOwnStandardInput(const std::istream& in) { return &in == &std::cin; }

ConversionSettings SettingsOf(const Options& options)
{
    ConversionSettings settings;
    settings.background = options.background;
    settings.lit = options.lit;
    settings.frames = options.frames;
    return settings;
}

}  // namespace

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::vector<DisplayFrame> ConvertPicture(const std::string& path, std::istream& in, const Options& options)
{
    if (path == "-" && !IsOwnStandardInput(in))
        return Convert({in, InputName(path)}, SettingsOf(options)).frames;
    return Convert({path, InputName(path)}, SettingsOf(options)).frames;
}

std::vector<DisplayArray> ReadArrayInput(const std::string& path, std::istream& in)
{
    const std::string name = InputName(path);
    const std::size_t limit = kDefaultLimits.arrayText;
    const std::vector<std::uint8_t> bytes = path == "-" && !IsOwnStandardInput(in)
        ? ReadWholeInput({in, name}, limit)
        : ReadWholeInput({path, name}, limit);
    // 280 numbers as text take at least twice as many bytes: this is the binary form.
    if (bytes.size() == kDisplayBytes) {
        DisplayImage image{};
        std::copy(bytes.begin(), bytes.end(), image.begin());
        return {{"", {image}}};
    }
    try {
        // Lists that are no display, such as an animation's delays, are passed over.
        return ReadDisplayArrays(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const ArrayFormatError& error) {
        throw VfdError(name + ": " + error.what(), error.Kind());
    }
}
