#include "cli/inputs.h"

#include <iostream>

#include "base/limits.h"
#include "input/input_file.h"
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
    const ConversionSettings settings = SettingsOf(options);
    if (path != "-" || IsOwnStandardInput(in))
        return Convert({path, InputName(path)}, settings).frames;
    const std::unique_ptr<ByteSource> source = StreamInput(in, settings.limits.decodeBudget);
    return Convert({*source, InputName(path)}, settings).frames;
}

std::vector<DisplayArray> ReadArrayInput(const std::string& path, std::istream& in)
{
    const std::string name = InputName(path);
    std::vector<std::uint8_t> bytes;
    try {
        const std::size_t limit = kDefaultLimits.arrayText;
        bytes = path != "-" || IsOwnStandardInput(in) ? ReadInput(path, limit)
                                                      : ReadInput(*StreamInput(in, limit), limit);
    } catch (const InputError& error) {
        throw VfdError("Cannot read " + name + ": " + error.what(), error.Kind());
    }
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
