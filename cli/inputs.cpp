#include "cli/inputs.h"

#include <cctype>
#include <iostream>

#include "cli/stream_input.h"
#include "input/input_file.h"
#include "input/picture_fault.h"
#include "input/picture_loader.h"
#include "input/reader_modules.h"
#include "output/header_file.h"
#include "view/conversion.h"
#include "view/view_geometry.h"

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

DisplayImage Encode(const Picture& picture, const Options& options)
{
    return EncodeDisplayImage(CapturePicture(picture, options.background), options.lit);
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The text with the list of each NAME_delays_ms[...]={...} of a header blanked
// (its lines kept, for the messages), so that the reader of displays does not
// take the delays of an animation for a display of too few bytes.
std::string WithoutDelayLists(std::string text)
{
    for (std::size_t at = text.find(kDelaysSuffix); at != std::string::npos; at = text.find(kDelaysSuffix, at + 1)) {
        if (at == 0 || !IsWordChar(text[at - 1]))
            continue;
        const auto skip = [&](std::size_t from, auto keep) {
            while (from < text.size() && keep(text[from]))
                ++from;
            return from;
        };
        const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
        std::size_t end = skip(at + kDelaysSuffix.size(), blank);
        if (end >= text.size() || text[end] != '[')
            continue;
        end = skip(end + 1, [&](char c) { return IsWordChar(c) || blank(c); });
        if (end >= text.size() || text[end] != ']')
            continue;
        end = skip(end + 1, blank);
        if (end >= text.size() || text[end] != '=')
            continue;
        const std::size_t open = skip(end + 1, blank);
        if (open >= text.size() || text[open] != '{')
            continue;
        // Numbers, commas and white space only, so that nothing of a comment is taken.
        const std::size_t close = skip(open + 1, [&](char c) { return IsWordChar(c) || c == ',' || blank(c); });
        if (close >= text.size() || text[close] != '}')
            continue;
        for (std::size_t i = open; i <= close; ++i)
            if (text[i] != '\n')
                text[i] = ' ';
    }
    return text;
}

}  // namespace

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

std::vector<DisplayFrame> ConvertPicture(const std::string& path, std::istream& in, const Options& options)
{
    const std::string name = InputName(path);
    if (options.frames) {
        std::vector<AnimationFrame> frames;
        if (IsStreamInput(path, in)) {
            const std::vector<std::uint8_t> bytes = ReadStreamPicture(name, in);
            frames = DecodeAnimation(bytes.data(), bytes.size(), name, kViewInterior);
        } else {
            frames = LoadAnimation(path, name, kViewInterior);
        }
        std::vector<DisplayFrame> converted;
        for (const AnimationFrame& frame : frames)
            converted.push_back({Encode(frame.picture, options), frame.delayMs});
        return converted;
    }
    if (!IsStreamInput(path, in))
        return {{Encode(LoadPicture(path, name, kViewInterior, ReaderModules()), options), 0}};
    const std::vector<std::uint8_t> bytes = ReadStreamPicture(name, in);
    return {{Encode(DecodePicture(bytes.data(), bytes.size(), name, kViewInterior, ReaderModules()), options), 0}};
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
        return ReadDisplayArrays(WithoutDelayLists(std::string(bytes.begin(), bytes.end())));
    } catch (const ArrayFormatError& error) {
        throw VfdError(name + ": " + error.what());
    }
}
