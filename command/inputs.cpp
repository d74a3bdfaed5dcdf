#include "command/inputs.h"

#include <algorithm>
#include <iostream>

#include "base/printable.h"

#include "base/limits.h"
#include "command/text_font.h"
#include "frame_coding/coded_arrays.h"
#include "output/header_file.h"
#include "text/char_set.h"
#include "text/text_lines.h"
#include "text/utf8.h"
#include "view/conversion.h"
#include "view/strip_source.h"

namespace {

// Standard input as a source like any other input: the process's own from
// its descriptor, which tells a closed input or a folder from an empty one,
// and another stream (a test's) as what it is.
bool IsOwnStandardInput(const std::istream& in) { return &in == &std::cin; }

// The text's dots, `columns` a row, as a picture: lit white on dark black, every pixel opaque.
template <typename Dots> Picture TextPicture(const Dots& ink, int columns)
{
    Picture picture(columns, kDisplayRows, 8);
    for (int y = 0; y < kDisplayRows; ++y)
        for (int x = 0; x < columns; ++x) {
            const std::uint16_t value = ink[std::size_t(y) * std::size_t(columns) + std::size_t(x)] ? 255 : 0;
            picture.Set(x, y, value, value, value, 255);
        }
    return picture;
}

// --text's lines and the font that holds their characters.
struct Text {
    std::vector<std::u32string> lines;
    FontFace font;
};

Text TextOf(const Options& options, std::ostream& err)
{
    std::vector<std::u32string> lines = TextLines(*options.text, kMostTextBytes);
    std::u32string codes;
    for (const std::u32string& line : lines)
        codes += line;
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    FontFace font = TextFont(options, codes, static_cast<int>(lines.size()), err);
    return {std::move(lines), std::move(font)};
}

// How messages name the picture that --text draws.
constexpr const char* kTextName = "the text";

// Whether bytes are binary rather than C text that is wrong: a control character other than white
// space before any '{' (after it, the array reader names the byte where it stands).
bool IsBinary(const std::vector<std::uint8_t>& bytes)
{
    const auto brace = std::find(bytes.begin(), bytes.end(), std::uint8_t('{'));
    return std::any_of(bytes.begin(), brace, [](std::uint8_t byte) {
        return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f' && byte != '\v';
    });
}

std::vector<DisplayImage> BinaryFrames(const std::vector<std::uint8_t>& bytes)
{
    std::vector<DisplayImage> frames(bytes.size() / kDisplayBytes);
    for (std::size_t f = 0; f < frames.size(); ++f)
        std::copy_n(bytes.begin() + std::ptrdiff_t(f * kDisplayBytes), kDisplayBytes, frames[f].begin());
    return frames;
}

}  // namespace

std::vector<std::string> ConversionNotes(const std::string& path, const ConversionResult& result,
                                         const Options& options)
{
    if (options.quiet)
        return {};
    // Only the top-left part of a larger picture reaches the display; when all of its dots are
    // the same, the user most likely meant another part. The words hold for a picture that covers
    // the whole display and reaches past it. That note says the most, and comes alone.
    const Size whole = result.picture;
    const bool covers = whole.width >= kDisplayColumns && whole.height >= kDisplayRows;
    const DisplayImage& image = result.Image();
    if (!options.settings.placement.Moves() && !options.settings.crop && !options.settings.trim && covers
        && !(whole.width == kDisplayColumns && whole.height == kDisplayRows)
        && std::all_of(image.begin(), image.end(), [&](std::uint8_t byte) { return byte == image.front(); })
        && (image.front() == 0 || image.front() == 0xFF))
        return {Printable(InputName(path)) + ": nothing of its " + std::to_string(whole.width) + " x "
                + std::to_string(whole.height) + " pixels but the top-left " + std::to_string(kDisplayColumns) + " x "
                + std::to_string(kDisplayRows) + " reaches the display (see --fit or --offset)"};
    const std::string name = options.text ? kTextName : InputName(path);
    std::vector<std::string> notes;
    for (const std::string& note : result.notes)
        notes.push_back(Printable(name) + ": " + Printable(note));
    return notes;
}

std::vector<std::string> Pictures(const Options& options)
{
    return options.text ? std::vector<std::string>{""} : options.inputs;
}

ConversionResult ConvertText(std::ostream& err, const Options& options)
{
    const Text text = TextOf(options, err);
    const LaidOutText laid = LayOutText(text.font, text.lines, options.textStyle);
    for (std::size_t i = 0; i < text.lines.size() && !options.quiet; ++i)
        if (laid.widths[i] > kDisplayColumns) {
            std::string line;
            for (const char32_t code : text.lines[i])
                AppendUtf8(line, code);
            err << "vfdconv: \"" << Printable(line) << "\": " << laid.widths[i] << " columns, " << kDisplayColumns
                << " fit (see --scroll)\n";
        }
    const Picture picture = TextPicture(laid.ink, kDisplayColumns);
    return Convert({picture, kTextName}, options.settings);
}

std::u32string TableCharacters(const Options& options, std::istream& in)
{
    if (!options.charsFile)
        return CharsOfRanges(options.chars.value_or(std::string(kDefaultChars)), kMostTableCharacters);
    const std::string& path = *options.charsFile;
    const std::string name = InputName(path);
    const std::vector<std::uint8_t> bytes = path == "-" && !IsOwnStandardInput(in)
        ? ReadWholeInput({in, name}, kMostCharsFileBytes)
        : ReadWholeInput({path, name}, kMostCharsFileBytes);
    return CharsOfText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), name,
                       kMostTableCharacters);
}

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

