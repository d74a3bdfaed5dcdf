/*
 * Packs a capture's dots into the 280 bytes of the display and writes such bytes as C source.
 * Encoding tests each dot with the caller's LitTest and gathers eight rows of a column into a
 * byte. The text functions build on each other: AppendItems writes the items, the initialisers add
 * braces, and the Format functions put the type, name and brackets in front.
 */
#include "display/encoder.h"

DisplayImage EncodeDisplayImage(const PixelArray& pixels, LitTest lit)
{
    DisplayImage image{};
    // The size is tested once here so that the loops can skip the check of each subscript. Both
    // paths must pack the same bits: a change to one belongs in the other too.
    if (pixels.Columns() >= kDisplayColumns && pixels.Rows() >= kDisplayRows) {
        // Every subscript below is in bounds: the elements are read directly.
        const std::uint8_t* data = pixels.data();
        for (int band = 0; band < 2; ++band)
            for (int column = 0; column < kDisplayColumns; ++column) {
                std::uint8_t packed = 0;
                for (int i = 0; i < kBandRows; ++i) {
                    // Rows count from 1: band 1 with i = 0 is row 9. The first row of a band lands
                    // in bit 7, so a column with only its first and last rows lit packs to 0x81.
                    const int row = band * kBandRows + i + 1;
                    if (lit(data[PixelArray::Offset(1, column + 1, row, pixels.Channels(), pixels.Columns())]))
                        packed = static_cast<std::uint8_t>(packed | (0x80 >> i));
                }
                image[static_cast<std::size_t>(band * kDisplayColumns + column)] = packed;
            }
        return image;
    }
    // A capture too small in either direction comes here, where the checked subscript raises the
    // error at the first pixel outside it.
    for (int band = 0; band < 2; ++band) {
        for (int column = 0; column < kDisplayColumns; ++column) {
            std::uint8_t packed = 0;
            for (int i = 0; i < kBandRows; ++i) {
                const int row = band * kBandRows + i + 1;
                if (lit(pixels(1, column + 1, row)))
                    packed = static_cast<std::uint8_t>(packed | (0x80 >> i));
            }
            image[static_cast<std::size_t>(band * kDisplayColumns + column)] = packed;
        }
    }
    return image;
}

namespace {

// The items of one display, a line feed after every eighth.
void AppendItems(std::string& text, const DisplayImage& image)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    int onLine = 0;
    for (const std::uint8_t byte : image) {
        text += "0x";
        // Values under 16 get a single digit: 5 is written 0x5, and 0 is 0x0.
        if (byte >= 16)
            text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
        text += ',';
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
    // The last item keeps its comma, which C allows. As 280 is 35 lines of eight, the closing
    // brace starts a line of its own.
    return text + "}";
}

std::string FramesInitialiser(const std::vector<DisplayFrame>& frames)
{
    std::string text = "{\n";
    for (std::size_t i = 0; i < frames.size(); ++i) {
        text += "/* frame " + std::to_string(i + 1) + ": " + std::to_string(frames[i].delayMs) + " ms */\n";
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
