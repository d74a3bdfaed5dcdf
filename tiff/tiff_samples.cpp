/*
 * Unpacks the samples of one TIFF row to 8 or 16 bits and turns them into RGBA. The constructor
 * decides from the layout which samples of a pixel are kept and how deep the result is. TakeRun
 * then fills row_ through Sample, in any order of columns and planes, and FillRow converts what
 * has gathered there. Layouts should pass Reads first, since the later steps rely on its limits on
 * depth and map size. row_ is not cleared between rows, so a pixel that no run covers keeps its
 * earlier value.
 */
#include "tiff/tiff_samples.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <tiff.h>
#include <utility>

#include "input/picture_fault.h"

namespace {

using Colour = SampleLayout::Colour;

int ColourSamples(Colour colour)
{
    switch (colour) {
    case Colour::Rgb: return 3;
    case Colour::Cmyk: return 4;
    default: return 1;
    }
}

bool IsFloat(const SampleLayout& layout) { return layout.sampleFormat == SAMPLEFORMAT_IEEEFP; }

// A normal value gets its implied leading bit back through 0x400: 0x3800 has exponent 14 and
// mantissa 0, so 1024 * 2^-11 gives 0.5. Exponent 0 has no such bit.
float HalfToFloat(std::uint16_t half)
{
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    float value;
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa != 0 ? NAN : INFINITY;
    else
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    return (half & 0x8000) != 0 ? -value : value;
}

// A float sample as ImageMagick takes it: 0 to 1 is black to white.
std::uint16_t FromFloat(double value)
{
    // Written as a negation so that NaN, for which this comparison is false, becomes 0 too and
    // does not reach lround.
    if (!(value > 0.0))
        return 0;
    if (value >= 1.0)
        return 65535;
    return static_cast<std::uint16_t>(std::lround(value * 65535.0));
}

// Adding half the divisor rounds to the nearest step: 5-bit 20 gives (20 * 255 + 15) / 31 = 165,
// not 164. fromMax must not be 0.
std::uint16_t Rescale(std::uint32_t value, std::uint32_t fromMax, std::uint32_t toMax)
{
    return static_cast<std::uint16_t>((std::uint64_t(value) * toMax + fromMax / 2) / fromMax);
}

}  // namespace

bool TiffSamples::Reads(const SampleLayout& layout)
{
    if (layout.colour == Colour::Other || layout.samplesPerPixel < ColourSamples(layout.colour))
        return false;
    const int bits = layout.bitsPerSample;
    if (IsFloat(layout)) {
        if (bits != 16 && bits != 32 && bits != 64)
            throw PictureFault("TIFF with " + std::to_string(bits) + "-bit float samples is not read",
                               ErrorKind::Unsupported);
        return layout.colour != Colour::Palette;
    }
    // Signed samples as their bits, as libtiff's own RGBA reading takes them.
    if (layout.sampleFormat != SAMPLEFORMAT_UINT && layout.sampleFormat != SAMPLEFORMAT_VOID
        && layout.sampleFormat != SAMPLEFORMAT_INT)
        return false;
    // FillRow looks indices up unchecked, so the map must have an entry for each index the depth
    // can express: 4 bits need 3 * 16 = 48.
    if (layout.colour == Colour::Palette)
        return bits <= 16 && layout.colourMap.size() == 3 * (std::size_t(1) << bits);
    return (bits >= 1 && bits <= 16) || bits == 32;
}

TiffSamples::TiffSamples(SampleLayout layout, int width) : layout_(std::move(layout)), width_(width)
{
    const int colour = ColourSamples(layout_.colour);
    for (int c = 0; c < colour; ++c)
        channels_.push_back(c);
    // Only a sample tagged as alpha is one; an unspecified extra sample is not.
    for (std::size_t i = 0; i < layout_.extraSamples.size() && colour + int(i) < layout_.samplesPerPixel; ++i) {
        const std::uint16_t type = layout_.extraSamples[i];
        if (type == EXTRASAMPLE_ASSOCALPHA || type == EXTRASAMPLE_UNASSALPHA) {
            alpha_ = true;
            associated_ = type == EXTRASAMPLE_ASSOCALPHA;
            // Alpha goes last, where FillRow looks for it, and the search stops at the first. RGB
            // followed by an unspecified and an alpha sample keeps samples 0, 1, 2 and 4.
            channels_.push_back(colour + int(i));
            break;
        }
    }
    // sampleBits_ is the scale of what row_ holds, bits_ that of the rows given. They can differ
    // only for a palette, whose colours take their depth from the map.
    sampleBits_ = layout_.bitsPerSample > 8 || IsFloat(layout_) ? 16 : 8;
    bits_ = sampleBits_;
    if (layout_.colour == Colour::Palette) {
        // As libtiff tells them apart: a map of values below 256 is an old
        // writer's 8 bits; one of multiples of 257 is 8 bits widened.
        const auto& map = layout_.colourMap;
        const bool narrow = std::all_of(map.begin(), map.end(), [](std::uint16_t v) { return v < 256; });
        const bool widened = std::all_of(map.begin(), map.end(), [](std::uint16_t v) { return v % 257 == 0; });
        bits_ = narrow || widened ? 8 : 16;
        if (!narrow && widened)
            for (std::uint16_t& v : layout_.colourMap)
                v = std::uint16_t(v / 257);
    }
    row_.assign(std::size_t(width) * channels_.size(), 0);
}

