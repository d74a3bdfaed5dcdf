#include "cli/inputs.h"

#include <iostream>

#include "cli/stream_input.h"
#include "input/input_file.h"
#include "input/picture_fault.h"
#include "input/picture_loader.h"
#include "view/conversion.h"

namespace {

// An array text is a few kilobytes; anything far larger is not one.
constexpr std::size_t kArrayTextLimit = std::size_t(4) << 20;

// Standard input is read from its descriptor, which tells a closed input or
// a folder from an empty one; another stream (a test's) is read as a stream.
bool IsStreamInput(const std::string& path, const std::istream& in) { return path == "-" && &in != &std::cin; }

// Standard input as bytes in memory, for the readers.
std::vector<std::uint8_t> ReadStreamPicture(const std::string& name, std::istream& in)
{
    try {
        return ReadStream(in, kDecodeBudget, RefuseNonPicture);
    } catch (const InputError& error) {
        throw LoadError("Cannot load " + name + ": " + error.what());
    } catch (const PictureFault& fault) {
        throw LoadError("Cannot load " + name + ": " + fault.what());
    }
}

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
    const std::string name = InputName(path);
    if (!IsStreamInput(path, in))
        return Convert({path, name}, SettingsOf(options)).frames;
    const std::vector<std::uint8_t> bytes = ReadStreamPicture(name, in);
    MemorySource source(bytes.data(), bytes.size());
    return Convert({source, name}, SettingsOf(options)).frames;
}

std::vector<DisplayArray> ReadArrayInput(const std::string& path, std::istream& in)
{
    const std::string name = InputName(path);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = IsStreamInput(path, in) ? ReadStream(in, kArrayTextLimit, {}) : ReadInput(path, kArrayTextLimit);
    } catch (const InputError& error) {
        throw VfdError("Cannot read " + name + ": " + error.what());
    }
    // 280 numbers as text take at least twice as many bytes: this is the binary form.
    if (bytes.size() == kDisplayBytes) {
        DisplayImage image{};
        std::copy(bytes.begin(), bytes.end(), image.begin());
        return {{"", {image}}};
    }
    try {
        return ReadDisplayArrays(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const ArrayFormatError& error) {
        throw VfdError(name + ": " + error.what());
    }
}
