/*
 * Turns a capture into the display's bytes and writes bytes as C text. Encoding tests each dot
 * with the caller's LitTest and leaves the order of bits to PackDots. The text is built in layers:
 * the Format functions put type, name and semicolon around an initialiser, and the initialisers,
 * of one display or of frames, get their items from AppendItems, so their lines break alike.
 */
#include "display/encoder.h"

#include "display/dot_packing.h"

DisplayImage EncodeDisplayImage(const PixelArray& pixels, LitTest lit)
{
    // What the checked subscripts would refuse at the first dot outside a
    // smaller capture; past this check every element is in bounds.
    if (pixels.Columns() < kDisplayColumns || pixels.Rows() < kDisplayRows)
        throw SubscriptError();
    const std::uint8_t* data = pixels.data();
    DisplayDots dots{};
    // The flags count rows and columns from 0, while Offset takes channel, column and row from 1,
    // hence the added ones.
    for (int row = 0; row < kDisplayRows; ++row)
        for (int column = 0; column < kDisplayColumns; ++column)
            dots[static_cast<std::size_t>(row * kDisplayColumns + column)]
                = lit(data[PixelArray::Offset(1, column + 1, row + 1, pixels.Channels(), pixels.Columns())]);
    return PackDots(dots);
}

namespace {

// The items of one display, a line feed after every eighth.
void AppendItems(std::string& text, std::span<const std::uint8_t> bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    int onLine = 0;
    for (const std::uint8_t byte : bytes) {
        text += "0x";
        // The high digit is left out when it is zero: 10 becomes 0xA and 0 becomes 0x0.
        if (byte >= 16)
            text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
        text += ',';
        // A display's 280 items fill 35 lines, so its closing brace begins a line; other counts
        // may leave the brace right after the last comma.
        if (++onLine == 8) {
            onLine = 0;
            text += '\n';
        }
    }
}

}  // namespace

std::string DisplayInitialiser(const DisplayImage& image)
{
    std::string text = "{";
    text.reserve(image.size() * 5 + 8);
    AppendItems(text, image);
    return text + "}";
}

std::string BytesInitialiser(std::span<const std::uint8_t> bytes)
{
    std::string text = "{";
    text.reserve(bytes.size() * 5 + 8);
    AppendItems(text, bytes);
    return text + "}";
}

std::string FramesInitialiser(const std::vector<DisplayFrame>& frames)
{
    std::string text = "{\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        text += "/* frame " + std::to_string(i + 1) + ": " + std::to_string(frames[i].delayMs) + " ms */\n";
        // The comma after the last frame is valid C, and ReadFrames in the array reader accepts it
        // too.
        text += DisplayInitialiser(frames[i].image) + ",\n";
    }
    return text + "}";
}

std::string FormatDisplayImage(const DisplayImage& image, std::string_view name, std::string_view type)
{
    return std::string(type) + ' ' + std::string(name) + "[]=" + DisplayInitialiser(image) + ";";
}

std::string FormatDisplayFrames(const std::vector<DisplayFrame>& frames, std::string_view name, std::string_view type)
{
    return std::string(type) + ' ' + std::string(name) + "[" + std::to_string(frames.size()) + "]["
        + std::to_string(kDisplayBytes) + "]=" + FramesInitialiser(frames) + ";";
}

std::string CountText(int byteCount) { return std::to_string(byteCount) + " bytes"; }