std::uint16_t TiffSamples::Sample(const std::uint8_t* data, std::size_t i, bool index) const
{
    const int bits = layout_.bitsPerSample;
    if (IsFloat(layout_)) {
        if (bits == 16) {
            std::uint16_t half;
            std::memcpy(&half, data + 2 * i, 2);
            return FromFloat(HalfToFloat(half));
        }
        if (bits == 64) {
            double value;
            std::memcpy(&value, data + 8 * i, 8);
            return FromFloat(value);
        }
        float value;
        std::memcpy(&value, data + 4 * i, 4);
        return FromFloat(value);
    }
    std::uint32_t value;
    if (bits == 8) {
        value = data[i];
    } else if (bits == 16) {
        std::uint16_t v;
        std::memcpy(&v, data + 2 * i, 2);
        value = v;
    } else if (bits == 32) {
        std::uint32_t v;
        std::memcpy(&v, data + 4 * i, 4);
        // Its top 16 bits, as ImageMagick keeps them.
        return static_cast<std::uint16_t>(v >> 16);
    } else {
        // Packed from the high bit of each byte, rows starting on a byte.
        const std::size_t bit = i * std::size_t(bits);
        // Three bytes are enough for at most 15 bits after an offset of up to 7. Bytes past the
        // sample's last count as 0 and are not read. The second 12-bit sample starts at bit 12:
        // bytes 1 and 2 are read, and a shift by 24 - 4 - 12 = 8 brings it down.
        std::uint32_t window = 0;
        for (std::size_t b = 0; b < 3; ++b)
            window = (window << 8) | (bit / 8 + b < (bit + std::size_t(bits) + 7) / 8 ? data[bit / 8 + b] : 0u);
        value = (window >> (24 - bit % 8 - std::size_t(bits))) & ((1u << bits) - 1);
    }
    if (index)
        return static_cast<std::uint16_t>(value);
    const std::uint32_t max = (1u << bits) - 1;
    return Rescale(value, max, sampleBits_ == 16 ? 65535u : 255u);
}

void TiffSamples::TakeRun(int plane, int x, const std::uint8_t* data, int width)
{
    const std::size_t stride = channels_.size();
    const bool palette = layout_.colour == Colour::Palette;
    // Pixels past the kept width are dropped, so a run from a tile that sticks out on the right
    // may be passed whole.
    for (int i = 0; i < width && x + i < width_; ++i) {
        std::uint16_t* to = row_.data() + std::size_t(x + i) * stride;
        if (layout_.separate) {
            // Here plane counts the kept channels, not the file's samples, so it is also the place
            // within the pixel.
            to[plane] = Sample(data, std::size_t(i), palette && plane == 0);
            continue;
        }
        const std::size_t first = std::size_t(i) * layout_.samplesPerPixel;
        for (std::size_t c = 0; c < stride; ++c)
            to[c] = Sample(data, first + std::size_t(channels_[c]), palette && c == 0);
    }
}

void TiffSamples::FillRow(RowBuffer& row) const
{
    const std::size_t stride = channels_.size();
    const std::uint32_t max = bits_ == 16 ? 65535u : 255u;
    const std::uint32_t sampleMax = sampleBits_ == 16 ? 65535u : 255u;
    for (int x = 0; x < width_; ++x) {
        const std::uint16_t* p = row_.data() + std::size_t(x) * stride;
        std::uint32_t alpha = max;
        if (alpha_) {
            alpha = p[stride - 1];
            // Only a palette gets here: alpha beside 8-bit indices is scaled to a 16-bit map's
            // depth, 128 becoming 32896.
            if (sampleMax != max)
                alpha = Rescale(alpha, sampleMax, max);
        }
        // Premultiplied colour is at most its alpha: what white is.
        const std::uint32_t white = associated_ ? alpha : max;
        std::uint32_t red = 0, green = 0, blue = 0;
        switch (layout_.colour) {
        case Colour::Grey: red = green = blue = p[0]; break;
        // The cap keeps the unsigned subtraction from wrapping: with a premultiplied alpha of 100,
        // a sample of 30 gives 70 and one of 120 gives 0.
        case Colour::GreyInverted: red = green = blue = white - std::min<std::uint32_t>(p[0], white); break;
        case Colour::Rgb:
            red = p[0];
            green = p[1];
            blue = p[2];
            break;
        case Colour::Palette: {
            // The map holds all reds, then all greens, then all blues: with 16 entries, index 5
            // reads places 5, 21 and 37.
            const std::size_t entries = layout_.colourMap.size() / 3;
            red = layout_.colourMap[p[0]];
            green = layout_.colourMap[entries + p[0]];
            blue = layout_.colourMap[2 * entries + p[0]];
            // The map's colours know nothing of the pixel's alpha, so they are multiplied here to
            // match the premultiplied kind that AlphaKind reports.
            if (associated_) {
                red = (red * alpha + max / 2) / max;
                green = (green * alpha + max / 2) / max;
                blue = (blue * alpha + max / 2) / max;
            }
            break;
        }
        case Colour::Cmyk: {
            // Each ink takes its share of what the black ink left, to the nearest step.
            const auto ink = [&](std::uint32_t c) {
                // A fully transparent premultiplied pixel has a white of 0, which the division
                // below could not take.
                if (white == 0)
                    return std::uint32_t(0);
                const std::uint64_t left = std::uint64_t(white - std::min(c, white));
                const std::uint64_t black = std::uint64_t(white - std::min<std::uint32_t>(p[3], white));
                return std::uint32_t((left * black + white / 2) / white);
            };
            red = ink(p[0]);
            green = ink(p[1]);
            blue = ink(p[2]);
            break;
        }
        case Colour::Other: break;
        }
        row.Set(x, std::uint16_t(red), std::uint16_t(green), std::uint16_t(blue), std::uint16_t(alpha));
    }
}