Strip StripOfPicture(const std::string& path, std::istream& in, std::ostream& err, const Options& options)
{
    if (options.text) {
        // The text at its whole width, between the strip's dark columns.
        const Text text = TextOf(options, err);
        const WideText wide
            = LayOutWideText(text.font, text.lines, options.textStyle,
                             static_cast<int>(options.settings.limits.stripColumns) - 2 * kDisplayColumns);
        const Picture picture = TextPicture(wide.ink, wide.columns);
        return MakeStrip(PictureStrip({picture, kTextName}, options.settings).Dots());
    }
    const ConversionInput input = path == "-" && !IsOwnStandardInput(in) ? ConversionInput(in, InputName(path))
                                                                         : ConversionInput(path, InputName(path));
    return MakeStrip(PictureStrip(input, options.settings).Dots());
}

ConversionResult ConvertPicture(const std::string& path, std::istream& in, std::ostream& err, const Options& options)
{
    if (options.scroll) {
        ConversionResult scrolled;
        scrolled.frames = ScrollFrames(StripOfPicture(path, in, err, options), *options.scroll);
        return scrolled;
    }
    ConversionResult result = options.text       ? ConvertText(err, options)
        : path == "-" && !IsOwnStandardInput(in) ? Convert({in, InputName(path)}, options.settings)
                                                 : Convert({path, InputName(path)}, options.settings);
    for (const std::string& note : ConversionNotes(path, result, options))
        err << "vfdconv: " << note << "\n";
    return result;
}

std::vector<std::uint8_t> ReadArrayBytes(const std::string& path, std::istream& in)
{
    const std::string name = InputName(path);
    const std::size_t limit = kDefaultLimits.arrayText;
    return path == "-" && !IsOwnStandardInput(in) ? ReadWholeInput({in, name}, limit)
                                                  : ReadWholeInput({path, name}, limit);
}

namespace {

// The arrays of an array input, and the text's other lists of numbers (none for a binary).
struct ArrayInput {
    std::vector<DisplayArray> arrays;
    std::vector<NumberArray> lists;
};

ArrayInput ArraysAndListsIn(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    const std::string name = InputName(path);
    // 280 numbers as text take at least twice as many bytes: this is the binary form.
    if (bytes.size() == kDisplayBytes) {
        DisplayImage image{};
        std::copy(bytes.begin(), bytes.end(), image.begin());
        return {{{"", {image}}}, {}};
    }
    try {
        // Lists that are no display, such as an animation's delays, are passed over; coded frames are decoded.
        TextArrays text = ReadTextArrays(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        std::vector<DisplayArray> arrays;
        for (DisplayArray& display : text.displays)
            if (!IsCodedBytes(display.name, text.lists))
                arrays.push_back(std::move(display));
        for (DisplayArray& decoded : DecodedArrays(text.lists))
            arrays.push_back(std::move(decoded));
        if (arrays.empty())
            throw ArrayFormatError(text.passedOver.empty() ? text.noList : text.passedOver);
        return {std::move(arrays), std::move(text.lists)};
    } catch (const ArrayFormatError& error) {
        // Not C text: the displays of frames one after another, as --format bin writes them.
        if (bytes.size() % kDisplayBytes == 0)
            return {{{"", BinaryFrames(bytes)}}, {}};
        if (IsBinary(bytes))
            throw VfdError(name + ": " + std::to_string(bytes.size()) + " bytes are no C text, and no whole number of "
                               + std::to_string(kDisplayBytes) + "-byte displays",
                           ErrorKind::Damaged);
        throw VfdError(name + ": " + error.what(), error.Kind());
    } catch (const VfdError& error) {
        throw VfdError(name + ": " + error.what(), error.Kind());
    }
}

// The longest delay a GIF holds, 65,535 hundredths: a longer one is shown as that.
constexpr std::uint32_t kLongestDelayMs = 655350;

}  // namespace

std::vector<DisplayArray> ArraysIn(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return ArraysAndListsIn(path, bytes).arrays;
}

std::vector<DisplayArray> ReadArrayInput(const std::string& path, std::istream& in)
{
    return ArraysIn(path, ReadArrayBytes(path, in));
}

std::vector<DisplayFrame> ReadFramesInput(const std::string& path, std::istream& in)
{
    const ArrayInput input = ArraysAndListsIn(path, ReadArrayBytes(path, in));
    const DisplayArray& array = input.arrays.front();
    const std::string delaysName = array.name + std::string(kDelaysSuffix);
    const auto delays = std::find_if(input.lists.begin(), input.lists.end(),
                                     [&](const NumberArray& list) { return list.name == delaysName; });
    if (delays != input.lists.end() && delays->values.size() != array.frames.size())
        throw VfdError(InputName(path) + ": " + delaysName + " holds " + std::to_string(delays->values.size())
                           + " delays for " + std::to_string(array.frames.size()) + " frames",
                       ErrorKind::Damaged);
    std::vector<DisplayFrame> frames;
    for (std::size_t f = 0; f < array.frames.size(); ++f) {
        const std::uint32_t delay = delays == input.lists.end() ? std::uint32_t(ScrollTiming{}.delayMs)
                                                                : std::min(delays->values[f], kLongestDelayMs);
        frames.push_back({array.frames[f], int(delay)});
    }
    return frames;
}
